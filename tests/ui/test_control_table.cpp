// Windows built from control tables, and every control of every window found by
// a stable name, as the tests and a user's eye find it.

#include "platform/Errors.h"
#include "ui/ControlTable.h"
#include "ui/DrawingOptions.h"
#include "ui/EyeViewWindow.h"
#include "ui/OutputWindow.h"
#include "ui/PageSetupDialog.h"
#include "ui/ProgressWindow.h"
#include "ui/SetupDialog.h"
#include "ui/View3DWindow.h"
#include "ui_support.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace {

// The text a table's control shows, whatever its kind.
QString Shown(const QWidget* w)
{
  // Tries each kind a table can build in turn; for a combo box the current text is taken, which on
  // a freshly built editable box is its caption because no item is chosen yet.
  if (auto* label = qobject_cast<const QLabel*>(w))
    return label->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(w))
    return edit->text();
  if (auto* button = qobject_cast<const QPushButton*>(w))
    return button->text();
  if (auto* combo = qobject_cast<const QComboBox*>(w))
    return combo->currentText();
  // Any other widget gives a marker text, so a caption comparison fails with a readable value
  // rather than matching an empty caption.
  return QStringLiteral("(not a table control)");
}

// Every row of table is in window, by its name, of its kind, with its caption and place;
// the rows named in filled show what the window put in them after it was built.
void ExpectBuiltFrom(const QWidget& window, const std::vector<ControlSpec>& table, const QStringList& filled = {})
{
  for (const ControlSpec& row : table) {
    const std::string name = row.Name.toStdString();
    // Only direct children are searched, so a same-named widget nested deeper does not satisfy a
    // row.
    QWidget* w = window.findChild<QWidget*>(row.Name, Qt::FindDirectChildrenOnly);
    ASSERT_NE(w, nullptr) << name;
    // Rows the window fills in after it is built show values other than their table caption, so
    // their caption and a combo box's empty choice are not checked.
    const bool asBuilt = !filled.contains(row.Name);
    if (asBuilt) {
      EXPECT_EQ(Shown(w), row.Caption) << name;
    }
    EXPECT_EQ(w->pos(), QPoint(row.Left, row.Top)) << name;
    // A row without a width keeps the control's own size, so only rows that give one are checked;
    // the label row at 16,88 in the first test has none.
    if (row.Width > 0) {
      EXPECT_EQ(w->size(), QSize(row.Width, row.Height)) << name;
    }
    switch (row.Kind) {
    case ControlKind::Label: EXPECT_NE(qobject_cast<QLabel*>(w), nullptr) << name; break;
    case ControlKind::Edit: EXPECT_NE(qobject_cast<QLineEdit*>(w), nullptr) << name; break;
    case ControlKind::Button:
      // Asserted first because the next line dereferences the same cast.
      ASSERT_NE(qobject_cast<QPushButton*>(w), nullptr) << name;
      EXPECT_EQ(qobject_cast<QPushButton*>(w)->isDefault(), row.Default) << name;
      break;
    case ControlKind::ComboBox: {
      auto* combo = qobject_cast<QComboBox*>(w);
      ASSERT_NE(combo, nullptr) << name;
      QStringList items;
      for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
      EXPECT_EQ(items, row.Items) << name;
      if (asBuilt) {
        // An index of -1 is what lets the caption stand as the combo box's text.
        EXPECT_EQ(combo->currentIndex(), -1) << name << ": the caption shows, no item is chosen";
      }
      break;
    }
    }
  }
}

// The controls a user works with: every one needs a name of its own in its window.
bool IsControl(const QWidget* w)
{
  // Parts of a composite control (a combo box's edit, a spin box's edit, a button box's buttons).
  for (const QObject* p = w->parent(); p; p = p->parent())
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
        qobject_cast<const QDialogButtonBox*>(p))
      return false;
  // Scroll bars and widgets whose names begin with qt_ are Qt's own parts, not controls the window
  // lays out.
  if (qobject_cast<const QScrollBar*>(w) || w->objectName().startsWith(QLatin1String("qt_")))
    return false;
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
         qobject_cast<const QDialogButtonBox*>(w);
}

// Names missing or given twice among window's own controls and actions (not those of its child windows).
QStringList NamingFaults(const QWidget& window)
{
  QStringList faults;
  QSet<QString> seen;
  // An empty name is reported as missing and never also as a duplicate, because the empty test
  // comes first; every name, empty or not, is recorded as seen.
  const auto check = [&](const QObject* o, const QString& what) {
    if (o->objectName().isEmpty())
      faults << QStringLiteral("%1 without a name in %2").arg(what, window.objectName());
    else if (seen.contains(o->objectName()))
      faults << QStringLiteral("%1 named twice in %2").arg(o->objectName(), window.objectName());
    seen.insert(o->objectName());
  };
  // Walks up the parents: reaching window first means the object is its own, while meeting another
  // top-level widget first means it belongs to a child window such as a dialog parented to it.
  const auto ownWindow = [&](const QObject* o) {
    for (const QObject* p = o->parent(); p; p = p->parent()) {
      if (p == &window)
        return true;
      if (p->isWidgetType() && static_cast<const QWidget*>(p)->isWindow())
        return false;
    }
    // The object is not under window at all.
    return false;
  };
  // findChildren searches the whole tree, so ownWindow is what keeps child windows' controls out.
  for (const QWidget* w : window.findChildren<QWidget*>())
    if (IsControl(w) && ownWindow(w))
      check(w, QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + Shown(w));
  // Separators, Qt's own actions and actions that open a submenu are left out; only actions a user
  // triggers need names.
  for (const QAction* a : window.findChildren<QAction*>())
    if (ownWindow(a) && !a->isSeparator() && !a->objectName().startsWith(QLatin1String("qt_")) && !a->menu())
      check(a, QStringLiteral("action ") + a->text());
  return faults;
}

}  // namespace

TEST(ControlTable, EachRowBecomesItsControl)
{
  // Rows give name, kind, caption, left and top, then optional width, height, items and the
  // default flag; the label row has no size.
  const std::vector<ControlSpec> table = {
    {"Caption", ControlKind::Label, "Radius", 16, 88},
    {"Value", ControlKind::Edit, "1.5", 72, 88, 121, 21},
    {"OK", ControlKind::Button, "OK", 208, 24, 75, 25, {}, true},
    {"Abbrechen", ControlKind::Button, "Cancel   ", 208, 64, 75, 25},
    {"Choice", ControlKind::ComboBox, "Pick one ", 8, 8, 161, 21, {"First", "Second"}},
  };
  QDialog window;
  window.setObjectName(QStringLiteral("Table"));
  MakeControls(table, &window);
  ExpectBuiltFrom(window, table);
  // Checked on Cancel because the window's other button is the default one.
  EXPECT_FALSE(Child<QPushButton>(window, "Abbrechen")->autoDefault()) << "Enter presses only the default button";
  EXPECT_TRUE(Child<QComboBox>(window, "Choice")->isEditable());

  EXPECT_EQ(FindControl<QLineEdit>(window, "Value")->text(), "1.5");
  // FindControl wants both name and kind, so a button named OK is not found as an edit and the
  // error names the window by its object name.
  try {
    FindControl<QLineEdit>(window, "OK");  // there, but a button
    ADD_FAILURE() << "a control of the wrong kind was taken";
  } catch (const ECatoptric& e) {
    EXPECT_EQ(e.Message, "The window Table has no control OK.");
  }
  EXPECT_THROW(FindControl<QLabel>(window, "Nothing"), ECatoptric);
}

TEST_F(UiTest, TheSetUpDialogAndTheDrawingOptionsAreBuiltFromTheirTables)
{
  ExpectBuiltFrom(OpenSetup(), TAnaOpt::Controls());
  // Controls() builds its rows anew on each call, so the refractive index caption follows the
  // separator set here.
  SetDecimalSeparator(QLatin1Char(','));
  const std::vector<ControlSpec> setup = TAnaOpt::Controls();
  const auto index = std::find_if(setup.begin(), setup.end(), [](const ControlSpec& c) { return c.Name == "IoRVal"; });
  ASSERT_NE(index, setup.end());
  EXPECT_EQ(index->Caption, "1,33") << "the index in the user's own decimal separator";

  // It opens with the painter and resolution of the last print (see test_drawing_options).
  TZeichnenOpt options(&Main(), &View());
  // The painter and resolution rows are filled from the last print, so only their place, kind and
  // items are compared.
  ExpectBuiltFrom(options, TZeichnenOpt::Controls(), {"PainterKind", "ResVal"});
}

TEST_F(UiTest, EveryControlOfEveryWindowHasANameOfItsOwn)
{
  const Scene s = AddScene();
  ASSERT_NE(MakeAnamorphosis(s), nullptr);
  Trigger("Zeichnen1");
  TZeichnenOpt* options = Main().ZeichnenOpt();
  // Index 1 picks a painter, so OK paints and opens an output window from which the eye and 3-D
  // views are opened.
  Child<QComboBox>(options, "PainterKind")->setCurrentIndex(1);
  QTest::mouseClick(Child<QPushButton>(options, "OK"), Qt::LeftButton);
  TAusgabe* out = options->Ausgabe;
  ASSERT_NE(out, nullptr);
  Child<QAction>(out, "EyeView1")->trigger();
  Child<QAction>(out, "View3D1")->trigger();
  ASSERT_NE(out->EyeViewWindow(), nullptr);
  ASSERT_NE(out->View3D(), nullptr);
  TPageSetup pageSetup(out);

  // Each window is checked on its own; NamingFaults skips controls that belong to a child window,
  // so none is counted twice.
  const QWidget* windows[] = {&Main(),    Main().AnaOpt(),      options,
                              out,        out->EyeViewWindow(), out->View3D(),
                              &pageSetup, &program->Done(),     &program->StartAusgabe()};
  for (const QWidget* w : windows) {
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->objectName().isEmpty()) << w->windowTitle().toStdString();
    EXPECT_EQ(NamingFaults(*w), QStringList{});
  }
  // Opening all these windows must not have reported any error.
  EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
}
