#pragma once
// The properties round trip that cylinder, cone and ellipsoid share, checked
// the same way for each: the edits in reading order with the fields they set.

#include "objects_fixture.h"

#include "platform/Errors.h"
#include "geometry/ShortestText.h"
#include "platform/Text.h"

#include <memory>
#include <vector>

class BodyEditingFixture : public ObjectsFixture {
public:
  struct Edit {
    const char* Control;
    Scalar* Field;
    const char* Typed;  // a new value the user types
  };

protected:
  // Shows the body's values, presses OK without typing: nothing changes.
  void CheckRoundTrip(tRayObject& body, const FormSpec& form, const std::vector<Edit>& edits)
  {
    Placed(body);
    std::vector<Scalar> before;
    for (const Edit& e : edits)
      before.push_back(*e.Field);
    body.ShowProperties();
    TPropertiesWindow& window = PropertiesWindow(form);
    EXPECT_TRUE(window.Visible());
    for (const Edit& e : edits)
      EXPECT_EQ(window.Text(QString::fromLatin1(e.Control)), ScalarToStr(*e.Field)) << e.Control;
    window.ClickOK();
    EXPECT_FALSE(window.Visible());
    for (std::size_t i = 0; i < edits.size(); ++i)
      EXPECT_TRUE(Same(*edits[i].Field, before[i])) << edits[i].Control;
  }

  // Types every new value and presses OK: the fields take them, the window
  // hides, and the canvas shows the new outline alone (the old one erased).
  void CheckApply(tRayObject& body, const FormSpec& form, const std::vector<Edit>& edits)
  {
    Placed(body);
    Blank();
    body.Draw();
    body.ShowProperties();
    TPropertiesWindow& window = PropertiesWindow(form);
    for (const Edit& e : edits)
      window.SetText(QString::fromLatin1(e.Control), QString::fromLatin1(e.Typed));
    window.ClickOK();
    EXPECT_FALSE(window.Visible());
    EXPECT_FALSE(body.Changed);
    for (const Edit& e : edits)
      EXPECT_TRUE(Same(*e.Field, StrToFloat(QString::fromLatin1(e.Typed)))) << e.Control;
    const QImage shown = Bitmap.Image().copy();
    Blank();
    body.Draw();
    EXPECT_TRUE(shown == Bitmap.Image()) << "the canvas is not the new outline alone";
  }

  // A text that is not a number in each edit in turn: the conversion error
  // stops OK there; earlier fields keep their new values, later ones their
  // old; the window stays open, the old outline is erased, the pen is black.
  template <class Body, class Make, class EditsOf>
  void CheckBadNumberInEachEdit(const FormSpec& form, Make make, EditsOf editsOf)
  {
    std::unique_ptr<Body> probe = make();
    const std::size_t count = editsOf(*probe).size();
    for (std::size_t bad = 0; bad < count; ++bad) {
      std::unique_ptr<Body> body = make();
      Placed(*body);
      const std::vector<Edit> edits = editsOf(*body);
      SCOPED_TRACE(edits[bad].Control);
      std::vector<Scalar> before;
      for (const Edit& e : edits)
        before.push_back(*e.Field);
      Blank();
      body->Draw();
      ASSERT_GT(BlackCount(), 0);
      body->ShowProperties();
      TPropertiesWindow& window = PropertiesWindow(form);
      for (std::size_t i = 0; i < edits.size(); ++i)
        window.SetText(QString::fromLatin1(edits[i].Control), i == bad ? QStringLiteral("1,5x") : QString::fromLatin1(edits[i].Typed));
      EXPECT_THROW(window.ClickOK(), EConvertError);
      for (std::size_t i = 0; i < edits.size(); ++i) {
        const Scalar expected = i < bad ? Scalar(StrToFloat(QString::fromLatin1(edits[i].Typed))) : before[i];
        EXPECT_TRUE(Same(*edits[i].Field, expected)) << edits[i].Control;
      }
      EXPECT_TRUE(window.Visible());
      EXPECT_EQ(BlackCount(), 0) << "the old outline is not erased, or a new one was drawn";
      EXPECT_EQ(Bitmap.Canvas().PenColor(), clBlack);
    }
  }
};
