/*
 * Qt versions of the message, picture-dialog and clipboard services, plus the conversion of
 * form-style file filters. Each box is modal, opens over the active window and takes the
 * application's display name as its title. The file dialogs read their filters from two file-level
 * strings, set by SetDefaultOpenFilter, SetSaveFilter and OpenFilterScope, and convert them with
 * QtFileFilter on every call.
 */
#include "ui/QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>

namespace {

QString g_openFilter;
QString g_saveFilter;

QString Title() { return QGuiApplication::applicationDisplayName(); }

}  // namespace

void TQtMessages::ShowMessage(const QString& text)
{
  QMessageBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

void TQtMessages::ShowError(const QString& text)
{
  QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

bool TQtMessages::Confirm(const QString& text)
{
  QMessageBox box(QMessageBox::Question, Title(), text, QMessageBox::Yes | QMessageBox::No,
                  QApplication::activeWindow());
  // No is the default button, so pressing Enter declines.
  box.setDefaultButton(QMessageBox::No);
  // Any result other than Yes counts as false.
  return box.exec() == QMessageBox::Yes;
}

namespace {
// A file dialog's answer: a name taken, or false (and fileName kept) when cancelled.
bool TakeName(const QString& chosen, QString& fileName)
{
  // The Qt file dialogs return an empty string when cancelled.
  if (chosen.isEmpty())
    return false;
  fileName = chosen;
  return true;
}
}  // namespace

bool TQtPictureDialogs::OpenPicture(QString& fileName)
{
  // The filter is converted on each call, so a scope set just before the dialog takes effect.
  return TakeName(QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(),
                                               QtFileFilter(g_openFilter)),
                  fileName);
}

bool TQtPictureDialogs::SavePicture(QString& fileName)
{
  return TakeName(QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), QString(),
                                               QtFileFilter(g_saveFilter)),
                  fileName);
}

bool TQtClipboard::HasBitmap()
{
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // mimeData can be null, and then there is no image.
  return data && data->hasImage();
}

void TQtClipboard::GetBitmap(TBitmap& bitmap)
{
  const QImage image = QGuiApplication::clipboard()->image();
  // A null image leaves the bitmap as it was.
  if (!image.isNull())
    bitmap.Assign(image);
}

void TQtClipboard::SetBitmap(const TBitmap& bitmap) { QGuiApplication::clipboard()->setImage(bitmap.Image()); }

QString QtFileFilter(const QString& formFilter)
{
  // Matches a parenthesised group at the end of the description, with any trailing blanks.
  static const QRegularExpression trailingPatterns(QStringLiteral("\\([^()]*\\)\\s*$"));
  const QStringList parts = formFilter.split(QLatin1Char('|'));
  QStringList filters;
  // Takes the parts in pairs, and a last description without patterns is dropped. "Bitmaps
  // (*.bmp)|*.bmp;*.dib|All|*.*" gives "Bitmaps (*.bmp *.dib);;All (*.*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    description.remove(trailingPatterns);
    // An empty description gives just "(patterns)" with no space.
    if (!description.isEmpty() && !description.back().isSpace())
      description += QLatin1Char(' ');
    const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    filters << description + QLatin1Char('(') + patterns + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

// The old filter is saved and restored in the destructor, so nested scopes unwind in order.
OpenFilterScope::OpenFilterScope(const QString& formFilter) : previous_(g_openFilter) { g_openFilter = formFilter; }
OpenFilterScope::~OpenFilterScope() { g_openFilter = previous_; }

void SetDefaultOpenFilter(const QString& formFilter) { g_openFilter = formFilter; }
void SetSaveFilter(const QString& formFilter) { g_saveFilter = formFilter; }
