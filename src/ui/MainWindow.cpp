#include "ui/MainWindow.h"

#include "anamorphosis/calcana.h"
#include "objects/Ellips.h"
#include "objects/camera.h"
#include "objects/cone.h"
#include "objects/cylinder.h"
#include "objects/plane.h"
#include "objects/sphere.h"
#include "scene/SceneFile.h"
#include "ui/AnaOpt.h"
#include "ui/ErrorGuard.h"
#include "ui/PainterOpt.h"
#include "ui/SceneDialogs.h"
#include "ui/AusOpt.h"
#include "ui/View3DWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>

const QString MainOpenPicFilter = QStringLiteral(
  "Pictures (*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff)|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff|"
  "Only Files   (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Symbols (*.ico)|*.ico|"
  "Encaps. Metafiles      (*.emf)|*.emf|Metafiles   (*.wmf)|*.wmf");

namespace {
constexpr int kImageWidth = 453;
constexpr int kImageHeight = 386;
constexpr Ext kStartZoom = 20;
}  // namespace

TDuzEdo::TDuzEdo(QWidget* parent) : QMainWindow(parent), image_(new ImageView(kImageWidth, kImageHeight, this))
{
  setObjectName(QStringLiteral("DuzEdo"));
  setWindowTitle(QStringLiteral("DuzEdo"));
  image_->setObjectName(QStringLiteral("Image1"));
  setCentralWidget(image_);
  CreateMenus();
  move(198, 130);
  test();
}

TDuzEdo::~TDuzEdo() { FreeScene(); }

TAnaOpt* TDuzEdo::AnaOpt() const { return anaOpt_; }
TZeichnenOpt* TDuzEdo::ZeichnenOpt() const { return zeichnenOpt_; }

QAction* TDuzEdo::Item(const char* name) const { return findChild<QAction*>(QLatin1String(name)); }

QAction* TDuzEdo::AddItem(QMenu* menu, const char* name, const QString& caption, void (TDuzEdo::*handler)())
{
  auto* action = new QAction(caption, this);
  action->setObjectName(QLatin1String(name));
  connect(action, &QAction::triggered, this, [this, handler] { Act([this, handler] { (this->*handler)(); }); });
  menu->addAction(action);
  return action;
}

void TDuzEdo::CreateMenus()
{
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // The native menu bar would take the menus out of the window.
  bar->setNativeMenuBar(false);

  QMenu* datei = bar->addMenu(QStringLiteral("File "));
  datei->setObjectName(QStringLiteral("Datei1"));
  AddItem(datei, "SzeneOeffnen1", QStringLiteral("Open scene ..."), &TDuzEdo::SzeneOeffnen1Click);
  AddItem(datei, "SzeneSpeichern1", QStringLiteral("Save scene ..."), &TDuzEdo::SzeneSpeichern1Click);
  AddItem(datei, "Ende1", QStringLiteral("End "), &TDuzEdo::Ende1Click);

  QMenu* erzeugen = bar->addMenu(QStringLiteral("Create  "));
  erzeugen->setObjectName(QStringLiteral("Erzeugen1"));
  AddItem(erzeugen, "Zylinder1", QStringLiteral("Cylinder"), &TDuzEdo::Zylinder1Click);
  AddItem(erzeugen, "Kegel1", QStringLiteral("Cone "), &TDuzEdo::Kegel1Click);
  AddItem(erzeugen, "Kugel1", QStringLiteral("Spher"), &TDuzEdo::Kugel1Click);
  AddItem(erzeugen, "Ellipsoid1", QStringLiteral("Ellipsoid"), &TDuzEdo::Ellipsoid1Click);
  AddItem(erzeugen, "Ebene1", QStringLiteral("Plane"), &TDuzEdo::Ebene1Click);
  erzeugen->addSeparator()->setObjectName(QStringLiteral("N1"));
  AddItem(erzeugen, "Kamera1", QStringLiteral("Camera"), &TDuzEdo::Kamera1Click);
  erzeugen->addSeparator()->setObjectName(QStringLiteral("N2"));
  AddItem(erzeugen, "Anamorphose1", QStringLiteral("Anamorphose"), &TDuzEdo::Anamorphose1Click);

  QMenu* loeschen = bar->addMenu(QStringLiteral("Delete "));
  loeschen->setObjectName(QStringLiteral("Delete"));
  AddItem(loeschen, "Object", QStringLiteral("Object"), &TDuzEdo::ObjektClick);
  AddItem(loeschen, "Anamorphose2", QStringLiteral("Anamorphose"), &TDuzEdo::Anamorphose2Click);

  // A command straight on the menu bar.
  auto* eigenschaften = new QAction(QStringLiteral("Attributes   "), this);
  eigenschaften->setObjectName(QStringLiteral("Eigenschaften1"));
  connect(eigenschaften, &QAction::triggered, this, [this] { Act([this] { Eigenschaften1Click(); }); });
  bar->addAction(eigenschaften);

  QMenu* anamorphose = bar->addMenu(QStringLiteral("Anamorphose"));
  anamorphose->setObjectName(QStringLiteral("Anamorphose3"));
  AddItem(anamorphose, "Zeichnen1", QStringLiteral("Calculat"), &TDuzEdo::Zeichnen1Click);
  anamorphose->addSeparator()->setObjectName(QStringLiteral("N3"));
  AddItem(anamorphose, "NeuesBildladen1", QStringLiteral("Load new picture ..."), &TDuzEdo::NeuesBildladen1Click);
  AddItem(anamorphose, "NeuesBildeinfgen1", QStringLiteral("Insert new picture "),
          &TDuzEdo::NeuesBildeinfgen1Click);
  anamorphose->addSeparator()->setObjectName(QStringLiteral("N4"));
  AddItem(anamorphose, "View3D1", QStringLiteral("3-D view"), &TDuzEdo::View3D1Click);

  mainPop_ = new QMenu(this);
  mainPop_->setObjectName(QStringLiteral("MainPop"));
  AddItem(mainPop_, "ZoomIn1", QStringLiteral("Zoom+"), &TDuzEdo::ZoomIn1Click);
  AddItem(mainPop_, "Zoom1", QStringLiteral("Zoom-"), &TDuzEdo::Zoom1Click);
}

void TDuzEdo::Act(const std::function<void()>& action)
{
  Guarded(action);
  image_->update();
}

void TDuzEdo::test()
{
  canvas_.SetImage(&image_->Image());
  view_ = std::make_unique<tView>(&canvas_, 0.0L, 0.0L, kStartZoom, image_->Image().width(), image_->Image().height());
  view_->OnRedrawn = [this] { image_->update(); };
  Act([this] { view_->Redraw(); });
  canvas_.SetBrushStyle(TBrushStyle::Clear);
  image_->OnMouseDown = [this](int x, int y) { Act([&] { if (view_) view_->MouseDown(x, y); }); };
  image_->OnMouseUp = [this](int x, int y) { Act([&] { if (view_) view_->MouseUp(x, y); }); };
  image_->OnMouseMove = [this](int x, int y) { Act([&] { if (view_) view_->MouseMove(x, y); }); };
  image_->OnContextMenu = [this](QPoint at) { mainPop_->popup(at); };
}

// The windows that refer to the scene go before it.
void TDuzEdo::FreeScene()
{
  delete view3d_;
  delete anaOpt_;
  delete zeichnenOpt_;
  view_.reset();
}

void TDuzEdo::quir() { FreeScene(); }

void TDuzEdo::closeEvent(QCloseEvent* event)
{
  quir();
  event->accept();
  QCoreApplication::exit(0);
}

// Every window that refers to objects of the scene listens for their removal, so
// the old scene may go; OpenScene touches nothing when the file is bad.
void TDuzEdo::SzeneOeffnen1Click()
{
  if (!view_)
    return;
  QString name = sceneFile_;
  if (!GetSceneDialogs().OpenSceneFile(name))
    return;
  OpenScene(*view_, name);
  sceneFile_ = name;
}

void TDuzEdo::SzeneSpeichern1Click()
{
  if (!view_)
    return;
  QString name = sceneFile_;
  if (!GetSceneDialogs().SaveSceneFile(name))
    return;
  SaveScene(*view_, name);
  sceneFile_ = name;
}

void TDuzEdo::Ende1Click()
{
  FreeScene();
  QCoreApplication::exit(0);
}

void TDuzEdo::Zylinder1Click()
{
  if (view_)
    view_->AddObject(new tCyl(NullVec, 1.0L));
}

void TDuzEdo::Kegel1Click()
{
  if (view_)
    view_->AddObject(new tCone(NullVec, 1.0L, 1.0L));
}

void TDuzEdo::Kugel1Click()
{
  if (view_)
    view_->AddObject(new tSphere(NullVec, 1.0L));
}

void TDuzEdo::Ellipsoid1Click()
{
  if (view_)
    view_->AddObject(new tEllips(NullVec, 1.0L, 2.0L, 1.0L));
}

void TDuzEdo::Ebene1Click()
{
  if (view_)
    view_->AddObject(new tPlane(NullVec, ZVec));
}

void TDuzEdo::Kamera1Click()
{
  if (view_)
    view_->AddObject(new tcamera(NullVec, YVec, XVec, NullVec));
}

void TDuzEdo::Anamorphose1Click()
{
  if (!view_)
    return;
  delete anaOpt_;
  anaOpt_ = new TAnaOpt(this, view_.get());
  anaOpt_->show();
}

void TDuzEdo::ObjektClick()
{
  if (!view_ || !view_->Selected)
    return;
  if (auto* a = static_cast<tAnamorph*>(view_->Anamorph)) {
    const int id = view_->Selected->Id;
    const bool uses = (a->Camera && id == a->Camera->Id) || (a->Mirror && id == a->Mirror->Id) ||
                      (a->Paper && id == a->Paper->Id);
    if (uses)
      view_->RemoveObject(a);
  }
  if (view_->Selected)
    view_->RemoveObject(view_->Selected);
}

void TDuzEdo::Anamorphose2Click()
{
  if (view_ && view_->Anamorph)
    view_->RemoveObject(view_->Anamorph);
}

void TDuzEdo::Eigenschaften1Click()
{
  if (view_ && view_->Selected)
    view_->Selected->ShowProperties();
}

void TDuzEdo::Zeichnen1Click()
{
  if (!view_ || !view_->Anamorph)
    return;
  auto* a = static_cast<tAnamorph*>(view_->Anamorph);
  if (!a->Calculated)
    a->Calculate();
  TZeichnenOpt* options = NewZeichnenOpt();
  options->SetAnamorph(a);
  options->show();
}

TZeichnenOpt* TDuzEdo::NewZeichnenOpt()
{
  delete zeichnenOpt_;
  zeichnenOpt_ = new TZeichnenOpt(this, view_.get());
  return zeichnenOpt_;
}

void TDuzEdo::NeuesBildladen1Click()
{
  if (view_)
    LoadNewPicture(*view_);
}

void TDuzEdo::NeuesBildeinfgen1Click()
{
  if (view_)
    InsertNewPicture(*view_);
}

// The print of the last output window lies on the paper when it is of the scene's anamorphosis.
void TDuzEdo::View3D1Click()
{
  if (!view_)
    return;
  const TBitmap* print = nullptr;
  const PrintPlacement* placement = nullptr;
  const TAusgabe* output = zeichnenOpt_ ? zeichnenOpt_->Ausgabe.data() : nullptr;
  if (output && view_->Anamorph && output->Anamorph() == view_->Anamorph && !output->Picture().Empty()) {
    print = &output->Picture();
    placement = &output->Placement();
  }
  delete view3d_;
  view3d_ = new TView3DWindow(this, view_.get(), print, placement);
  view3d_->show();
}

void TDuzEdo::SetZoom(Ext zoom)
{
  if (MinViewZoom <= zoom && zoom <= MaxViewZoom)
    view_->ViewOpt->Zoom = zoom;
  view_->Redraw();
}

void TDuzEdo::ZoomIn1Click()
{
  if (view_)
    SetZoom(Ext(view_->ViewOpt->Zoom) * 2);
}

void TDuzEdo::Zoom1Click()
{
  if (view_)
    SetZoom(Ext(view_->ViewOpt->Zoom) * 0.5L);
}
