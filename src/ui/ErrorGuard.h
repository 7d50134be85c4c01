#pragma once
// Every user action (menu command, button, mouse event) runs through Guarded:
// an error stops only that action, its message goes to the error box and the
// program goes on with the next event. No exception may leave a Qt event handler.

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>

// The text the error box shows for an error that stopped an action.
QString ErrorMessage(const std::exception_ptr& error);

// Runs action; an error ends it and is shown with GetServices().Messages->ShowError.
// Returns true when the action ran to its end.
bool Guarded(const std::function<void()>& action) noexcept;

namespace guard_detail {
// A handler takes the signal's arguments or none; a member function runs on the receiver.
template <class Receiver, class Handler, class... Args>
void Call(Receiver* receiver, Handler& handler, const Args&... args)
{
  if constexpr (std::is_member_function_pointer_v<Handler>) {
    if constexpr (std::is_invocable_v<Handler&, Receiver*, const Args&...>)
      std::invoke(handler, receiver, args...);
    else
      std::invoke(handler, receiver);
  } else if constexpr (std::is_invocable_v<Handler&, const Args&...>) {
    std::invoke(handler, args...);
  } else {
    std::invoke(handler);
  }
}
}  // namespace guard_detail

// The one way the windows connect a signal to their own code: the handler (a
// function object, or a member function of receiver) runs inside Guarded, so an
// error in it reaches the error box and never the event loop. receiver also ends
// the connection when it goes.
template <class Sender, class Signal, class Receiver, class Handler>
QMetaObject::Connection ConnectGuarded(const Sender* sender, Signal signal, Receiver* receiver, Handler handler)
{
  return QObject::connect(sender, signal, receiver, [receiver, handler](const auto&... args) mutable {
    Guarded([&] { guard_detail::Call(receiver, handler, args...); });
  });
}
