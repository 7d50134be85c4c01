// The contract every body and the camera keep, checked over all six alike: the
// Create menu's defaults, a press away from the handles, the drag preview, the
// properties round trip, a bad number in each edit, Cancel, a removed body's window.

#include "objects/Camera.h"
#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "objects/Kinds.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "support/body_fixture.h"

#include "platform/Errors.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// A preview: press on a handle, move elsewhere.
struct PreviewCase {
  int PressX, PressY, MoveX, MoveY;
  int Mode;                                     // the drag the press starts
  std::optional<ObjectsFixture::Box> Box = {};  // where the preview's outline lies
  int Count = -1;                               // how many pixels it has
  int BlackX = -1, BlackY = -1;                 // a pixel it covers
};

struct BodyCase {
  const char* Name;
  int Kind;
  const FormSpec& (*Form)();
  // Every value of the body as the Create menu makes it, in field order, a vector as three.
  std::vector<Ext> Defaults;
  // A body with values whose texts need many digits.
  std::function<std::unique_ptr<tBody>()> Awkward;
  // Texts the awkward body shows in some edits (the shortest that read back).
  std::vector<std::pair<const char*, const char*>> AwkwardTexts;
  // OK erases the old outline and draws the new one; the plane's waits for the next redraw.
  bool OkRedraws;
  // Edits read as one vector: a bad text in one keeps the earlier ones too.
  std::vector<const char*> TakenWhole;
  int AwayX, AwayY;  // a press away from every handle
  std::vector<PreviewCase> Previews;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.Name; }

// Each edit of the window, the value it shows and a valid new text (a size stays above 0,
// a direction stays off the camera's right axis).
struct EditOf {
  QString Control;
  Scalar* Field;
  QString Typed;
};

const char* const kTyped[] = {"1.5", "-2", "0.25", "3", "2.5", "0.5"};

std::vector<EditOf> EditsOf(tBody& body)
{
  std::vector<EditOf> edits;
  for (const BodyField& f : body.Fields()) {
    Scalar* parts[3] = {f.Number, nullptr, nullptr};
    if (f.Vector) {
      parts[0] = &f.Vector->x;
      parts[1] = &f.Vector->y;
      parts[2] = &f.Vector->z;
    }
    for (int i = 0; i < 3; ++i)
      if (parts[i] && f.Edits[i])
        edits.push_back({QString::fromLatin1(f.Edits[i]), parts[i], QString::fromLatin1(kTyped[edits.size()])});
  }
  return edits;
}

// Every stored real of the body's fields, in order, and its choices.
std::vector<Scalar*> ScalarsOf(tBody& body)
{
  std::vector<Scalar*> all;
  for (const BodyField& f : body.Fields()) {
    if (f.Number)
      all.push_back(f.Number);
    if (f.Vector)
      all.insert(all.end(), {&f.Vector->x, &f.Vector->y, &f.Vector->z});
  }
  return all;
}
std::vector<int> ChoicesOf(tBody& body)
{
  std::vector<int> all;
  for (const BodyField& f : body.Fields())
    if (f.Choice)
      all.push_back(*f.Choice);
  return all;
}

std::vector<Scalar> Values(tBody& body)
{
  std::vector<Scalar> values;
  for (const Scalar* s : ScalarsOf(body))
    values.push_back(*s);
  return values;
}

::testing::AssertionResult SameValues(const std::vector<Scalar>& got, const std::vector<Scalar>& want)
{
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " values, not " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i)
    if (!Same(got[i], want[i]))
      return ::testing::AssertionFailure()
             << "value " << i << " is " << double(Ext(got[i])) << ", not " << double(Ext(want[i]));
  return ::testing::AssertionSuccess();
}

class BodyContract : public ObjectsFixture, public ::testing::WithParamInterface<BodyCase> {
protected:
  // The body as the Create menu makes it, from the table of kinds.
  std::unique_ptr<tBody> Menu() const
  {
    const BodyKind* kind = FindKind(GetParam().Kind);
    EXPECT_NE(kind, nullptr);
    return kind ? kind->Make() : nullptr;
  }
  TPropertiesWindow& Window() const { return PropertiesWindow(GetParam().Form()); }
  bool TakenWhole(const QString& control) const
  {
    const auto& whole = GetParam().TakenWhole;
    return std::any_of(whole.begin(), whole.end(), [&](const char* w) { return control == QLatin1String(w); });
  }
  // Types a valid new value into every edit and picks the last item of every combo box.
  void TypeEverything(tBody& body, TPropertiesWindow& w) const
  {
    for (const EditOf& e : EditsOf(body))
      w.SetText(e.Control, e.Typed);
    for (const ControlSpec& c : w.Spec().Controls)
      if (c.Kind == ControlKind::ComboBox)
        w.SetText(c.Name, c.Items.back());
  }
};

TEST_P(BodyContract, MenuDefaults)
{
  const auto body = Menu();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->Kind, GetParam().Kind);
  EXPECT_EQ(body->DragMode, 0);
  EXPECT_FALSE(body->Changed);
  std::vector<Scalar> want;
  for (const Ext v : GetParam().Defaults)
    want.push_back(v);
  EXPECT_TRUE(SameValues(Values(*body), want));
  for (const int choice : ChoicesOf(*body))
    EXPECT_EQ(choice, 0);
  EXPECT_EQ(&body->Form(), &GetParam().Form());
}

TEST_P(BodyContract, PressAwayFromHandlesOnlyMarksChanged)
{
  const auto body = Menu();
  const std::vector<Scalar> before = Values(Placed(*body));
  const int x = GetParam().AwayX, y = GetParam().AwayY;
  EXPECT_FALSE(body->MouseAction(x, y, mpPress));
  EXPECT_EQ(body->DragMode, 0);
  EXPECT_TRUE(body->Changed);
  EXPECT_FALSE(body->MouseAction(x, y, mpRelease));
  EXPECT_TRUE(SameValues(Values(*body), before));
  EXPECT_EQ(BlackCount(), 0);
}

TEST_P(BodyContract, DragPreviewKeepsNothing)
{
  for (const PreviewCase& p : GetParam().Previews) {
    SCOPED_TRACE(::testing::Message() << "press (" << p.PressX << ", " << p.PressY << ")");
    Blank();
    const auto body = Menu();
    const std::vector<Scalar> before = Values(Placed(*body));
    body->MouseAction(p.PressX, p.PressY, mpPress);
    EXPECT_TRUE(body->MouseAction(p.MoveX, p.MoveY, mpMove));
    EXPECT_EQ(body->DragMode, p.Mode);
    EXPECT_TRUE(SameValues(Values(*body), before));
    EXPECT_GT(BlackCount(), 0) << "no outline previewed";
    if (p.Box) {
      EXPECT_EQ(BlackBox(), *p.Box);
    }
    if (p.Count >= 0) {
      EXPECT_EQ(BlackCount(), p.Count);
    }
    if (p.BlackX >= 0) {
      EXPECT_TRUE(Black(p.BlackX, p.BlackY));
    }

    // Without a drag a move previews nothing.
    Blank();
    body->DragMode = 0;
    EXPECT_FALSE(body->MouseAction(p.MoveX, p.MoveY, mpMove));
    EXPECT_EQ(BlackCount(), 0);
    EXPECT_TRUE(SameValues(Values(*body), before));
  }
}

TEST_P(BodyContract, PropertiesRoundTripIsExact)
{
  const auto body = GetParam().Awkward();
  const std::vector<Scalar> before = Values(Placed(*body));
  const std::vector<int> choices = ChoicesOf(*body);
  body->ShowProperties();
  TPropertiesWindow& w = Window();
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(w.BoundTo(), body.get());
  for (const EditOf& e : EditsOf(*body))
    EXPECT_EQ(w.Text(e.Control), ScalarToStr(*e.Field)) << e.Control.toStdString();
  for (const auto& [control, text] : GetParam().AwkwardTexts)
    EXPECT_EQ(w.Text(QString::fromLatin1(control)), QString::fromLatin1(text)) << control;
  w.ClickOK();
  EXPECT_FALSE(w.Visible());
  EXPECT_TRUE(SameValues(Values(*body), before));
  EXPECT_EQ(ChoicesOf(*body), choices);
  EXPECT_FALSE(body->Changed) << "OK without a new value leaves the anamorphosis as it is";
  if (!GetParam().OkRedraws) {
    EXPECT_EQ(BlackCount(), 0) << "OK draws nothing; the next redraw shows it";
  }
}

// A text that is no number in each edit in turn: the error stops OK there and names the
// text; earlier fields keep their new values, later ones (and a vector taken whole) their
// old; the window stays open; the old outline is erased, or left as it was where OK does
// not redraw; the pen is black.
TEST_P(BodyContract, BadNumberStopsAtItsField)
{
  struct Bad {
    const char* text;
    const char* shown;  // how the message names it
  } bads[] = {{"abc", "'abc'"},   {"", "''"},   {"1E40", "1E40"}, {"nan", "nan"},  {"1,5", "1,5"},
              {"-1E39", "-1E39"}, {"x1", "x1"}, {"1E39", "1E39"}, {"1,5x", "1,5x"}};
  const std::size_t count = EditsOf(*Menu()).size();
  ASSERT_GT(count, 0u);
  for (std::size_t bad = 0; bad < count; ++bad)
    for (const Bad& text : bads) {
      ResetPropertiesWindows();
      const auto body = Menu();
      Placed(*body);
      const std::vector<EditOf> edits = EditsOf(*body);
      SCOPED_TRACE(edits[bad].Control.toStdString() + " = '" + text.text + "'");
      const std::vector<Scalar*> all = ScalarsOf(*body);
      const std::vector<Scalar> before = Values(*body);
      const std::vector<int> choices = ChoicesOf(*body);
      Blank();
      body->Draw();
      const int drawn = BlackCount();
      ASSERT_GT(drawn, 0);
      body->ShowProperties();
      TPropertiesWindow& w = Window();
      TypeEverything(*body, w);
      w.SetText(edits[bad].Control, QString::fromLatin1(text.text));
      try {
        w.ClickOK();
        ADD_FAILURE() << "accepted";
      } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message.contains(QLatin1String(text.shown))) << e.Message.toStdString();
      } catch (const ECatoptric& e) {
        EXPECT_NE(std::string(text.text), "1,5x") << "not a conversion error: " << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(QLatin1String(text.shown))) << e.Message.toStdString();
      }
      for (std::size_t i = 0; i < all.size(); ++i) {
        const auto edit = std::find_if(edits.begin(), edits.end(), [&](const EditOf& e) { return e.Field == all[i]; });
        const std::size_t at = std::size_t(edit - edits.begin());
        const bool taken =
          edit != edits.end() && at < bad && !(TakenWhole(edit->Control) && TakenWhole(edits[bad].Control));
        const Scalar want = taken ? Scalar(StrToFloat(edit->Typed)) : before[i];
        EXPECT_TRUE(Same(*all[i], want)) << "value " << i;
      }
      EXPECT_EQ(ChoicesOf(*body), choices);
      // What OK took before it stopped makes the anamorphosis stale, as a drag does.
      EXPECT_EQ(body->Changed, !SameValues(Values(*body), before));
      EXPECT_TRUE(w.Visible());
      if (GetParam().OkRedraws) {
        EXPECT_EQ(BlackCount(), 0) << "the old outline is not erased, or a new one was drawn";
      } else {
        EXPECT_EQ(BlackCount(), drawn) << "OK that does not redraw changed the canvas";
      }
      EXPECT_EQ(Bitmap.Canvas().PenColor(), clBlack);
    }
}

TEST_P(BodyContract, CancelOnlyHides)
{
  const auto body = Menu();
  const std::vector<Scalar> before = Values(Placed(*body));
  const std::vector<int> choices = ChoicesOf(*body);
  body->ShowProperties();
  TPropertiesWindow& w = Window();
  TypeEverything(*body, w);
  w.ClickCancel();
  EXPECT_FALSE(w.Visible());
  EXPECT_TRUE(SameValues(Values(*body), before));
  EXPECT_EQ(ChoicesOf(*body), choices);
  EXPECT_EQ(BlackCount(), 0);
}

TEST_P(BodyContract, WindowOfARemovedBodyIsHiddenAndUnbound)
{
  auto body = Menu();
  auto other = Menu();  // a body of the same kind the window is not bound to
  Placed(*body).ShowProperties();
  TPropertiesWindow& w = Window();
  ASSERT_TRUE(w.Visible());
  other.reset();
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(w.BoundTo(), body.get());
  body.reset();
  EXPECT_FALSE(w.Visible());
  EXPECT_EQ(w.BoundTo(), nullptr);
  w.SetText(QStringLiteral("XVal"), QStringLiteral("5"));
  w.ClickOK();  // must not reach the freed body
}

std::unique_ptr<tBody> AwkwardPlane()
{
  tVector n = Vec(0, 0.6L, 0.8L);
  VecNormalize(n);
  return std::make_unique<tPlane>(Vec(0.1L, -1.0L / 3, 1e-7L), n);
}

std::unique_ptr<tBody> AwkwardCamera()
{
  auto c = std::make_unique<tcamera>(Vec(0.1L, -1.0L / 3, 1e-7L), Vec(0.3L, 1.7L, -0.2L), XVec, NullVec);
  c->Projection = 1;
  return c;
}

const BodyCase kBodies[] = {
  {"Sphere",
   okSphere,
   KugelOptForm,
   {0, 0, 0, 1},
   [] { return std::make_unique<tSphere>(Vec(0.1L, -1.0L / 3, 12345.678L), 0.1L); },
   {{"XVal", "0.1"}, {"RadVal", "0.1"}},
   true,
   {},
   10,
   10,
   {{226, 193, 246, 173, 3, ObjectsFixture::Box{226, 153, 265, 192}}}},
  {"Cylinder",
   okCylinder,
   ZylOptForm,
   {0, 0, 0, 1},
   [] { return std::make_unique<tCyl>(Vec(0.1L, -7.3L, 1e-7L), 0.1L); },
   {},
   true,
   {},
   300,
   50,
   {{226, 193, 246, 173, 3}, {246, 193, 266, 193, 1}}},
  {"Cone",
   okCone,
   KegelOptForm,
   {0, 0, 0, 1, 1},
   [] { return std::make_unique<tCone>(Vec(0.1L, -7.3L, 1e-7L), 0.1L, 1.0e20L); },
   {},
   true,
   {},
   226,
   183,
   {{226, 193, 246, 173, 3}, {246, 193, 266, 193, 1}, {226, 173, 226, 153, 2}}},
  {"Ellipsoid",
   okEllipsoid,
   EllipsOptForm,
   {0, 0, 0, 1, 2, 1},
   [] { return std::make_unique<tEllips>(Vec(0.1L, -7.3L, 1e-7L), 1.0e20L, 123456.789L, 2.0L / 3); },
   {},
   true,
   {},
   200,
   180,
   {{226, 193, 246, 173, 3}, {226, 173, 226, 153, 6}, {266, 193, 286, 193, 7}}},
  {"Plane",
   okPlane,
   EbenenOptForm,
   {0, 0, 0, 0, 0, 1},
   AwkwardPlane,
   {{"XVal", "0.1"}},
   false,
   {"XVal2", "YVal2", "ZVal2"},
   10,
   10,
   {{226, 193, 300, 173, 3, std::nullopt, 453, 0, 173},
    {226, 173, 246, 193, 5, std::nullopt, 386, 226, 0}}},  // normal along y: a column through the point
  {"Camera",
   okCamera,
   KameraOptForm,
   {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1},
   AwkwardCamera,
   {{"XVal", "0.1"}, {"Typ", "Parallel"}},
   true,
   {"XVal2", "YVal2", "ZVal2"},
   10,
   10,
   {{226, 193, 246, 173, 3, ObjectsFixture::Box{246, 153, 266, 193}},
    {246, 193, 246, 213, 4, ObjectsFixture::Box{226, 193, 260, 227}}}},  // looking down at 45 degrees
};

INSTANTIATE_TEST_SUITE_P(AllBodies, BodyContract, ::testing::ValuesIn(kBodies),
                         [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.Name); });

// Every kind the Create menu offers has a row, and every row a body of its kind.
TEST(BodyKinds, TableCoversEveryBodyOnce)
{
  std::vector<int> kinds;
  for (const BodyKind& k : BodyKinds()) {
    SCOPED_TRACE(k.MenuItem);
    kinds.push_back(k.Kind);
    EXPECT_EQ(FindKind(k.Kind), &k);
    EXPECT_EQ(FindKind(KindName(k.Kind)), &k);
    EXPECT_EQ(k.Make()->Kind, k.Kind);
  }
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<int>{okCone, okSphere, okCylinder, okPlane, okCamera, okEllipsoid}));
  EXPECT_EQ(FindKind(okAnamorph), nullptr);
  EXPECT_EQ(FindKind(QStringLiteral("anamorphosis")), nullptr);
}

}  // namespace
