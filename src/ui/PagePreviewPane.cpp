#include "ui/PagePreviewPane.h"

#include "anamorphosis/Anamorphosis.h"
#include "platform/Services.h"
#include "ui/PageSetupDialog.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Changes closer together than this are drawn once.
constexpr int kCoalesceMs = 15;
const QString kNoAnamorphosis = QStringLiteral("No anamorphosis yet: Create > \"Anamorphose\" sets one up");
}  // namespace

TPagePreview::TPagePreview(QWidget* parent) : QWidget(parent), line_(new QLabel(this))
{
  setObjectName(QStringLiteral("PagePreview"));
  setToolTip(QStringLiteral("The page as it will print at true size, from a quick calculation"));
  line_->setObjectName(QStringLiteral("PreviewLine"));
  line_->setWordWrap(true);
  line_->setText(kNoAnamorphosis);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addStretch(1);
  layout->addWidget(line_);
  setMinimumSize(160, 200);
  timer_.setSingleShot(true);
  timer_.setInterval(kCoalesceMs);
  connect(&timer_, &QTimer::timeout, this, &TPagePreview::UpdateNow);
  connect(&PageSetupChanges(), &TPageSetupChanges::Changed, this, &TPagePreview::Changed);
}

TPagePreview::~TPagePreview() = default;

void TPagePreview::SetSource(std::function<tAnamorph*()> anamorph, std::function<QString()> sceneFile)
{
  anamorph_ = std::move(anamorph);
  sceneFile_ = std::move(sceneFile);
  Changed();
}

void TPagePreview::Changed() { timer_.start(); }

QString TPagePreview::Line() const { return line_->text(); }

// Never an error box from here: what keeps the preview from being made is its line.
void TPagePreview::UpdateNow()
{
  // A loop running meanwhile reads the bodies this would trace: try again a moment later.
  if (ProgressScope::Running()) {
    timer_.start();
    return;
  }
  timer_.stop();
  tAnamorph* a = anamorph_ ? anamorph_() : nullptr;
  setup_ = LoadPageSetup();
  if (!a) {
    preview_ = PagePreview{};
    preview_.Line = kNoAnamorphosis;
  } else {
    const SheetInfo info{sceneFile_ ? sceneFile_() : QString(), a->PictureFile, QString()};
    preview_ = maker_.Make(*a, setup_, info);
  }
  line_->setText(preview_.Line);
  Redraw();
}

QRect TPagePreview::PageArea() const
{
  const QRect r = contentsRect().adjusted(4, 4, -4, -4);
  return QRect(r.topLeft(), QSize(r.width(), std::max(0, line_->geometry().top() - 4 - r.top())));
}

void TPagePreview::Redraw()
{
  const QRect area = PageArea();
  const qreal dpr = devicePixelRatioF();
  image_ = QImage((area.size() * dpr).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image_.setDevicePixelRatio(dpr);
  QImage plain(image_.size(), QImage::Format_RGB32);
  DrawPreview(plain, preview_, setup_);
  image_ = plain;
  image_.setDevicePixelRatio(dpr);
  update();
}

void TPagePreview::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.drawImage(PageArea().topLeft(), image_);
}

void TPagePreview::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // The line's place is settled by the layout first; the pages follow.
  QTimer::singleShot(0, this, [this] { Redraw(); });
}

// Beside the side view: the page as it will print, following every change; the menu shows and hides it.
TPagePreview* CreatePagePreview(QMainWindow& main, QMenu* menu)
{
  auto* dock = new QDockWidget(QStringLiteral("Page preview"), &main);
  dock->setObjectName(QStringLiteral("PagePreviewDock"));
  dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  auto* preview = new TPagePreview(dock);
  dock->setWidget(preview);
  main.addDockWidget(Qt::RightDockWidgetArea, dock);
  QAction* toggle = dock->toggleViewAction();
  toggle->setObjectName(QStringLiteral("PagePreview1"));
  toggle->setText(QStringLiteral("Page preview"));
  menu->addAction(toggle);
  return preview;
}

void PreviewFollows(const QObject& main)
{
  if (auto* preview = main.findChild<TPagePreview*>(QStringLiteral("PagePreview")))
    preview->Changed();
}

// Not modal: the preview beside shows the pages once OK keeps the choices.
void OpenPageSetup(QWidget* owner)
{
  auto* dialog = new TPageSetup(owner);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}
