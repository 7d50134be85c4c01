/*
 * Tests the scene view. This covers its doubly linked object list and ids that only grow,
 * selection on add and on press, and the single anamorphosis slot. It also covers removal that
 * first removes the objects using the removed one, removal listeners held by subscriptions that
 * can be moved or ended, mouse routing with handle grabs, and projection between scene and screen.
 * Probe logs each call into a vector so the order of calls can be compared. ViewTest builds a 453
 * x 386 view with zoom 20 and counts redraws through OnRedrawn.
 */
#include "platform/Errors.h"
#include "scene/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace {

// A scene object that records what the scene asks of it.
struct Probe : tRayObject {
  // Kind is a base member, so it is set in the body, not in the initialiser list.
  explicit Probe(int kind = okSphere, bool hit = false, bool grabs = false) : hit(hit), grabs(grabs) { Kind = kind; }
  void Draw() override { log->push_back("draw " + std::to_string(Id)); }
  void DrawHandles() override { log->push_back("handles " + std::to_string(Id)); }
  bool HitTest(int, int) override { return hit; }
  // Phase 0 starts a drag only when grabs is set, and phase 1 ends it. The return value tells the
  // view whether a handle is held.
  bool MouseAction(int, int, int Phase) override
  {
    log->push_back("mouse " + std::to_string(Id) + " phase " + std::to_string(Phase));
    if (Phase == 0)
      DragMode = grabs ? 1 : 0;
    if (Phase == 1)
      DragMode = 0;
    return DragMode != 0;
  }
  bool Uses(const tRayObject* other) const override { return used == other; }
  bool hit, grabs;
  const tRayObject* used = nullptr;
  // Defaults to the probe's own sink, so a Probe created outside Add still has a log. Add points
  // it at the fixture's log.
  std::vector<std::string>* log = &sink;
  std::vector<std::string> sink;
};

class ViewTest : public ::testing::Test {
protected:
  ViewTest()
  {
    // With centre (0, 0) and zoom 20, the scene origin falls on pixel (226, 193): 453 / 2 and 386
    // / 2, rounded down.
    bitmap.SetSize(453, 386);
    view = std::make_unique<tView>(&bitmap.Canvas(), 0.0L, 0.0L, 20.0L, 453, 386);
    view->OnRedrawn = [this] { ++redraws; };
  }
  Probe* Add(std::unique_ptr<Probe> p)
  {
    p->log = &log;
    // The view takes ownership, and the test keeps only the returned pointer.
    return view->AddObject(std::move(p));
  }
  TBitmap bitmap;
  std::unique_ptr<tView> view;
  std::vector<std::string> log;
  int redraws = 0;
};

TEST_F(ViewTest, IdsOnlyGrow)
{
  Probe* a = Add(std::make_unique<Probe>());
  Probe* b = Add(std::make_unique<Probe>());
  Probe* c = Add(std::make_unique<Probe>());
  EXPECT_EQ(a->Id, 0);
  EXPECT_EQ(b->Id, 1);
  EXPECT_EQ(c->Id, 2);
  // Removing id 1 frees no id, so the next object gets 3.
  view->RemoveObject(b);
  EXPECT_EQ(Add(std::make_unique<Probe>())->Id, 3);
  // Adding a null pointer uses up no id: NextId stays at 4.
  view->AddObject(std::unique_ptr<tRayObject>());
  EXPECT_EQ(view->NextId, 4);
}

TEST_F(ViewTest, AddingSelectsAllButTheAnamorphosis)
{
  Probe* a = Add(std::make_unique<Probe>());
  EXPECT_EQ(view->Selected, a);
  // The anamorphosis is added without being selected, yet each of the two adds redraws once.
  Add(std::make_unique<Probe>(okAnamorph));
  EXPECT_EQ(view->Selected, a);
  EXPECT_EQ(redraws, 2);
}

TEST_F(ViewTest, RedrawPaintsWhiteThenObjectsInOrderThenHandles)
{
  Probe* a = Add(std::make_unique<Probe>());
  Add(std::make_unique<Probe>());
  // A black pixel that the redraw's white fill must cover.
  bitmap.SetPixel(10, 10, clBlack);
  view->Selected = a;
  log.clear();
  view->Redraw();
  EXPECT_EQ(log, (std::vector<std::string>{"draw 0", "draw 1", "handles 0"}));
  EXPECT_EQ(bitmap.Pixel(10, 10), clWhite);
  // Redraw hands the objects the view's own options.
  EXPECT_EQ(a->ViewOpt, view->ViewOpt.get());
}

TEST_F(ViewTest, RemovingClearsSelectionAndAnamorphAndTellsListeners)
{
  Probe* a = Add(std::make_unique<Probe>());
  Probe* b = Add(std::make_unique<Probe>());
  auto made = std::make_unique<Probe>(okAnamorph);
  // The anamorphosis uses a, so removing a must remove the anamorphosis first.
  made->used = a;
  made->log = &log;
  Probe* ana = view->SetAnamorph(std::move(made));
  std::vector<int> removed;
  const auto subscription = view->SubscribeRemoval([&](tRayObject* o) { removed.push_back(o->Id); });
  view->RemoveObject(b);  // selected, not the anamorphosis
  EXPECT_EQ(view->Selected, nullptr);
  EXPECT_EQ(view->Anamorph, ana);
  view->Selected = a;
  view->RemoveObject(a);  // its user goes first
  // The listener hears b (1), then the anamorphosis (2) as a's user, then a (0).
  EXPECT_EQ(removed, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(view->Anamorph, nullptr);
  // All three objects are gone, so the list is empty.
  EXPECT_EQ(view->First, nullptr);
}

TEST_F(ViewTest, ANewAnamorphosisReplacesTheOldOne)
{
  view->SetAnamorph(std::make_unique<Probe>(okAnamorph));
  Probe* second = view->SetAnamorph(std::make_unique<Probe>(okAnamorph));
  EXPECT_EQ(view->Anamorph, second);
  // The old anamorphosis leaves the list instead of staying beside the new one.
  EXPECT_EQ(view->Count(), 1);
}

// Random adds and removes against a plain model of the list.
TEST_F(ViewTest, ListStaysConsistentUnderRandomEdits)
{
  // The fixed seed makes the 2000 steps reproducible. While the list is not empty, two residues
  // out of three add an object.
  std::mt19937 rng(7);
  std::vector<int> model;
  for (int step = 0; step < 2000; ++step) {
    if (model.empty() || rng() % 3 != 0) {
      Probe* p = view->AddObject(std::make_unique<Probe>());
      model.push_back(p->Id);
    } else {
      const int id = model[rng() % model.size()];
      view->RemoveObject(view->Find(id));
      model.erase(std::find(model.begin(), model.end(), id));
    }
    std::vector<int> forward;
    tRayObject* prev = nullptr;
    // Walks forward and checks that each Prev points back at the node just visited, so both
    // directions of links agree.
    for (tRayObject* o = view->First; o; o = o->Next) {
      ASSERT_EQ(o->Prev, prev) << "step " << step;
      forward.push_back(o->Id);
      prev = o;
    }
    ASSERT_EQ(forward, model) << "step " << step;
    // The selection must never point at a removed object.
    if (view->Selected) {
      ASSERT_NE(view->Find(view->Selected->Id), nullptr);
    }
  }
}

TEST_F(ViewTest, PressGoesToTheSelectedObjectFirst)
{
  // Both probes report a hit, but only b grabs a handle.
  Probe* a = Add(std::make_unique<Probe>(okSphere, true));
  Probe* b = Add(std::make_unique<Probe>(okSphere, true, true));
  log.clear();
  redraws = 0;
  view->MouseDown(5, 5);  // b grabs a handle: no hit test, no redraw
  // b was selected when it was added last, so the press went to b first and b kept the selection.
  EXPECT_EQ(view->Selected, b);
  EXPECT_EQ(redraws, 0);
  view->MouseMove(6, 6);  // drag preview after a redraw
  EXPECT_EQ(log.back(), "mouse 1 phase 2");
  view->MouseUp(7, 7);
  // The release sent phase 1, which ended the drag.
  EXPECT_EQ(b->DragMode, 0);
  b->grabs = false;
  view->MouseDown(5, 5);  // no handle: the earliest hit wins
  // With no grab the view hit-tests in list order, so a, which comes first in the list, wins over
  // b.
  EXPECT_EQ(view->Selected, a);
}

TEST_F(ViewTest, PressOnNothingKeepsTheSelection)
{
  Add(std::make_unique<Probe>());
  Probe* b = Add(std::make_unique<Probe>());
  // Neither probe reports a hit, so b, selected when it was added, stays selected.
  view->MouseDown(1, 1);
  EXPECT_EQ(view->Selected, b);
}

TEST_F(ViewTest, MoveWithoutSelectionDoesNotRedraw)
{
  Probe* a = Add(std::make_unique<Probe>());
  // Removing the only object clears the selection, which leaves the move nothing to drag.
  view->RemoveObject(a);
  redraws = 0;
  view->MouseMove(3, 3);
  EXPECT_EQ(redraws, 0);
  // Unlike a move, a release redraws even when nothing is selected.
  view->MouseUp(3, 3);
  EXPECT_EQ(redraws, 1);
}

// What each removal listener hears of one removal, by what became of its subscription.
TEST_F(ViewTest, ASubscriptionListensExactlyWhileItLives)
{
  using Subscription = tView::RemovalSubscription;
  struct Case {
    const char* name;
    // Changes the two subscriptions; may move one into the holder.
    std::function<void(Subscription& first, Subscription& second, std::optional<Subscription>& holder)> change;
    int firstHears;   // removals heard by the listener subscribed first
    int secondHears;  // and by the one subscribed second
  };
  const Case cases[] = {
    {"both kept", [](auto&, auto&, auto&) {}, 1, 1},
    {"first ended", [](auto& first, auto&, auto&) { first = Subscription(); }, 0, 1},
    {"first moved into a holder, the moved-from one ended",
     [](auto& first, auto&, auto& holder) {
       // The moved-from subscription is then ended, and this must not cancel the listener the
       // holder now owns.
       holder.emplace(std::move(first));
       first = Subscription();
     },
     1, 1},
    {"holder ended after the move",
     [](auto& first, auto&, auto& holder) {
       holder.emplace(std::move(first));
       // Ending the holder ends the listener that was moved into it.
       holder.reset();
     },
     0, 1},
    {"second moved onto first", [](auto& first, auto& second, auto&) { first = std::move(second); }, 0, 1},
    {"moved onto itself",
     [](auto& first, auto&, auto&) {
       // A self-move through an alias must keep the listener subscribed.
       auto& same = first;
       first = std::move(same);
     },
     1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int first = 0, second = 0;
    std::optional<Subscription> holder;
    // Fresh subscriptions are made for each case. a and b end with the iteration, so earlier
    // cases' listeners never count.
    auto a = view->SubscribeRemoval([&](tRayObject*) { ++first; });
    auto b = view->SubscribeRemoval([&](tRayObject*) { ++second; });
    c.change(a, b, holder);
    // One removal per case, so each counter ends at 0 or 1.
    view->RemoveObject(Add(std::make_unique<Probe>()));
    EXPECT_EQ(first, c.firstHears);
    EXPECT_EQ(second, c.secondHears);
  }
}

// A subscription may end after its view: nothing is left to unsubscribe from.
TEST_F(ViewTest, ASubscriptionMayOutliveItsView)
{
  int heard = 0;
  auto subscription = view->SubscribeRemoval([&](tRayObject*) { ++heard; });
  Add(std::make_unique<Probe>());
  // Destroying the view removes its object and tells the listener. The subscription then ends with
  // no view left to unsubscribe from.
  view.reset();
  EXPECT_EQ(heard, 1) << "freeing the scene announces its object";
  subscription = tView::RemovalSubscription();
}

// A listener that ends its own subscription while it is called.
TEST_F(ViewTest, AListenerMayEndItsOwnSubscription)
{
  int heard = 0;
  std::optional<tView::RemovalSubscription> subscription;
  subscription = view->SubscribeRemoval([&](tRayObject*) {
    ++heard;
    // Ending the subscription during the call must stop later calls, so the second removal is not
    // heard.
    subscription.reset();
  });
  view->RemoveObject(Add(std::make_unique<Probe>()));
  view->RemoveObject(Add(std::make_unique<Probe>()));
  EXPECT_EQ(heard, 1);
}

TEST(Projection, SideView)
{
  tViewOpt v;
  v.Zoom = 20;
  v.Width = 453;
  v.Height = 386;
  // Screen x = 226 + 20 * 1 = 246. Screen y grows downward, so z 1 gives 193 - 20 = 173.
  EXPECT_EQ(ScreenX(v, 1), 246);
  EXPECT_EQ(ScreenY(v, 1), 173);
  EXPECT_EQ(ScreenX(v, 0), 226);
  EXPECT_EQ(ScreenY(v, 0), 193);
  // 2.5 and 3.5 pixels: halves go to the even neighbour.
  v.Zoom = 1;
  EXPECT_EQ(ScreenX(v, 2.5L), 226 + 2);
  EXPECT_EQ(ScreenX(v, 3.5L), 226 + 4);
  EXPECT_EQ(ScreenX(v, 1.0L, 1.5L), 226 + 2) << "edge projected from its own coordinate";
  v.Zoom = 20;
  // Column 200 lies left of the origin column 226, so y is negative. Row 100 lies above the origin
  // row 193, so z is positive.
  EXPECT_LT(SceneY(v, 200), 0);
  EXPECT_GT(SceneZ(v, 100), 0);
  // The inverse of the earlier case: column 246 gives y 1 and row 173 gives z 1.
  EXPECT_EQ(SceneY(v, 246), 1.0L);
  EXPECT_EQ(SceneZ(v, 173), 1.0L);
  v.Zoom = 0;
  // A zoom of 0 raises EZeroDivide instead of producing an infinite coordinate.
  EXPECT_THROW(SceneY(v, 1), EZeroDivide);
}

TEST(DrawHandle, IsASixBySixSquareAndLeavesTheBrushHollow)
{
  TBitmap b;
  b.SetSize(10, 10);
  // A handle at (5, 5) covers 2 to 7 on both axes, that is x - 3 to x + 2.
  DrawHandle(5, 5, b.Canvas());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(b.Pixel(x, y), (x >= 2 && x < 8 && y >= 2 && y < 8) ? clBlack : clWhite) << x << "," << y;
  // The brush is left Clear, the state the scene expects between drawings.
  EXPECT_EQ(b.Canvas().BrushStyle(), TBrushStyle::Clear);
  b.Canvas().SetBrushStyle(TBrushStyle::Solid);
  b.Canvas().FillRect(0, 0, 10, 10);
  EXPECT_EQ(b.Pixel(5, 5), clWhite) << "the next solid fill is white";
}

// The kinds' names live above this layer: the message takes the object's own noun.
TEST(RayObject, AbstractOperationsRaiseNamingTheObject)
{
  struct Named : Probe {
    QString Noun() const override { return QStringLiteral("probe"); }
  } p;
  tRay r{};
  tVector n;
  Scalar u, w;
  try {
    p.Intersect(r);
    FAIL();
  } catch (const EAbstractError& e) {
    // The message is built from Noun(), so it reads "a probe" without the view knowing the kinds'
    // names.
    EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Abstract error: a probe has no Intersect"))) << e.what();
  }
  EXPECT_THROW(p.GetNormal(n), EAbstractError);
  EXPECT_THROW(p.PaperCoords(u, w), EAbstractError);
  EXPECT_THROW(p.ShowProperties(), EAbstractError);
}

}  // namespace
