#pragma once
// The start-up: the services, the properties-window factory and the long-lived
// windows in their order; and their end.

#include "platform/Properties.h"
#include "ui/QtServices.h"
#include "ui/SceneDialogs.h"

#include <memory>

class TAusgabe;
class TDone;
class TDuzEdo;
class TZeichnenOpt;

// Services left null are the Qt ones; tests pass fakes for the blocking boxes and dialogs.
struct ServiceReplacements {
  IMessages* Messages = nullptr;
  IPictureDialogs* Dialogs = nullptr;
  IClipboard* Clipboard = nullptr;
  ISceneDialogs* SceneDialogs = nullptr;
};

class TProgram {
public:
  explicit TProgram(const ServiceReplacements& replace = {});
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  TDuzEdo& DuzEdo() const { return *duzEdo_; }
  TDone& Done() const { return *done_; }
  TAusgabe& StartAusgabe() const { return *ausgabe_; }

  // The order in which the windows were created, by instance name.
  const QStringList& CreationOrder() const { return order_; }

private:
  void Created(const QString& name) { order_ << name; }
  void Properties(const FormSpec& spec);

  // Every message and error box is followed by a full redraw of the side view.
  class RedrawingMessages : public IMessages {
  public:
    explicit RedrawingMessages(TProgram& program) : program_(program) {}
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    bool Confirm(const QString& text) override;
    IMessages* Inner = nullptr;

  private:
    TProgram& program_;
  };

  TQtMessages messages_;
  RedrawingMessages redrawing_{*this};
  TQtPictureDialogs dialogs_;
  TQtClipboard clipboard_;
  std::unique_ptr<TDuzEdo> duzEdo_;
  std::unique_ptr<TDone> done_;
  std::unique_ptr<TAusgabe> ausgabe_;
  QStringList order_;
};

// The user's decimal separator, taken from the locale at start-up.
void UseLocaleDecimalSeparator();
