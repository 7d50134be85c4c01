// The main window: start-up, menu tree, zoom, delete and attributes.

#include "objects/Camera.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "platform/Version.h"
#include "ui/DrawingOptions.h"
#include "ui/OutputWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/PropertiesForm.h"
#include "ui_support.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <functional>

TEST_F(UiTest, StartsWithItsWindowsInOrder)
{
  // CreationOrder lists the windows by form name in the order the program made them. Any change to
  // start-up order breaks this list.
  EXPECT_EQ(program->CreationOrder(), QStringList({"DuzEdo", "KugelOpt", "EbenenOpt", "Done", "Ausgabe", "KegelOpt",
                                                   "ZeichnenOpt", "ZylOpt", "KameraOpt", "EllipsOpt"}));
  EXPECT_EQ(Main().windowTitle(), "DuzEdo");
  // The main window's position and picture area size at start-up are fixed values.
  EXPECT_EQ(Main().pos(), QPoint(198, 130));
  EXPECT_EQ(Main().Image1()->size(), QSize(453, 386));
  EXPECT_EQ(Ext(View().ViewOpt->Zoom), 20.0L);
  EXPECT_EQ(View().Count(), 0);
  // The scene draws straight into the picture area's image: both point at the same QImage.
  EXPECT_EQ(View().ViewOpt->Canvas->Image(), &Main().Image1()->Image()) << "the picture area is the scene's canvas";
  const QImage& image = Main().Image1()->Image();
  // Only every 13th column of every 17th row is sampled. ASSERT stops at the first sample that is
  // not white.
  for (int y = 0; y < image.height(); y += 17)
    for (int x = 0; x < image.width(); x += 13)
      ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
  // Every long-lived window starts hidden.
  EXPECT_FALSE(program->Done().isVisible());
  // The check continues with every window made at start-up, which must still be hidden.
  EXPECT_FALSE(program->StartAusgabe().isVisible());
  EXPECT_FALSE(Main().ZeichnenOpt()->isVisible());
  for (const FormSpec* spec : {&KugelOptForm(), &KameraOptForm()})
    EXPECT_FALSE(PropertiesWindow(*spec).Visible()) << spec->ClassName.toStdString();
  // dynamic_cast confirms the window's real type is TPropertiesForm, not just the
  // TPropertiesWindow it is returned as.
  EXPECT_NE(dynamic_cast<TPropertiesForm*>(&PropertiesWindow(KugelOptForm())), nullptr) << "the Qt factory made it";
}

TEST_F(UiTest, MenuTreeHasItsCaptions)
{
  // Each entry names the menu's object name, the item's object name and the exact caption,
  // trailing spaces included.
  struct Entry {
    const char* menu;
    const char* item;
    const char* caption;
  };
  // MainMenu1 stands for the menu bar and MainPop for the right-click menu. An empty caption marks
  // a separator such as N1.
  const Entry tree[] = {
    {"MainMenu1", "Datei1", "File "},
    {"Datei1", "SzeneOeffnen1", "Open scene ..."},
    {"Datei1", "SzeneSpeichern1", "Save scene"},
    {"Datei1", "SzeneSpeichernUnter1", "Save scene as ..."},
    {"Datei1", "RecentScenes1", "Recent scenes"},
    {"Datei1", "NewFromMirror1", "New from mirror ..."},
    {"Datei1", "Ende1", "End "},
    {"MainMenu1", "Edit1", "Edit"},
    {"Edit1", "Undo1", "Undo"},
    {"Edit1", "Redo1", "Redo"},
    {"MainMenu1", "Erzeugen1", "Create  "},
    {"Erzeugen1", "Zylinder1", "Cylinder"},
    {"Erzeugen1", "Kegel1", "Cone "},
    {"Erzeugen1", "Kugel1", "Spher"},
    {"Erzeugen1", "Ellipsoid1", "Ellipsoid"},
    {"Erzeugen1", "Ebene1", "Plane"},
    {"Erzeugen1", "N1", ""},
    {"Erzeugen1", "Kamera1", "Camera"},
    {"Erzeugen1", "N2", ""},
    {"Erzeugen1", "Anamorphose1", "Anamorphose"},
    {"MainMenu1", "Delete", "Delete "},
    {"Delete", "Object", "Object"},
    {"Delete", "Anamorphose2", "Anamorphose"},
    {"MainMenu1", "Eigenschaften1", "Attributes   "},
    {"MainMenu1", "Anamorphose3", "Anamorphose"},
    {"Anamorphose3", "Zeichnen1", "Calculat"},
    {"Anamorphose3", "N3", ""},
    {"Anamorphose3", "NeuesBildladen1", "Load new picture ..."},
    {"Anamorphose3", "NeuesBildeinfgen1", "Insert new picture "},
    {"Anamorphose3", "FitPage1", "Fit to page"},
    {"Anamorphose3", "N4", ""},
    {"Anamorphose3", "View3D1", "3-D view"},
    {"Anamorphose3", "PageSetup1", "Page set-up ..."},
    {"Anamorphose3", "PagePreview1", "Page preview"},
    {"MainMenu1", "Help1", "Help"},
    {"Help1", "About1", "About Catoptric"},
    {"MainPop", "ZoomIn1", "Zoom+"},
    {"MainPop", "Zoom1", "Zoom-"},
    {"MainPop", "ZoomFit1", "Zoom to fit"},
  };
  // The items of every menu, in order, by component name.
  const auto itemsOf = [&](const QString& menu) {
    // The menu bar's actions stand for the top level. Any other menu is found by object name among
    // the main window's children.
    QList<QAction*> actions;
    if (menu == "MainMenu1")
      actions = Main().menuBar()->actions();
    else
      actions = Main().findChild<QMenu*>(menu)->actions();
    QStringList names;
    for (QAction* a : actions)
      names << (a->menu() ? a->menu()->objectName() : a->objectName());
    return names;
  };
  // Items are appended in table order, so each menu's expected list follows the table. The
  // std::map only orders the menus among themselves.
  std::map<QString, QStringList> expected;
  for (const Entry& e : tree) {
    expected[e.menu] << e.item;
    QAction* a = Main().findChild<QAction*>(e.item);
    QMenu* m = Main().findChild<QMenu*>(e.item);
    // A submenu is compared by its title, a plain item by its text. An item that is not found
    // gives "<missing>" so the failure names it.
    const QString caption = m ? m->title() : a ? a->text() : QString("<missing>");
    EXPECT_EQ(caption, e.caption) << e.item;
    // Only plain actions are checked. Their separator flag must match an empty caption.
    if (a && !m) {
      EXPECT_EQ(a->isSeparator(), QString(e.caption).isEmpty()) << e.item;
    }
  }
  for (const auto& [menu, items] : expected)
    EXPECT_EQ(itemsOf(menu), items) << menu.toStdString();
}

TEST_F(UiTest, RightClickOpensTheZoomMenu)
{
  // A right click at (100, 100) in the picture area.
  QTest::mouseClick(Main().Image1(), Qt::RightButton, {}, QPoint(100, 100));
  EXPECT_TRUE(Main().MainPop()->isVisible());
  Main().MainPop()->hide();
  // No object was created, so the right click did not reach the scene's press handling.
  EXPECT_EQ(View().Count(), 0) << "a right click is no press in the scene";
}

TEST_F(UiTest, AboutShowsTheVersionWithoutHoldingUpTheProgram)
{
  Trigger("About1");
  // Trigger has already returned while the box is found visible. The box is therefore shown
  // without blocking the test in a loop of its own.
  auto* box = Main().findChild<QMessageBox*>("AboutBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->text().contains(QStringLiteral("Catoptric ") + CatoptricVersion())) << box->text().toStdString();
  EXPECT_FALSE(QString(CatoptricVersion()).isEmpty());
  box->close();
  // The box is removed by deferred deletion, so pending DeferredDelete events are delivered before
  // looking for it again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Main().findChild<QMessageBox*>("AboutBox"), nullptr) << "the box goes when closed";
}

TEST_F(UiTest, ZoomInThenOutGivesTwentyAgain)
{
  // Zoom+ doubles the zoom from 20 to 40, and Zoom- halves it back.
  Trigger("ZoomIn1");
  EXPECT_EQ(Ext(View().ViewOpt->Zoom), 40.0L);
  Trigger("Zoom1");
  EXPECT_EQ(Ext(View().ViewOpt->Zoom), 20.0L);
}

TEST_F(UiTest, ZoomStaysAwayFromZeroAndOverflow)
{
  // A sphere gives the redraws at each zoom something to draw.
  Trigger("Kugel1");
  for (int i = 0; i < 300; ++i)
    Trigger("Zoom1");
  const Ext smallest = View().ViewOpt->Zoom;
  EXPECT_GT(smallest, 0.0L);
  Move(10, 10);  // a pixel-to-scene conversion divides by the zoom
  // Moving and clicking at the smallest zoom exercise the pixel-to-scene conversion that divides
  // by the zoom.
  Click(10, 10);
  for (int i = 0; i < 600; ++i)
    Trigger("ZoomIn1");
  const Ext largest = View().ViewOpt->Zoom;
  EXPECT_LT(largest, 1e30L);
  Move(300, 300);
  Click(300, 300);
  EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  // At the limits the zoom still goes back the other way, by exact factors of two.
  Trigger("Zoom1");
  // Even at the upper limit, one Zoom- is an exact halving.
  EXPECT_EQ(Ext(View().ViewOpt->Zoom), largest / 2);
}

TEST_F(UiTest, CreateEntriesAddSelectedObjectsWithIncreasingIds)
{
  struct Case {
    const char* item;
    int kind;
  };
  // Created in this order, the objects get ids 0 to 5. Each new object becomes the selection.
  const Case cases[] = {{"Zylinder1", okCylinder},   {"Kegel1", okCone},  {"Kugel1", okSphere},
                        {"Ellipsoid1", okEllipsoid}, {"Ebene1", okPlane}, {"Kamera1", okCamera}};
  int id = 0;
  for (const Case& c : cases) {
    Trigger(c.item);
    ASSERT_NE(View().Selected, nullptr) << c.item;
    EXPECT_EQ(View().Selected->Kind, c.kind) << c.item;
    EXPECT_EQ(View().Selected->Id, id++) << c.item;
  }
  EXPECT_EQ(View().Count(), 6);
  EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
}

TEST_F(UiTest, TwoSpheresAndAPressSelectsTheFirst)
{
  Trigger("Kugel1");
  Trigger("Kugel1");
  tRayObject* first = View().First;
  EXPECT_EQ(View().Selected->Id, 1);
  // The two identical spheres overlap, and the press selects the first one in the list, not the
  // newest.
  Click(236, 183);  // inside both, away from the handles
  EXPECT_EQ(View().Selected, first);
}

TEST_F(UiTest, DeleteAndAttributesWithNothingToActOnDoNothing)
{
  // Each of these commands runs on an empty scene and must neither fail, report, nor open the
  // drawing options.
  Trigger("Object");
  Trigger("Anamorphose2");
  Trigger("Eigenschaften1");
  Trigger("Zeichnen1");
  Trigger("NeuesBildladen1");
  Trigger("NeuesBildeinfgen1");
  EXPECT_EQ(View().Count(), 0);
  EXPECT_TRUE(messages.Errors.isEmpty()) << messages.Errors.join(u'\n').toStdString();
  EXPECT_TRUE(messages.Messages.isEmpty());
  EXPECT_FALSE(Main().ZeichnenOpt()->isVisible());
}

TEST_F(UiTest, DeleteObjectRemovesTheSelectedObject)
{
  Trigger("Kugel1");
  Trigger("Ebene1");
  // The plane, created last, is selected and deleted. Nothing is selected afterwards.
  Trigger("Object");
  EXPECT_EQ(View().Count(), 1);
  EXPECT_EQ(View().First->Kind, okSphere);
  EXPECT_EQ(View().Selected, nullptr);
}

TEST_F(UiTest, AttributesShowsTheSelectedObjectsWindow)
{
  Trigger("Kugel1");
  // The radius is set directly on the object. The window must show the object's value as text,
  // "2.5".
  static_cast<tSphere*>(View().Selected)->Radius = 2.5L;
  Trigger("Eigenschaften1");
  TPropertiesWindow& w = PropertiesWindow(KugelOptForm());
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(w.Text("RadVal"), "2.5");
  EXPECT_EQ(w.BoundTo(), View().Selected);
}

TEST_F(UiTest, MouseMoveRedrawsOnlyWithASelection)
{
  QImage& image = Main().Image1()->Image();
  image.setPixel(0, 0, qRgb(1, 2, 3));  // any redraw paints it white again
  Move(50, 50);
  EXPECT_EQ(image.pixel(0, 0), qRgb(1, 2, 3)) << "no selection, no redraw";
  Trigger("Kugel1");
  // A copy of the drawing with the sphere selected. After the corner pixel is spoiled, equality
  // after the move shows that the whole area was drawn again.
  const QImage drawn = image.copy();
  image.setPixel(0, 0, qRgb(1, 2, 3));
  Move(60, 60);
  EXPECT_EQ(image, drawn);
}

TEST_F(UiTest, EndFreesTheSceneAndLaterEventsAreHarmless)
{
  Trigger("Kugel1");
  Trigger("Eigenschaften1");
  ASSERT_TRUE(PropertiesWindow(KugelOptForm()).Visible());
  Trigger("Ende1");
  // End frees the scene: the main window's view becomes null.
  EXPECT_EQ(Main().View(), nullptr);
  EXPECT_FALSE(PropertiesWindow(KugelOptForm()).Visible()) << "its sphere is gone";
  // Clicks, create and zoom after End must report no errors.
  Click(226, 193);
  Trigger("Kugel1");
  Trigger("ZoomIn1");
  EXPECT_TRUE(messages.Errors.isEmpty());
}

// End and closing the window end the message loop they run in; run without one, they
// leave nothing behind that would end the next loop, a modal dialog's, at once.
TEST_F(UiTest, EndingStopsTheRunningLoopAndNoLaterOne)
{
  // Each way of ending is tried once inside a running loop and once with no loop running.
  const struct {
    const char* name;
    std::function<void(TDuzEdo&)> end;
  } ways[] = {
    {"End", [](TDuzEdo& main) { main.Item("Ende1")->trigger(); }},
    {"closing the window", [](TDuzEdo& main) { main.close(); }},
  };
  // Replaces the whole program with a new one using the same message and dialog services, so the
  // next step has a live main window again.
  const auto restart = [&] {
    program.reset();
    program = std::make_unique<TProgram>(ServiceReplacements{&messages, &dialogs, nullptr, &dialogs});
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    {
      QObject guard;  // only against a hang: the loop ends long before
      // Both timers use guard as context, so leaving the block cancels the 60 s exit timer. Exit
      // code 1 would mean a hang.
      QTimer::singleShot(0, &guard, [&] { way.end(Main()); });
      QTimer::singleShot(60000, &guard, [] { QCoreApplication::exit(1); });
      // 0 means the end command itself stopped the loop.
      EXPECT_EQ(QCoreApplication::exec(), 0);
    }
    restart();
    // Ending with no loop running must leave no pending quit behind.
    way.end(Main());
    QDialog dialog;
    // The dialog accepts itself on its first loop turn. Accepted means its loop was not ended at
    // once by an earlier quit.
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    restart();
  }
}
