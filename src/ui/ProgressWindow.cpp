#include "ui/ProgressWindow.h"

#include "ui/Forms.h"

#include <QProgressBar>

namespace {
constexpr int kClientWidth = 290;
constexpr int kClientHeight = 18;
constexpr int kDesignedMax = 100;
}  // namespace

TDone::TDone(QWidget* owner) : QWidget(owner, FrameFlags(FrameKind::ToolWindow)), ProgressBar1(new QProgressBar(this))
{
  setObjectName(QStringLiteral("Done"));
  setWindowTitle(QStringLiteral("Calculate"));
  setFixedSize(kClientWidth, kClientHeight);
  move(269, 278);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(0, 0, kClientWidth, kClientHeight);
  ProgressBar1->setRange(0, kDesignedMax);
  ProgressBar1->setValue(0);
}

// The loops run in the handler that started them: the window is painted here and
// now (repaint), never by processing the event queue.
void TDone::Show()
{
  show();
  raise();
  repaint();
}

void TDone::Hide() { hide(); }

void TDone::SetMax(int max)
{
  ProgressBar1->setMaximum(max);
  ProgressBar1->repaint();
}

void TDone::SetPosition(int position)
{
  ProgressBar1->setValue(position);
  ProgressBar1->repaint();
}
