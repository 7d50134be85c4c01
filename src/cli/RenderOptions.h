#pragma once
// catoptric-render's command line: what it asks for, read and checked before any
// scene is opened.

#include "app/QuickSetup.h"
#include "geometry/VecMath.h"
#include "painters/PrintGrid.h"
#include "sheet/PageLayout.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

constexpr int kExitFailure = 1;   // the work itself failed (calculation, painting, writing)
constexpr int kExitBadInput = 2;  // bad arguments or a scene file that cannot be used

struct RenderOptions {
  QString Scene;
  // Each file is there when its option was given.
  std::optional<QString> Output, Pdf, Mapping, EyeView, View3D;
  bool Marks = false;      // into the bitmap print of Output
  bool ManyPages = false;  // a PDF may take more than ManyPagesLimit pages
  PageSetup Pages;
  int PainterIndex = 0;
  PicturePixels Pixels = PicturePixels::Sharp;  // how the fine painter reads the picture
  QString DpiText;                              // as typed, for messages
  Scalar Resolution;                            // pixels per paper unit, from the checked DPI
  std::optional<tVector> From, LookAt;
  int ViewWidth = 0, ViewHeight = 0;
  // The picture's scale (percent) and shift (picture sizes), when given.
  std::optional<Ext> PictureScale;
  std::optional<QPointF> PictureShift;
  bool FitPage = false;  // the largest scale that fits one page
  // The quick set-up instead of a scene file, and where its scene is saved.
  std::optional<QuickMirror> Quick;
  std::optional<QString> SaveScene;
  // The files to write, by the option that names them.
  QList<QPair<QString, QString>> Outputs;
};

// Prints "catoptric-render: message" on stderr and gives back code.
int Fail(int code, const QString& message);

// Reads and checks the arguments (the program name first) into options and sets the
// thread count. Returns the exit code to end with at once (0 after --help or
// --version, having printed them; kExitBadInput after printing why), or nothing to
// go on rendering.
std::optional<int> ParseRenderOptions(const QStringList& arguments, RenderOptions& options);
