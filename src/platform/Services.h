#pragma once
// What the logic asks of the desktop without owning it: message boxes, picture
// dialogs, the clipboard and the progress window. The desktop program installs
// Qt implementations; tests install fakes; the defaults do nothing visible.

#include "platform/Bitmap.h"

#include <QString>

#include <atomic>

class IMessages {
public:
  virtual ~IMessages() = default;
  // A plain message box with an OK button.
  virtual void ShowMessage(const QString& text) = 0;
  // The standard error box for an error that stopped a user action.
  virtual void ShowError(const QString& text) = 0;
  // A question with Yes and No; true for Yes. Without a desktop the answer is yes.
  virtual bool Confirm(const QString& text)
  {
    (void)text;
    return true;
  }
};

class IPictureDialogs {
public:
  virtual ~IPictureDialogs() = default;
  // The open-picture dialog; false when the user cancels.
  virtual bool OpenPicture(QString& fileName) = 0;
  // The save-picture dialog; false when the user cancels.
  virtual bool SavePicture(QString& fileName) = 0;
};

class IClipboard {
public:
  virtual ~IClipboard() = default;
  virtual bool HasBitmap() = 0;
  // Copies the clipboard's bitmap into bitmap; leaves it as it was when there is none.
  virtual void GetBitmap(TBitmap& bitmap) = 0;
  virtual void SetBitmap(const TBitmap& bitmap) = 0;
};

// The progress window: shown, advanced and hidden by long loops. Updating it
// must not process other events.
class IProgress {
public:
  virtual ~IProgress() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetMax(int max) = 0;
  virtual void SetPosition(int position) = 0;
  // What the loops to come are doing, in words; empty for the window's own default.
  virtual void SetTask(const QString& task) { (void)task; }
};

struct Services {
  IMessages* Messages;
  IPictureDialogs* Dialogs;
  IClipboard* Clipboard;
  IProgress* Progress;
};

// The installed services; never null (silent defaults until something is installed).
Services& GetServices();
void InstallServices(const Services& services);
void ResetServices();

// Hides the progress window when a loop ends, also when it stops with an error.
class ProgressScope {
public:
  explicit ProgressScope(int max)
  {
    running_.fetch_add(1);
    try {
      GetServices().Progress->Show();
      GetServices().Progress->SetMax(max);
    } catch (...) {
      Leave();
      throw;
    }
  }
  ~ProgressScope() { Leave(); }
  void Position(int position) { GetServices().Progress->SetPosition(position); }
  // True while a loop runs: the progress window lets the screen repaint meanwhile, and
  // whatever would change the scene under the loop waits until it ends.
  static bool Running() { return running_.load() > 0; }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

private:
  void Leave()
  {
    GetServices().Progress->Hide();
    running_.fetch_sub(1);
  }
  static inline std::atomic<int> running_{0};
};

// Names what the loops run meanwhile are doing, in the progress window; the
// window's own default again afterwards.
class ProgressTask {
public:
  explicit ProgressTask(const QString& task) { GetServices().Progress->SetTask(task); }
  ~ProgressTask() { GetServices().Progress->SetTask(QString()); }
  ProgressTask(const ProgressTask&) = delete;
  ProgressTask& operator=(const ProgressTask&) = delete;
};
