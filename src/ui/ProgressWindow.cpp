#include "ui/ProgressWindow.h"

#include "ui/Forms.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QWindow>

namespace {
constexpr int kDesignedMax = 100;
// The designed bar, 290 x 18, under a line that says what is being done.
constexpr int kMargin = 8;
constexpr int kBarWidth = 290;
constexpr int kBarHeight = 18;
constexpr int kLineHeight = 18;
constexpr int kClientWidth = kBarWidth + 2 * kMargin;
constexpr int kClientHeight = kMargin + kLineHeight + 4 + kBarHeight + kMargin;
const QString kDefaultTask = QStringLiteral("Calculating ...");
// How often a running loop lets the screen repaint, and how long showing the window
// waits for it to come on the screen.
constexpr int kAliveMs = 40;
constexpr int kExposeWaitMs = 500;
constexpr QEventLoop::ProcessEventsFlags kNoInput = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
}  // namespace

TDone::TDone(QWidget* owner)
  : QWidget(owner, FrameFlags(FrameKind::ToolWindow)), Doing(new QLabel(kDefaultTask, this)),
    ProgressBar1(new QProgressBar(this))
{
  setObjectName(QStringLiteral("Done"));
  setWindowTitle(QStringLiteral("Calculate"));
  setFixedSize(kClientWidth, kClientHeight);
  move(269, 278);
  // Input to the other windows waits while a loop runs: nothing may change what it reads.
  setWindowModality(Qt::ApplicationModal);
  Doing->setObjectName(QStringLiteral("Doing"));
  Doing->setGeometry(kMargin, kMargin, kBarWidth, kLineHeight);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(kMargin, kMargin + kLineHeight + 4, kBarWidth, kBarHeight);
  ProgressBar1->setRange(0, kDesignedMax);
  ProgressBar1->setValue(0);
  ProgressBar1->setFormat(QStringLiteral("%p %"));
  SetTask(QString());
}

// The loops run in the handler that started them. Shown, the window waits (briefly)
// until the window system has put it on the screen, so that it is never an empty frame.
void TDone::Show()
{
  show();
  raise();
  QElapsedTimer waited;
  waited.start();
  QCoreApplication::processEvents(kNoInput);
  while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs) {
    QThread::msleep(2);
    QCoreApplication::processEvents(kNoInput);
  }
  repaint();
  sinceAlive_.start();
}

void TDone::Hide() { hide(); }

void TDone::SetMax(int max)
{
  ProgressBar1->setMaximum(max);
  ProgressBar1->repaint();
  KeepScreenAlive();
}

void TDone::SetPosition(int position)
{
  ProgressBar1->setValue(position);
  ProgressBar1->repaint();
  KeepScreenAlive();
}

void TDone::SetTask(const QString& task)
{
  const QString text = task.isEmpty() ? kDefaultTask : task;
  Doing->setText(Doing->fontMetrics().elidedText(text, Qt::ElideRight, Doing->width()));
  Doing->setToolTip(text);
  if (isVisible())
    Doing->repaint();
}

QString TDone::Task() const { return Doing->toolTip(); }

// There is no close box; a close asked for otherwise waits for the loop's end.
void TDone::closeEvent(QCloseEvent* event) { event->ignore(); }

void TDone::KeepScreenAlive()
{
  if (!isVisible() || (sinceAlive_.isValid() && sinceAlive_.elapsed() < kAliveMs))
    return;
  sinceAlive_.start();
  QCoreApplication::processEvents(kNoInput);
}
