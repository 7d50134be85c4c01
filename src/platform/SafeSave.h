#pragma once
// Files written so that a failure never costs the old file, and files read only
// when they are regular files of a bounded size.

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>

#include <functional>

// Writes fileName through write(): the new file replaces the old one only when
// every byte is written and committed; otherwise the old file stays untouched
// and EFileError names the file and the reason. write() returns false (and may
// set error) when it could not produce its data. An existing target that is not
// a regular file (device, FIFO, socket, directory) is refused before anything is written.
void SaveSafely(const QString& fileName, const std::function<bool(QIODevice& out, QString& error)>& write);
void SaveBytesSafely(const QString& fileName, const QByteArray& data);
// format as for QImageWriter ("BMP", "PNG").
void SaveImageSafely(const QString& fileName, const QImage& image, const char* format);

// Refuses an existing target that is not a regular file.
void CheckSaveTarget(const QString& fileName);

// For tests: every save fails after this many bytes, as on a full disk; -1 turns it off.
void InjectSaveFailureAfter(qint64 bytes);

// Refuses a file that is not a regular file or is larger than maxBytes, before
// opening it (a FIFO would block, a device never ends). what names the kind of
// file in the message ("scene file", "picture"). The file must exist.
void CheckReadableFile(const QString& fileName, qint64 maxBytes, const QString& what);

// Two names for the same existing file (links followed)?
bool SameFile(const QString& a, const QString& b);
