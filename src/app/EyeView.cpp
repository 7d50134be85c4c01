#include "app/EyeView.h"

#include "platform/Parallel.h"
#include "platform/Services.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

inline QRgb ToRgb(TColor c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }

// Where the eye's samples of each picture pixel lie, and where the print lies on the paper.
struct EyeSampling {
  EyeSampling(const tAnamorph& a, const TBitmap& reference, const PrintPlacement& placement, int samples,
              bool referenceGiven)
    : Samples(samples >= 2 ? 2 : 1), W(a.Picture->Width()), H(a.Picture->Height()), RW(reference.Width()),
      RH(reference.Height()), ReferenceGiven(referenceGiven), Grid(placement)
  {}
  int Samples;          // per direction: 1 or 2
  int W, H;             // the picture on the mapping's grid
  int RW, RH;           // the picture the view is compared with
  bool ReferenceGiven;  // RW x RH differs from the grid's W x H
  tPrintGrid Grid;
};

// What the eye sees of one picture pixel: the sum of its samples' print colours, or why it sees none.
struct PixelSeen {
  double Sum[3] = {0, 0, 0};
  bool MissedMirror = false, MissedPaper = false, Outside = false;
  bool Any() const { return MissedMirror || MissedPaper || Outside; }
};

// Traces the samples of picture pixel column i, row y (counted from the bottom) back to the print.
PixelSeen SeePixel(tAnaTracer& tracer, const EyeSampling& s, const tPrintReader& image, int i, int y)
{
  PixelSeen seen;
  for (int sx = 0; sx < s.Samples; ++sx)
    for (int sy = 0; sy < s.Samples; ++sy) {
      Ext cx = i + (s.Samples == 1 ? 0.5L : 0.25L + 0.5L * sx);
      Ext cy = y + (s.Samples == 1 ? 0.5L : 0.25L + 0.5L * sy);
      if (s.ReferenceGiven) {  // reference pixels to grid cells
        cx = cx * s.W / s.RW;
        cy = cy * s.H / s.RH;
      }
      const Scalar p = tracer.PictureP(cx, s.W);
      const Scalar q = tracer.PictureQ(cy, s.H);
      Scalar u, v;
      switch (tracer.TracePoint(p, q, u, v)) {
      case tAnamorph::TraceResult::Straight:
      case tAnamorph::TraceResult::MissedMirror:
      case tAnamorph::TraceResult::LostInMirror: seen.MissedMirror = true; continue;
      case tAnamorph::TraceResult::MissedPaper: seen.MissedPaper = true; continue;
      case tAnamorph::TraceResult::Hit: break;
      }
      double rgb[3];
      if (!image.Read(s.Grid.Pixels, double(s.Grid.PrintX(u)), double(s.Grid.PrintY(v)), rgb)) {
        seen.Outside = true;
        continue;
      }
      for (int k = 0; k < 3; ++k)
        seen.Sum[k] += rgb[k];
    }
  return seen;
}

// The counts of one column of the picture, added up in column order afterwards.
struct ColumnCounts {
  int missedMirror = 0, missedPaper = 0, outside = 0, covered = 0, tolerated = 0;
  long long squaredError = 0;  // a sum of whole numbers: exact in any order
};

// Compares what the eye sees with the original pixel: the view's and the difference's pixel, and the counts.
void JudgePixel(const PixelSeen& seen, int samples, QRgb originalRgb, ColumnCounts& counts, QRgb& viewPixel,
                QRgb& differencePixel)
{
  if (seen.Any()) {
    counts.missedMirror += seen.MissedMirror;
    counts.missedPaper += !seen.MissedMirror && seen.MissedPaper;
    counts.outside += !seen.MissedMirror && !seen.MissedPaper && seen.Outside;
    viewPixel = differencePixel = ToRgb(EyeViewNoPrint);
    return;
  }
  const int n = samples * samples;
  const int shown[3] = {int(std::lround(seen.Sum[0] / n)), int(std::lround(seen.Sum[1] / n)),
                        int(std::lround(seen.Sum[2] / n))};
  const int orig[3] = {qRed(originalRgb), qGreen(originalRgb), qBlue(originalRgb)};
  int diff[3], worst = 0;
  for (int k = 0; k < 3; ++k) {
    diff[k] = std::abs(shown[k] - orig[k]);
    worst = std::max(worst, diff[k]);
    counts.squaredError += (long long)diff[k] * diff[k];
  }
  ++counts.covered;
  counts.tolerated += worst <= EyeViewTolerance;
  viewPixel = ToRgb(RGBColor(shown[0], shown[1], shown[2]));
  differencePixel = ToRgb(RGBColor(std::min(255, 4 * diff[0]), std::min(255, 4 * diff[1]), std::min(255, 4 * diff[2])));
}

// The columns' counts in column order, and the figures drawn from them.
void AddUpColumns(const std::vector<ColumnCounts>& columns, EyeViewResult& r)
{
  long long squaredError = 0;
  int tolerated = 0;
  for (const ColumnCounts& c : columns) {
    r.MissedMirror += c.missedMirror;
    r.MissedPaper += c.missedPaper;
    r.OutsidePrint += c.outside;
    r.Covered += c.covered;
    tolerated += c.tolerated;
    squaredError += c.squaredError;
  }
  if (r.Pixels > 0) {
    r.Coverage = double(r.Covered) / r.Pixels;
    r.WithinTolerance = double(tolerated) / r.Pixels;
  }
  if (r.Covered > 0 && squaredError > 0)
    r.Psnr = 10.0 * std::log10(255.0 * 255.0 / (double(squaredError) / (3.0 * r.Covered)));
  else if (r.Covered == 0)
    r.Psnr = 0;
}

}  // namespace

EyeViewResult SimulateEyeView(tAnamorph& a, const TBitmap& print, const PrintPlacement& placement, int samples,
                              const TBitmap* Reference)
{
  const TBitmap& reference = Reference ? *Reference : *a.Picture;
  const EyeSampling sampling(a, reference, placement, samples, Reference != nullptr);
  const int RW = sampling.RW, RH = sampling.RH;
  EyeViewResult r;
  r.View.SetSize(RW, RH);
  r.Difference.SetSize(RW, RH);
  r.Pixels = RW * RH;
  const tPrintReader image(print.Image());

  // Each column of the picture is traced by one worker with its own bodies; the
  // counts are kept per column.
  std::vector<ColumnCounts> columns(std::size_t(std::max(RW, 0)));
  // The reference picture may differ from the picture on the mapping grid (a full-resolution one).
  const QImage pictureImage = reference.Image().convertToFormat(QImage::Format_RGB32);
  QImage& viewImage = *r.View.Canvas().Image();
  QImage& differenceImage = *r.Difference.Canvas().Image();
  // The pixels are taken here, once: the workers only write their own columns.
  QRgb* viewBits = RW > 0 && RH > 0 ? reinterpret_cast<QRgb*>(viewImage.bits()) : nullptr;
  QRgb* differenceBits = RW > 0 && RH > 0 ? reinterpret_cast<QRgb*>(differenceImage.bits()) : nullptr;
  const qsizetype viewStride = viewImage.bytesPerLine() / qsizetype(sizeof(QRgb));
  const qsizetype differenceStride = differenceImage.bytesPerLine() / qsizetype(sizeof(QRgb));
  const uchar* pictureBits = pictureImage.constBits();
  const qsizetype pictureStride = pictureImage.bytesPerLine();

  a.FitPixelSize();
  ProgressScope scope(RW);
  tWorkerTracers tracers(a, ParallelThreads(RW));
  ParallelProgress progress(scope);
  ParallelFor(
    RW,
    [&](int i, int worker) {
      tAnaTracer& tracer = tracers[worker];
      for (int j = 0; j < RH; ++j) {
        // Picture pixel (i, j) fills the cell between corner points (i, H-1-j) and (i+1, H-j).
        const PixelSeen seen = SeePixel(tracer, sampling, image, i, RH - 1 - j);
        JudgePixel(seen, sampling.Samples, reinterpret_cast<const QRgb*>(pictureBits + j * pictureStride)[i],
                   columns[std::size_t(i)], viewBits[j * viewStride + i], differenceBits[j * differenceStride + i]);
      }
      progress.Step();
    },
    &progress, tracers.Count());

  AddUpColumns(columns, r);
  return r;
}

QString EyeViewFigures(const EyeViewResult& r)
{
  const QString psnr = std::isinf(r.Psnr) ? QStringLiteral("inf") : QString::number(r.Psnr, 'f', 1);
  QStringList lines;
  lines << QStringLiteral("Covered %1 % of the picture").arg(100.0 * r.Coverage, 0, 'f', 1)
        << QStringLiteral("PSNR %1 dB").arg(psnr)
        << QStringLiteral("Within tolerance %1 %").arg(100.0 * r.WithinTolerance, 0, 'f', 1)
        << QStringLiteral("Missed the mirror: %1 pixels").arg(r.MissedMirror)
        << QStringLiteral("Missed the paper: %1 pixels").arg(r.MissedPaper)
        << QStringLiteral("Beside the print: %1 pixels").arg(r.OutsidePrint);
  return lines.join(QLatin1Char('\n'));
}
