// The properties windows built from the forms each kind of object records.

#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "ui/Forms.h"
#include "ui/PropertiesForm.h"
#include "ui_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Asked for at run time: the forms are built from other files' statics.
std::vector<const FormSpec*> Forms()
{
  // The six forms checked below, one for each object kind; the order only decides the order in
  // which the loop reports them.
  return {&KugelOptForm(), &ZylOptForm(), &KegelOptForm(), &EbenenOptForm(), &EllipsOptForm(), &KameraOptForm()};
}

}  // namespace

// For every form, the built window's title, tool-window style and size, and each control's parent,
// place, size, caption and kind-specific state, must match what the spec records.
TEST_F(UiTest, PropertiesWindowsAreBuiltFromTheirForms)
{
  for (const FormSpec* spec : Forms()) {
    SCOPED_TRACE(spec->ClassName.toStdString());
    TPropertiesForm& form = Form(*spec);
    QDialog* w = form.Window();
    EXPECT_EQ(w->windowTitle(), spec->Caption);
    // A tool window must carry Qt::Tool and no close button; the spec's ToolWindow flag must equal
    // exactly that combination.
    EXPECT_EQ(bool(w->windowFlags() & Qt::Tool) && !(w->windowFlags() & Qt::WindowCloseButtonHint), spec->ToolWindow);
    const QSize size(spec->Width, spec->Height);
    const FrameKind frame = spec->ToolWindow ? FrameKind::ToolWindow : FrameKind::Sizeable;
    // With ClientSize set, the spec's width and height are the client size itself; otherwise they
    // are an outer size, turned into a client size with the frame of the window's kind before
    // comparing.
    EXPECT_EQ(w->size(), spec->ClientSize ? size : ClientFromOuter(size, frame));
    for (const ControlSpec& c : spec->Controls) {
      SCOPED_TRACE(c.Name.toStdString());
      QWidget* widget = form.Control(c.Name);
      ASSERT_NE(widget, nullptr);
      EXPECT_EQ(widget->parentWidget(), w);
      EXPECT_EQ(widget->pos(), QPoint(c.Left, c.Top));
      // A width of 0 or less leaves the control's size unchecked.
      if (c.Width > 0) {
        EXPECT_EQ(widget->size(), QSize(c.Width, c.Height));
      }
      // form.Text must give the caption whatever the control's kind; the switch then checks the
      // widget's own text.
      EXPECT_EQ(form.Text(c.Name), c.Caption);
      switch (c.Kind) {
      case ControlKind::Label: EXPECT_EQ(qobject_cast<QLabel*>(widget)->text(), c.Caption); break;
      case ControlKind::Edit: EXPECT_EQ(qobject_cast<QLineEdit*>(widget)->text(), c.Caption); break;
      case ControlKind::Button:
        EXPECT_EQ(qobject_cast<QPushButton*>(widget)->text(), c.Caption);
        // The button marked Default in the spec must be the widget's default button, the one that
        // Return presses in the next test.
        EXPECT_EQ(qobject_cast<QPushButton*>(widget)->isDefault(), c.Default);
        break;
      case ControlKind::ComboBox: {
        auto* combo = qobject_cast<QComboBox*>(widget);
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->isEditable());
        EXPECT_EQ(combo->currentText(), c.Caption);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
          items << combo->itemText(i);
        EXPECT_EQ(items, c.Items);
        // No item counts as chosen at first: ItemIndex is -1 even though the caption is shown.
        EXPECT_EQ(form.ItemIndex(c.Name), -1);
        break;
      }
      }
    }
  }
}

// Each creation item adds an object and selects it; Eigenschaften1 then opens that kind's form
// bound to the selection, and Return must close it without an error even though nothing was typed.
TEST_F(UiTest, EveryCreatedObjectOpensItsOwnWindowAndOKAppliesWithoutChanges)
{
  const struct {
    const char* item;
    const FormSpec* form;
  } cases[] = {{"Kugel1", &KugelOptForm()},  {"Zylinder1", &ZylOptForm()},     {"Kegel1", &KegelOptForm()},
               {"Ebene1", &EbenenOptForm()}, {"Ellipsoid1", &EllipsOptForm()}, {"Kamera1", &KameraOptForm()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Trigger(c.item);
    Trigger("Eigenschaften1");
    TPropertiesForm& form = Form(*c.form);
    ASSERT_TRUE(form.Visible());
    EXPECT_EQ(form.BoundTo(), View().Selected);
    QTest::keyClick(form.Window(), Qt::Key_Return);  // Enter presses the default button
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  }
}

// Cancel must drop the typed radius and keep 1; OK must write radius 2.5 and centre z -1 and
// redraw; Escape only closes the window.
TEST_F(UiTest, OKAppliesTypedValuesAndCancelHides)
{
  Trigger("Kugel1");
  auto* sphere = static_cast<tSphere*>(View().Selected);
  Trigger("Eigenschaften1");
  TPropertiesForm& form = Form(KugelOptForm());
  auto* rad = qobject_cast<QLineEdit*>(form.Control("RadVal"));
  rad->setText(QStringLiteral("2.5"));
  QTest::mouseClick(qobject_cast<QPushButton*>(form.Control("Abbrechen")), Qt::LeftButton);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(Ext(sphere->Radius), 1.0L);
  Trigger("Eigenschaften1");
  // The radius is typed again rather than relied on to survive the cancelled edit.
  rad->setText(QStringLiteral("2.5"));
  qobject_cast<QLineEdit*>(form.Control("ZVal"))->setText(QStringLiteral("-1"));
  QTest::mouseClick(qobject_cast<QPushButton*>(form.Control("OK")), Qt::LeftButton);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(Ext(sphere->Radius), 2.5L);
  EXPECT_EQ(Ext(sphere->Center.z), -1.0L);
  // The new outline is on the canvas: the circle's top at z = 1.5.
  EXPECT_EQ(Main().Image1()->Image().pixel(226, 193 - 30), qRgb(0, 0, 0));
  Trigger("Eigenschaften1");
  QTest::keyClick(form.Window(), Qt::Key_Escape);
  EXPECT_FALSE(form.Visible());
}

// A field that does not parse must give one error naming the text and keep the window open; X,
// read before it, is already applied, while Y keeps 0.
TEST_F(UiTest, ABadNumberShowsAnErrorAndTheProgramGoesOn)
{
  Trigger("Kugel1");
  auto* sphere = static_cast<tSphere*>(View().Selected);
  Trigger("Eigenschaften1");
  TPropertiesForm& form = Form(KugelOptForm());
  qobject_cast<QLineEdit*>(form.Control("XVal"))->setText(QStringLiteral("3"));
  qobject_cast<QLineEdit*>(form.Control("YVal"))->setText(QStringLiteral("zwei"));
  QTest::mouseClick(qobject_cast<QPushButton*>(form.Control("OK")), Qt::LeftButton);
  ASSERT_EQ(messages.Errors.size(), 1);
  EXPECT_TRUE(messages.Errors.front().contains("zwei")) << messages.Errors.front().toStdString();
  EXPECT_TRUE(form.Visible()) << "the window stays open";
  EXPECT_EQ(Ext(sphere->Center.x), 3.0L) << "fields read before the bad one keep their new values";
  EXPECT_EQ(Ext(sphere->Center.y), 0.0L);
  // The program goes on: a second sphere is added and no further error appears.
  Trigger("Kugel1");
  EXPECT_EQ(View().Count(), 2);
  EXPECT_EQ(messages.Errors.size(), 1);
}

// The Typ combo starts at index 0; choosing index 1, shown as Parallel, sets Projection to 1, and
// a typed text matching no item gives ItemIndex -1 and leaves the projection as it was.
TEST_F(UiTest, CameraTypeListSetsTheProjection)
{
  Trigger("Kamera1");
  auto* camera = static_cast<tcamera*>(View().Selected);
  Trigger("Eigenschaften1");
  TPropertiesForm& form = Form(KameraOptForm());
  EXPECT_EQ(form.ItemIndex("Typ"), 0);
  auto* typ = qobject_cast<QComboBox*>(form.Control("Typ"));
  typ->setCurrentIndex(1);
  EXPECT_EQ(form.ItemIndex("Typ"), 1);
  form.OKClick();
  EXPECT_EQ(camera->Projection, 1);
  Trigger("Eigenschaften1");
  EXPECT_EQ(typ->currentText(), "Parallel");
  typ->setEditText(QStringLiteral("orthographic"));
  EXPECT_EQ(form.ItemIndex("Typ"), -1);
  form.OKClick();
  EXPECT_EQ(camera->Projection, 1) << "a typed text keeps the projection";
}

// Deleting the selected object through Object must hide its form and unbind it; OK pressed
// afterwards must write nothing and report no error, and all six objects end up gone.
TEST_F(UiTest, RemovedObjectsWindowWritesNothing)
{
  const struct {
    const char* item;
    const FormSpec* form;
  } cases[] = {{"Kugel1", &KugelOptForm()},  {"Zylinder1", &ZylOptForm()},     {"Kegel1", &KegelOptForm()},
               {"Ebene1", &EbenenOptForm()}, {"Ellipsoid1", &EllipsOptForm()}, {"Kamera1", &KameraOptForm()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Trigger(c.item);
    Trigger("Eigenschaften1");
    TPropertiesForm& form = Form(*c.form);
    ASSERT_TRUE(form.Visible());
    Trigger("Object");
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.BoundTo(), nullptr);
    // OK pressed anyway (the sanitizer build sees any write to the freed object).
    qobject_cast<QPushButton*>(form.Control("OK"))->click();
    EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  }
  EXPECT_EQ(View().Count(), 0);
}
