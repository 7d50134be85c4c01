/*
 * Owns the scene's objects in a doubly linked list of raw pointers. Append takes them from
 * unique_ptrs and numbers them from NextId; RemoveObject and the destructor free them. Before
 * freeing an object, each of these announces it to the removal listeners. The listeners live in a
 * shared map that subscriptions reach through weak pointers, so a subscription may outlive the
 * view. Redraw hands every object the view settings and draws it. The mouse handlers pass presses,
 * releases and moves to the selected object and pick a new selection among the objects under the
 * pointer.
 */
#include "scene/View.h"

#include <cstdlib>
#include <utility>

tView::tView(TCanvas* Canvas, Scalar CenterY, Scalar CenterZ, Scalar Zoom, int Width, int Height)
  : ViewOpt(std::make_unique<tViewOpt>())
{
  ViewOpt->Canvas = Canvas;
  ViewOpt->CenterY = CenterY;
  ViewOpt->CenterZ = CenterZ;
  ViewOpt->Zoom = Zoom;
  ViewOpt->Width = Width;
  ViewOpt->Height = Height;
}

tView::~tView()
{
  // The objects point at the view settings: they go first.
  tRayObject* o = First;
  // First, Selected and Anamorph are cleared before any object is announced, so a listener that
  // calls Find or walks the list sees an empty scene, not objects about to be freed.
  First = nullptr;
  Selected = nullptr;
  Anamorph = nullptr;
  while (o) {
    tRayObject* next = o->Next;
    Announce(o);
    delete o;  // the scene's list owns its objects
    o = next;
  }
}

void tView::Redraw()
{
  TCanvas& c = *ViewOpt->Canvas;
  // The whole canvas is filled with the canvas' current brush colour; the brush is then left
  // hollow, as Draw expects.
  c.SetBrushStyle(TBrushStyle::Solid);
  c.FillRect(0, 0, ViewOpt->Width, ViewOpt->Height);
  c.SetBrushStyle(TBrushStyle::Clear);
  for (tRayObject* o = First; o; o = o->Next) {
    // Objects get the view settings here, so an appended object or a clone, which has none, can
    // draw without setting them itself.
    o->ViewOpt = ViewOpt.get();
    o->Draw();
  }
  // Handles go last, on top of every outline.
  if (Selected)
    Selected->DrawHandles();
  if (OnRedrawn)
    OnRedrawn();
}

void tView::Append(std::unique_ptr<tRayObject> Owned)
{
  if (!Owned)
    return;
  tRayObject* Obj = Owned.release();  // from here the list owns it
  // Ids count up from NextId and are not handed out twice by Append, which is why Find, Unlink and
  // the mouse code compare objects by Id.
  Obj->Id = NextId++;
  Obj->Prev = nullptr;
  Obj->Next = nullptr;
  // Appending walks to the tail, so each append costs one pass over the list.
  if (!First) {
    First = Obj;
  } else {
    tRayObject* last = First;
    while (last->Next)
      last = last->Next;
    last->Next = Obj;
    Obj->Prev = last;
  }
  if (Obj->Kind != okAnamorph)
    Selected = Obj;
  Redraw();
}

void tView::Unlink(tRayObject* Obj)
{
  if (!Obj->Prev) {
    First = Obj->Next;
    if (First)
      First->Prev = nullptr;
  } else {
    tRayObject* p = Obj->Prev;
    p->Next = Obj->Next;
    if (Obj->Next)
      Obj->Next->Prev = p;
  }
  Obj->Prev = Obj->Next = nullptr;
  // Selection and anamorphosis are matched by Id and cleared, so neither is left on an unlinked
  // object.
  if (Selected && Selected->Id == Obj->Id)
    Selected = nullptr;
  if (Anamorph && Anamorph->Id == Obj->Id)
    Anamorph = nullptr;
}

void tView::RemoveObject(tRayObject* Obj)
{
  // An object that Find does not know in this scene is left alone.
  if (!Obj || !Find(Obj->Id))
    return;
  // Whatever uses Obj goes first, so nothing is ever left pointing at a freed object.
  for (bool again = true; again;) {
    // The scan restarts after each removal because the recursive call may free the object o points
    // at. Dependents of dependents go through the recursion: removing a mirror that an
    // anamorphosis uses removes the anamorphosis first.
    again = false;
    for (tRayObject* o = First; o; o = o->Next)
      if (o != Obj && o->Uses(Obj)) {
        RemoveObject(o);
        again = true;
        break;
      }
  }
  Unlink(Obj);
  Announce(Obj);
  delete Obj;
  Redraw();
}

void tView::ReplaceAnamorph(std::unique_ptr<tRayObject> Obj)
{
  if (!Obj)
    return;
  if (Anamorph)
    RemoveObject(Anamorph);
  // Anamorph is set before Append takes ownership; Append leaves the selection alone when Kind is
  // okAnamorph.
  Anamorph = Obj.get();
  Append(std::move(Obj));
}

void tView::MouseDown(int X, int Y)
{
  // A press within 2 pixels of the last one in both directions counts as the same place; the start
  // values keep a first press from matching.
  const bool again = std::abs(X - lastPressX_) <= 2 && std::abs(Y - lastPressY_) <= 2;
  lastPressX_ = X;
  lastPressY_ = Y;
  // The selected object gets the press first; when it takes it (a drag begins), the selection
  // stays.
  if (Selected && Selected->MouseAction(X, Y, mpPress))
    return;
  // The first object under the pointer; pressed again at the same place, the one after
  // the selected (round again to the first), so overlapping objects can all be reached.
  tRayObject* first = nullptr;
  tRayObject* next = nullptr;
  bool afterSelected = false;
  for (tRayObject* o = First; o; o = o->Next) {
    if (o == Selected) {
      afterSelected = true;
      continue;
    }
    if (!o->HitTest(X, Y))
      continue;
    if (!first)
      first = o;
    if (afterSelected && !next)
      next = o;
  }
  // With A, B and C under the pointer and B selected, a second press there picks C, the next one,
  // and a third picks A, round again. A fresh press keeps B only when B is hit and lies before the
  // first other hit; a press on nothing keeps the selection.
  const bool selectedHit = Selected && Selected->HitTest(X, Y);
  if (again && selectedHit)
    Selected = next ? next : first ? first : Selected;
  else if (first && !(selectedHit && Find(Selected->Id) && IsBefore(Selected, first)))
    Selected = first;
  Redraw();
}

bool tView::IsBefore(const tRayObject* a, const tRayObject* b) const
{
  for (const tRayObject* o = First; o; o = o->Next) {
    if (o == a)
      return true;
    if (o == b)
      return false;
  }
  return false;
}

void tView::MouseUp(int X, int Y)
{
  if (Selected)
    Selected->MouseAction(X, Y, mpRelease);
  Redraw();
}

void tView::MouseMove(int X, int Y)
{
  if (!Selected)
    return;
  // Every move redraws while something is selected; the move reaches the object after the redraw,
  // and only while its DragMode is positive.
  Redraw();
  if (Selected->DragMode > 0)
    Selected->MouseAction(X, Y, mpMove);
}

tView::RemovalSubscription tView::SubscribeRemoval(RemovalListener listener)
{
  (*listeners_)[nextListener_] = std::move(listener);
  return RemovalSubscription(listeners_, nextListener_++);
}

void tView::RemovalSubscription::Unsubscribe()
{
  // With the view gone the map is gone too and there is nothing to erase. Resetting the pointer
  // makes a second call do nothing, as when the destructor follows a move assignment.
  if (const auto listeners = listeners_.lock())
    listeners->erase(handle_);
  listeners_.reset();
}

tView::RemovalSubscription::RemovalSubscription(RemovalSubscription&& other) noexcept
  : listeners_(std::move(other.listeners_)), handle_(other.handle_)
{
  // The moved-from subscription must not unsubscribe the listener it handed over.
  other.listeners_.reset();
}

tView::RemovalSubscription& tView::RemovalSubscription::operator=(RemovalSubscription&& other) noexcept
{
  if (this != &other) {
    // The listener held so far is dropped before taking the other's.
    Unsubscribe();
    listeners_ = std::move(other.listeners_);
    other.listeners_.reset();
    handle_ = other.handle_;
  }
  return *this;
}

tView::RemovalSubscription::~RemovalSubscription() { Unsubscribe(); }

void tView::Announce(tRayObject* Obj)
{
  const auto copy = *listeners_;  // a listener may unsubscribe itself
  // Because the loop runs over the copy, a listener unsubscribed during this announcement is still
  // called for this object.
  for (const auto& [handle, listener] : copy)
    listener(Obj);
}

tRayObject* tView::Find(int Id) const
{
  for (tRayObject* o = First; o; o = o->Next)
    if (o->Id == Id)
      return o;
  return nullptr;
}

int tView::Count() const
{
  int n = 0;
  for (tRayObject* o = First; o; o = o->Next)
    ++n;
  return n;
}
