#pragma once
// The desktop's message boxes, picture dialogs and clipboard.

#include "platform/Services.h"

#include <QString>

class QWidget;

class TQtMessages : public IMessages {
public:
  void ShowMessage(const QString& text) override;
  void ShowError(const QString& text) override;
  bool Confirm(const QString& text) override;
};

// The open dialog uses the filter of the window that runs it (see OpenFilterScope);
// the save dialog the output window's.
class TQtPictureDialogs : public IPictureDialogs {
public:
  bool OpenPicture(QString& fileName) override;
  bool SavePicture(QString& fileName) override;
};

class TQtClipboard : public IClipboard {
public:
  bool HasBitmap() override;
  void GetBitmap(TBitmap& bitmap) override;
  void SetBitmap(const TBitmap& bitmap) override;
};

// A filter as the forms write it, "description|patterns|description|patterns" with
// patterns separated by ';', in Qt's form "description (patterns);;...". A pattern list
// written in the description's parentheses is replaced by the real one.
QString QtFileFilter(const QString& formFilter);

// The open-picture dialog's filter while a window runs it; the main window's otherwise.
class OpenFilterScope {
public:
  explicit OpenFilterScope(const QString& formFilter);
  ~OpenFilterScope();
  OpenFilterScope(const OpenFilterScope&) = delete;
  OpenFilterScope& operator=(const OpenFilterScope&) = delete;

private:
  QString previous_;
};
void SetDefaultOpenFilter(const QString& formFilter);
void SetSaveFilter(const QString& formFilter);
