/*
 * Builds and takes down the program's services and long-lived windows. The constructor installs
 * the message, dialog and clipboard services, using fakes from ServiceReplacements where they are
 * given. Messages are wrapped so that each box is followed by a redraw request to the TDuzEdo
 * window. It then installs the properties-window factory and creates the windows and properties
 * windows in a fixed order, recording each name with Created. The destructor releases them in its
 * own order.
 */
#include "ui/Program.h"

#include "objects/Camera.h"
#include "objects/Cone.h"
#include "objects/Cylinder.h"
#include "objects/Ellipsoid.h"
#include "objects/Plane.h"
#include "objects/Sphere.h"
#include "platform/Text.h"
#include "ui/DrawingOptions.h"
#include "ui/MainWindow.h"
#include "ui/OutputWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/PropertiesForm.h"

#include <QLocale>

TProgram::TProgram(const ServiceReplacements& replace)
{
  // Inner gets the real boxes, while redrawing_ is the one installed, so every box passes through
  // the redraw wrapper.
  redrawing_.Inner = replace.Messages ? replace.Messages : &messages_;
  // Progress stays null here because done_ does not exist yet.
  InstallServices({&redrawing_, replace.Dialogs ? replace.Dialogs : &dialogs_,
                   replace.Clipboard ? replace.Clipboard : &clipboard_, nullptr});
  InstallSceneDialogs(replace.SceneDialogs);
  SetDefaultOpenFilter(MainOpenPicFilter);
  SetSaveFilter(AusgabeSavePicFilter);
  // ApplyProperties draws on the main window's canvas: after every OK the change is an
  // undo step and the whole scene is drawn afresh.
  SetPropertiesWindowFactory(QtPropertiesWindowFactory([this] {
    // duzEdo_ is null before it is made below and after the destructor resets it, so an OK in
    // either span skips the undo step.
    if (duzEdo_)
      duzEdo_->AfterChange(QStringLiteral("Change properties"));
  }));

  duzEdo_ = std::make_unique<TDuzEdo>();
  Created(duzEdo_->objectName());
  Properties(KugelOptForm());
  Properties(EbenenOptForm());
  done_ = std::make_unique<TDone>();
  // Reinstalls the same three services, now with the progress object that duzEdo_ builds around
  // done_.
  InstallServices(
    {GetServices().Messages, GetServices().Dialogs, GetServices().Clipboard, duzEdo_->Progress(done_.get())});
  Created(done_->objectName());
  ausgabe_ = std::make_unique<TAusgabe>();
  Created(ausgabe_->objectName());
  Properties(KegelOptForm());
  Created(duzEdo_->NewZeichnenOpt()->objectName());
  Properties(ZylOptForm());
  Properties(KameraOptForm());
  Properties(EllipsOptForm());
}

void TProgram::Properties(const FormSpec& spec)
{
  PropertiesWindow(spec);
  // The recorded name is the class name without its first letter, so "TKugelOpt" gives "KugelOpt".
  Created(spec.ClassName.mid(1));
}

TProgram::~TProgram()
{
  // The scene goes first: its objects unbind the properties windows as they go.
  duzEdo_.reset();
  // The factory-made windows go once the scene that used them is gone; the services are reset
  // next.
  ResetPropertiesWindows();
  ResetServices();
  InstallSceneDialogs(nullptr);
  ausgabe_.reset();
  done_.reset();
}

void TProgram::RedrawingMessages::ShowMessage(const QString& text)
{
  Inner->ShowMessage(text);
  if (program_.duzEdo_)
    program_.duzEdo_->RedrawLater();
}

void TProgram::RedrawingMessages::ShowError(const QString& text)
{
  Inner->ShowError(text);
  if (program_.duzEdo_)
    program_.duzEdo_->RedrawLater();
}

bool TProgram::RedrawingMessages::Confirm(const QString& text)
{
  const bool yes = Inner->Confirm(text);
  if (program_.duzEdo_)
    program_.duzEdo_->RedrawLater();
  return yes;
}

void UseLocaleDecimalSeparator()
{
  // Checks for empty because front() needs at least one character.
  const QString point = QLocale().decimalPoint();
  if (!point.isEmpty())
    SetDecimalSeparator(point.front());
}
