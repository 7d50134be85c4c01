/*
 * Finds the EXIF orientation in PNG and WebP bytes, applies an orientation to an image, and
 * silences decoders during a read. EmbeddedOrientation picks the container by its signature, takes
 * its EXIF chunk and reads tag 0x0112 from the first TIFF directory. QuietDecoding holds a
 * process-wide mutex while it lives, installs a Qt handler that drops this thread's messages, and
 * points the stderr descriptor at a temporary file that is filtered back to stderr at the end.
 */
#include "platform/PictureExif.h"

#include <QTransform>

#include <cstdio>
#include <cstring>
#include <thread>

#include <unistd.h>

namespace {

unsigned Byte(const QByteArray& d, qsizetype i) { return uchar(d[i]); }

// The orientation tag (0x0112) of a TIFF block's first directory.
int TiffOrientation(QByteArray t)
{
  // An optional "Exif\0\0" prefix is skipped; the offsets below count from the TIFF header.
  if (t.startsWith(QByteArrayLiteral("Exif\0\0")))
    t = t.mid(6);
  const qsizetype n = t.size();
  if (n < 8)
    return 1;
  bool little = false;
  if (t.startsWith(QByteArrayLiteral("II*\0")))
    little = true;
  else if (!t.startsWith(QByteArrayLiteral("MM\0*")))
    return 1;
  const auto u16 = [&](qsizetype i) {
    return little ? Byte(t, i) | Byte(t, i + 1) << 8 : Byte(t, i) << 8 | Byte(t, i + 1);
  };
  const auto u32 = [&](qsizetype i) {
    return little ? u16(i) | qint64(u16(i + 2)) << 16 : qint64(u16(i)) << 16 | u16(i + 2);
  };
  // The 12-byte entries follow a 2-byte count at the directory offset, so entry k starts at ifd +
  // 2 + 12k (with ifd 8, entry 1 starts at 22). Each read is bounds-checked first; anything
  // missing gives 1.
  const qint64 ifd = u32(4);
  if (ifd + 2 > n)
    return 1;
  const unsigned entries = u16(ifd);
  for (unsigned k = 0; k < entries; ++k) {
    const qint64 e = ifd + 2 + 12 * qint64(k);
    if (e + 12 > n)
      return 1;
    if (u16(e) == 0x0112 && u16(e + 2) == 3) {  // a SHORT
      // A SHORT fills the first two bytes of the value field in either byte order.
      const unsigned v = u16(e + 8);
      return v >= 1 && v <= 8 ? int(v) : 1;
    }
  }
  return 1;
}

QByteArray PngExif(const QByteArray& d)
{
  const auto be32 = [&](qsizetype i) {
    return qint64(Byte(d, i)) << 24 | Byte(d, i + 1) << 16 | Byte(d, i + 2) << 8 | Byte(d, i + 3);
  };
  // Chunks start after the 8-byte signature; each is length, type, data and a 4-byte CRC, hence 12
  // + length.
  for (qsizetype i = 8; i + 8 <= d.size();) {
    const qint64 length = be32(i);
    const QByteArray type = d.mid(i + 4, 4);
    if (type == "eXIf")
      return d.mid(i + 8, length);
    if (type == "IEND")
      break;
    i += 12 + length;
  }
  return QByteArray();
}

QByteArray WebpExif(const QByteArray& d)
{
  const auto le32 = [&](qsizetype i) {
    return qint64(Byte(d, i)) | Byte(d, i + 1) << 8 | Byte(d, i + 2) << 16 | qint64(Byte(d, i + 3)) << 24;
  };
  for (qsizetype i = 12; i + 8 <= d.size();) {
    const qint64 length = le32(i + 4);
    if (d.mid(i, 4) == "EXIF")
      return d.mid(i + 8, length);
    // Chunk data are padded to an even length: a length of 5 advances 14 bytes.
    i += 8 + length + (length & 1);
  }
  return QByteArray();
}

QImage Rotated90(const QImage& image) { return image.transformed(QTransform().rotate(90)); }

std::mutex quietMutex;
QtMessageHandler previousHandler = nullptr;
std::thread::id quietThread;

// Fatal messages and other threads' messages go on to the previous handler or, with none, to
// stderr in Qt's format.
void DropThisThreadsMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
  if (std::this_thread::get_id() == quietThread && type != QtFatalMsg)
    return;
  if (previousHandler)
    previousHandler(type, context, text);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

}  // namespace

int EmbeddedOrientation(const QByteArray& file)
{
  if (file.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")))
    return TiffOrientation(PngExif(file));
  if (file.startsWith(QByteArrayLiteral("RIFF")) && file.mid(8, 4) == "WEBP")
    return TiffOrientation(WebpExif(file));
  return 1;
}

QImage Upright(const QImage& image, int orientation)
{
  // Mirrored first, then turned a quarter clockwise, as Qt's own readers do.
  switch (orientation) {
  case 2: return image.mirrored(true, false);
  case 3: return image.mirrored(true, true);
  case 4: return image.mirrored(false, true);
  case 5: return Rotated90(image.mirrored(false, true));
  case 6: return Rotated90(image);
  case 7: return Rotated90(image.mirrored(true, false));
  case 8: return image.transformed(QTransform().rotate(270));
  default: return image;
  }
}

// lock_ is the first member, so the mutex is taken before the shared handler state is touched and
// released only after the destructor body has run.
QuietDecoding::QuietDecoding() : lock_(quietMutex)
{
  quietThread = std::this_thread::get_id();
  previousHandler = qInstallMessageHandler(DropThisThreadsMessages);
  // libpng reports its errors straight to stderr: caught in a file for the read.
  std::fflush(stderr);
  // If any step fails, all is undone and caught_ stays null: the read still runs, and only stderr
  // is left uncaught.
  caught_ = std::tmpfile();
  savedStderr_ = caught_ ? ::dup(STDERR_FILENO) : -1;
  if (savedStderr_ < 0 || ::dup2(::fileno(caught_), STDERR_FILENO) < 0) {
    if (savedStderr_ >= 0)
      ::close(savedStderr_);
    if (caught_)
      std::fclose(caught_);
    caught_ = nullptr;
    savedStderr_ = -1;
  }
}

QuietDecoding::~QuietDecoding()
{
  qInstallMessageHandler(previousHandler);
  quietThread = std::thread::id();
  if (!caught_)
    return;
  // Flushed before the descriptor is restored, so buffered output still lands in the capture file.
  std::fflush(stderr);
  ::dup2(savedStderr_, STDERR_FILENO);
  ::close(savedStderr_);
  std::rewind(caught_);
  char line[1024];
  while (std::fgets(line, sizeof line, caught_))
    if (std::strncmp(line, "libpng ", 7) != 0)
      std::fputs(line, stderr);
  std::fclose(caught_);
}
