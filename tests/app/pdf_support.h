#pragma once
// Reading PDFs back with Poppler's command-line tools (poppler-utils): page
// boxes, text, and pages rendered to pixels.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pdf {

inline QString Run(const QString& program, const QStringList& args)
{
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString()
                  << " failed: " << p.readAllStandardError().toStdString()
                  << " (is poppler-utils installed? scripts/deps.sh)";
    return QString();
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Each page's MediaBox size in mm.
inline std::vector<QSizeF> PageSizesMm(const QString& file)
{
  std::vector<QSizeF> sizes;
  const QString info =
    Run(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), QStringLiteral("-f"), QStringLiteral("1"),
                                    QStringLiteral("-l"), QStringLiteral("999"), file});
  static const QRegularExpression box(
    QStringLiteral("MediaBox:\\s+([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)"));
  for (auto it = box.globalMatch(info); it.hasNext();) {
    const auto m = it.next();
    sizes.emplace_back((m.captured(3).toDouble() - m.captured(1).toDouble()) * 25.4 / 72,
                       (m.captured(4).toDouble() - m.captured(2).toDouble()) * 25.4 / 72);
  }
  return sizes;
}

inline int PageCount(const QString& file)
{
  static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
  return pages.match(Run(QStringLiteral("pdfinfo"), {file})).captured(1).toInt();
}

inline QString Text(const QString& file, int page)
{
  return Run(QStringLiteral("pdftotext"),
             {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
              QStringLiteral("-layout"), file, QStringLiteral("-")});
}

// Page (from 1) rendered at dpi by Cairo, which draws an image met at 1:1 pixel for pixel.
// Only the part crop (pixels at dpi) when given.
inline QImage Render(const QString& file, int page, double dpi, const QRect& crop = QRect())
{
  QTemporaryDir dir;
  const QString base = dir.filePath(QStringLiteral("page"));
  QStringList args{QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),  QStringLiteral("-f"),
                   QString::number(page),  QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile")};
  if (!crop.isNull())
    args << QStringLiteral("-x") << QString::number(crop.x()) << QStringLiteral("-y") << QString::number(crop.y())
         << QStringLiteral("-W") << QString::number(crop.width()) << QStringLiteral("-H")
         << QString::number(crop.height());
  Run(QStringLiteral("pdftocairo"), args << file << base);
  return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The embedded images, extracted as they are stored.
inline std::vector<QImage> Images(const QString& file)
{
  QTemporaryDir dir;
  Run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), file, dir.filePath(QStringLiteral("img"))});
  std::vector<QImage> images;
  for (int i = 0;; ++i) {
    const QImage image(dir.filePath(QStringLiteral("img-%1.png").arg(i, 3, 10, QLatin1Char('0'))));
    if (image.isNull())
      break;
    images.push_back(image.convertToFormat(QImage::Format_RGB32));
  }
  return images;
}

// Pixels that differ from white; the length of the dark run along row y between x0 and x1.
inline bool Dark(QRgb c) { return qGray(c) < 128; }
inline int DarkRun(const QImage& image, int y, int x0, int x1, int* first = nullptr)
{
  int lo = -1, hi = -1;
  for (int x = std::max(0, x0); x <= std::min(x1, image.width() - 1); ++x)
    if (Dark(image.pixel(x, y))) {
      if (lo < 0)
        lo = x;
      hi = x;
    }
  if (first)
    *first = lo;
  return lo < 0 ? 0 : hi - lo + 1;
}

// Least-squares circle (Kasa) through the points; centre and radius.
inline void FitCircle(const std::vector<QPointF>& pts, QPointF& centre, double& radius)
{
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, sxz = 0, syz = 0, sz = 0;
  const double n = double(pts.size());
  for (const QPointF& p : pts) {
    const double x = p.x(), y = p.y(), z = x * x + y * y;
    sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y, sxz += x * z, syz += y * z, sz += z;
  }
  // Solve [sxx sxy sx; sxy syy sy; sx sy n] [a b c] = [sxz syz sz] for x^2 + y^2 = a x + b y + c.
  const double m[3][4] = {{sxx, sxy, sx, sxz}, {sxy, syy, sy, syz}, {sx, sy, n, sz}};
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  const auto solve = [&](int col) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r[i][j] = j == col ? m[i][3] : m[i][j];
    return (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
            r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0])) /
           det;
  };
  const double a = solve(0), b = solve(1), c = solve(2);
  centre = QPointF(a / 2, b / 2);
  radius = std::sqrt(c + centre.x() * centre.x() + centre.y() * centre.y());
}

}  // namespace pdf
