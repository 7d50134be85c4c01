// The main window's commands that design the print to the page: the quick set-up
// from a mirror one owns, and fitting the picture to the page.

#include "anamorphosis/Anamorphosis.h"
#include "app/FitToPage.h"
#include "platform/Services.h"
#include "ui/ErrorGuard.h"
#include "ui/MainWindow.h"
#include "ui/OwnedWindow.h"
#include "ui/PageSetupDialog.h"
#include "ui/QuickSetupDialog.h"
#include "ui/ViewNavigation.h"

TQuickSetup* TDuzEdo::QuickSetup() const { return quickSetup_.data(); }

void TDuzEdo::NewFromMirror1Click()
{
  if (!view_)
    return;
  ReplaceOwned(quickSetup_, this, view_.get());
  // The new scene is one undo step, framed in the view.
  ConnectGuarded(quickSetup_.data(), &TQuickSetup::SceneMade, this, [this] {
    ZoomToFit(*view_);
    AfterChange(QStringLiteral("New from mirror"));
  });
  quickSetup_->show();
}

void TDuzEdo::FitPage1Click()
{
  tAnamorph* anamorph = view_ ? AnamorphOf(*view_) : nullptr;
  if (!anamorph)
    return;
  tAnamorph& a = *anamorph;
  const PageFitResult fit = FitToPage(a, LoadPageSetup(), DefaultFitResolution(),
                                      SheetInfo{sceneFile_, a.PictureFile, QStringLiteral("plasma")});
  GetServices().Messages->ShowMessage(fit.Message);
}
