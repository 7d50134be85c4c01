/*
 * Forwards each progress call to the inner reporter when there is one, mirrors it on the
 * status-line bar, and shows the wait cursor between Show and Hide.
 */
#include "ui/StatusProgress.h"

#include <QApplication>
#include <QProgressBar>

void StatusProgress::Show()
{
  if (inner_)
    inner_->Show();
  bar_.setValue(0);
  bar_.show();
  // repaint draws at once, because a long loop on this thread gives the event loop no chance to
  // paint.
  bar_.repaint();
  Busy(true);
}

void StatusProgress::Hide()
{
  if (inner_)
    inner_->Hide();
  bar_.hide();
  Busy(false);
}

void StatusProgress::SetMax(int max)
{
  if (inner_)
    inner_->SetMax(max);
  bar_.setMaximum(max);
  bar_.repaint();
}

void StatusProgress::SetPosition(int position)
{
  if (inner_)
    inner_->SetPosition(position);
  bar_.setValue(position);
  bar_.repaint();
}

void StatusProgress::SetTask(const QString& task)
{
  if (inner_)
    inner_->SetTask(task);
}

// busy_ keeps override-cursor pushes and pops paired: a repeated Show or Hide, or the destructor
// after Hide, changes nothing.
void StatusProgress::Busy(bool busy)
{
  if (busy == busy_)
    return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}
