/*
 * Builds a scrolling window with three image columns (simulated view, picture, difference) above a
 * text block of figures. The constructor works out one scale from the picture's size and applies
 * it to all three images. Column scales each image and stacks it under its caption. The window
 * starts at the content's size, bounded by the screen, and scrolls the rest.
 */
#include "ui/EyeViewWindow.h"

#include "ui/ControlTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

const QString EyeViewSeenCaption = QStringLiteral("Seen in the mirror");
const QString EyeViewPictureCaption = QStringLiteral("Picture");
const QString EyeViewDifferenceCaption = QStringLiteral("Difference (four times brighter)");
const QString EyeViewLegend =
  QStringLiteral("Magenta pixels show no print: their ray misses the mirror or the paper, or lands beside the print.");

namespace {
// Small pictures are enlarged until their longer side comes near this many pixels.
constexpr int kShownSide = 256;
constexpr int kMaxScale = 16;
// Room left on the screen for the frame and the task bar.
constexpr int kScreenMargin = 64;
}  // namespace

int TEyeViewWindow::ScaleFor(int width, int height)
{
  // The 1 keeps the division defined for an empty picture. Example: a 40 x 30 picture gives 256 /
  // 40 = 6, shown at 240 x 180; a 300-pixel side gives 0, raised to 1; a 10-pixel side gives 25,
  // capped at 16.
  const int side = std::max({width, height, 1});
  return std::clamp(kShownSide / side, 1, kMaxScale);
}

TEyeViewWindow::TEyeViewWindow(QWidget* owner, EyeViewResult result, const TBitmap& picture, const QString& note)
  : QWidget(owner, Qt::Window), Scroll(new QScrollArea(this)), Seen(new QLabel), Original(new QLabel),
    Difference(new QLabel), Figures(new QLabel), result_(std::move(result)), picture_(picture),
    scale_(ScaleFor(picture.Width(), picture.Height()))
{
  setObjectName(QStringLiteral("EyeViewWindow"));
  setWindowTitle(QStringLiteral("Eye view"));
  // Deleted when closed, so each eye view window frees its images with it.
  setAttribute(Qt::WA_DeleteOnClose);
  SetNames(
    {{Scroll, "Scroll"}, {Seen, "Seen"}, {Original, "Original"}, {Difference, "Difference"}, {Figures, "Figures"}});

  auto* images = new QHBoxLayout;
  images->addWidget(Column(EyeViewSeenCaption, Seen, result_.View));
  images->addWidget(Column(EyeViewPictureCaption, Original, picture_));
  images->addWidget(Column(EyeViewDifferenceCaption, Difference, result_.Difference));
  images->addStretch();

  // The order is the note when given, then the figures, then the legend, each part separated by a
  // blank line.
  QString figures = EyeViewFigures(result_) + QStringLiteral("\n\n") + EyeViewLegend;
  if (!note.isEmpty())
    figures = note + QStringLiteral("\n\n") + figures;
  Figures->setText(figures);
  Figures->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->addLayout(images);
  layout->addWidget(Figures);
  layout->addStretch();
  Scroll->setWidget(content);
  Scroll->setWidgetResizable(true);
  Scroll->setFrameShape(QFrame::NoFrame);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Scroll);

  // As large as the images need, as long as the screen has room; the rest scrolls.
  QSize wanted = content->sizeHint() + QSize(2, 2);
  // Without a screen the window keeps the size the content asks for.
  if (const QScreen* s = screen())
    wanted = wanted.boundedTo(s->availableGeometry().size() - QSize(kScreenMargin, kScreenMargin));
  resize(wanted);
}

QWidget* TEyeViewWindow::Column(const QString& caption, QLabel* image, const TBitmap& bitmap)
{
  const QImage& source = bitmap.Image();
  // The same factor is used for all three bitmaps; fast transformation keeps each picture pixel as
  // a sharp block instead of blurring it.
  const QImage shown = scale_ == 1 ? source
                                   : source.scaled(source.width() * scale_, source.height() * scale_,
                                                   Qt::IgnoreAspectRatio, Qt::FastTransformation);
  image->setPixmap(QPixmap::fromImage(shown));
  // Fixed at the scaled size, so the layout neither stretches nor squeezes the image.
  image->setFixedSize(shown.size());
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(caption));
  layout->addWidget(image);
  layout->addStretch();
  return column;
}
