#pragma once
// Every user action (menu command, button, mouse event) runs through Guarded:
// an error stops only that action, its message goes to the error box and the
// program goes on with the next event. No exception may leave a Qt event handler.

#include <QString>

#include <exception>
#include <functional>

// The text the error box shows for an error that stopped an action.
QString ErrorMessage(const std::exception_ptr& error);

// Runs action; an error ends it and is shown with GetServices().Messages->ShowError.
// Returns true when the action ran to its end.
bool Guarded(const std::function<void()>& action) noexcept;
