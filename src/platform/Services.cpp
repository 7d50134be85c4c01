/*
 * Holds the process-wide Services, which start with do-nothing implementations: messages are
 * dropped, dialogs report cancel and the clipboard is empty.
 */
#include "platform/Services.h"

namespace {

class SilentMessages : public IMessages {
public:
  void ShowMessage(const QString&) override {}
  void ShowError(const QString&) override {}
};

class NoDialogs : public IPictureDialogs {
public:
  bool OpenPicture(QString&) override { return false; }
  bool SavePicture(QString&) override { return false; }
};

class EmptyClipboard : public IClipboard {
public:
  bool HasBitmap() override { return false; }
  void GetBitmap(TBitmap&) override {}
  void SetBitmap(const TBitmap&) override {}
};

SilentMessages g_messages;
NoDialogs g_dialogs;
EmptyClipboard g_clipboard;
NoProgress g_progress;

Services Defaults() { return Services{&g_messages, &g_dialogs, &g_clipboard, &g_progress}; }
Services g_services = Defaults();

}  // namespace

Services& GetServices() { return g_services; }

// Each null pointer in services is replaced by its default, so only the given services change and
// no field set here is null.
void InstallServices(const Services& services)
{
  const Services d = Defaults();
  g_services.Messages = services.Messages ? services.Messages : d.Messages;
  g_services.Dialogs = services.Dialogs ? services.Dialogs : d.Dialogs;
  g_services.Clipboard = services.Clipboard ? services.Clipboard : d.Clipboard;
  g_services.Progress = services.Progress ? services.Progress : d.Progress;
}

// Every service back to its default.
void ResetServices() { g_services = Defaults(); }
