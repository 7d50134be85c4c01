#pragma once
// What goes on the printed sheet besides the print: where the mirror stands,
// the scene origin, where to look from, and the caption. Marks are kept in
// "content" millimetres: x right and y down from the print's top-left corner,
// the frame the print itself is drawn in at true size.

#include "objects/Shape.h"
#include "painters/PrintGrid.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

class tAnamorph;

// Which marks are drawn; each can be switched off.
struct MarkSwitches {
  bool Footprint = true;  // where the mirror stands, its outline from above
  bool Origin = true;     // a cross at the scene origin
  bool Eye = true;        // the arrow towards the eye
  bool ScaleBars = true;  // 5 cm and 2 in
  bool Caption = true;    // scene file, picture, painter, DPI
  bool Any() const { return Footprint || Origin || Eye || ScaleBars || Caption; }
  static MarkSwitches None() { return {false, false, false, false, false}; }
};

// What the caption names.
struct SheetInfo {
  QString SceneFile;
  QString Picture;
  QString Painter;
};

struct PrintSheet {
  QImage Print;        // the print bitmap, drawn 1:1 at its own resolution
  double PxPerMm = 1;  // print pixels per millimetre
  QSizeF PrintMm() const { return QSizeF(Print.width() / PxPerMm, Print.height() / PxPerMm); }

  QPainterPath Footprint;           // where the mirror meets the paper
  QPainterPath Outline;             // the mirror seen from above (dashed)
  std::optional<QPointF> Touch;     // where a round body touches the paper
  std::optional<QPointF> Origin;    // the scene origin on the paper
  std::optional<QPointF> MirrorAt;  // the mirror's centre on the paper
  double MirrorReachMm = 0;         // the mirror's extent around MirrorAt, for the arrow's start
  // The eye, as seen on the paper: the direction from the mirror's centre
  // (content mm, unit length; null when straight above) and the distances in cm.
  bool HasEye = false;
  QPointF EyeDirection;
  double EyeDistanceCm = 0;
  double EyeHeightCm = 0;

  MirrorShape Shape = MirrorShape::None;
  double MirrorSizes[3] = {0, 0, 0};  // cm: radius (and height), or the three semi-axes
  QStringList Notes;                  // what could not be marked, and why
  QString Caption;
  // Paper wrapped round a cylinder: the seam lines (the cylinder's -x side, one
  // circumference apart) and the print's lower edge, whose height the notes give.
  QPainterPath Seams;
  QPainterPath LowerEdge;

  // The print and the switched-on marks, in content mm.
  QRectF Bounds(const MarkSwitches& marks) const;
  // "eye: 9.0 cm from the mirror's centre (+), 7.0 cm above the paper", for a print scaled by scale.
  QString EyeText(double scale = 1) const;
  // "use a cylinder of radius 1.07 cm" for a print scaled by scale; empty without a body.
  QString MirrorAdvice(double scale) const;
};

// The arrow's length and the gap between the mirror and its start, in mm.
constexpr double EyeArrowMm = 20;
constexpr double EyeArrowGapMm = 3;
// The eye label's white ground: this much wider and higher than its text.
constexpr double EyeLabelPadMm = 1.2;

// Where the eye's arrow and label go, in content mm, for a print scaled by scale
// whose label measures labelMm on the page. The arrow runs along the line from the
// mirror's centre towards the eye's foot, from beyond the mirror to where the label
// clears the print, so that no label covers the print.
struct EyeMarkPlace {
  bool Arrow = false;  // false when the eye is straight above the mirror's centre
  QPointF From;
  QPointF To;
  QPointF LabelAt;  // the label's anchor, as Align says
  Qt::Alignment Align;
  QRectF LabelBox;
};
EyeMarkPlace PlaceEyeMark(const PrintSheet& sheet, double scale, QSizeF labelMm);

// The sheet of a print painted at placement from anamorph's mapping. anamorph
// may be null (the marks that need the scene are then left out, with a note);
// it is only read.
PrintSheet MakePrintSheet(const QImage& print, const PrintPlacement& placement, tAnamorph* anamorph,
                          const SheetInfo& info);

// The painter's name as the command line takes it: "plasma", "rect", "point" or "fine".
QString PainterNameOf(const tPainter& painter);
