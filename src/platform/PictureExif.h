#pragma once
// The EXIF orientation of pictures whose Qt reader does not turn them: PNG (eXIf
// chunk) and WebP (EXIF chunk); and the quiet read that keeps decoders' own lines
// off the terminal.

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <mutex>

// The EXIF orientation, 1 to 8, a PNG or WebP file's bytes carry; 1 when none (or
// another format, or a damaged block).
int EmbeddedOrientation(const QByteArray& file);

// The image turned upright for an EXIF orientation, as Qt turns a JPEG.
QImage Upright(const QImage& image, int orientation);

// While it lives, the lines decoders write on the terminal are dropped: libpng's
// "libpng error: Read Error" on stderr, and what Qt logs on this thread (its
// allocation limit); the program says itself what failed. Other lines written to
// stderr meanwhile are passed on when it ends. One such read at a time.
class QuietDecoding {
public:
  QuietDecoding();
  ~QuietDecoding();
  QuietDecoding(const QuietDecoding&) = delete;
  QuietDecoding& operator=(const QuietDecoding&) = delete;

private:
  std::lock_guard<std::mutex> lock_;
  int savedStderr_ = -1;
  std::FILE* caught_ = nullptr;
};
