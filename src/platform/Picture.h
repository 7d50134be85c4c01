#pragma once
// Pictures as users have them: every format the installed Qt image plugins read,
// turned upright by their EXIF orientation and laid on white where transparent.

#include "platform/Bitmap.h"

#include <QImage>
#include <QStringList>

// Reads any picture file into Picture (bitmap files through TBitmap::LoadFromFile).
// Anything unreadable, corrupt or truncated is an EFileError naming the file; a failed
// load leaves Picture as it was.
void LoadPicture(const QString& fileName, TBitmap& Picture);

// The name patterns of the formats this program reads, "*.bmp", "*.png", ...
QStringList PictureFilePatterns();

// The image as 32-bit RGB, transparent parts composited on white.
QImage OnWhite(const QImage& image);

// The image (any format) scaled down to width x height by exact area averaging:
// every new pixel is the mean of the source area it covers. Not for enlarging.
QImage AreaDownscale(const QImage& image, int width, int height);

// False when a JPEG file's data stop before its end-of-image marker.
bool JpegComplete(const QByteArray& data);
