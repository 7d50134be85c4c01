#pragma once
// How windows own the dialogs and windows they open, the one way for all: a
// modeless one is a Qt child of its window (deleted with it, or on close where it
// asks for that) and the window keeps a QPointer to the one it shows, which turns
// null when it goes. Opening it again replaces the old one. Modal dialogs live on
// the stack of the handler that runs them; the program's top-level windows belong
// to TProgram.

#include <QPointer>

#include <utility>

// Deletes the window slot shows, if any, and makes a new one with args (its owner first).
template <class W, class... Args>
W* ReplaceOwned(QPointer<W>& slot, Args&&... args)
{
  delete slot.data();
  slot = new W(std::forward<Args>(args)...);
  return slot.data();
}
