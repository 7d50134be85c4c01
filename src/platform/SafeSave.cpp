/*
 * Writes files through QSaveFile so the old file is replaced only after a complete write, and
 * checks files before they are read. SaveSafely refuses a non-regular target, opens the save file
 * unbuffered, hands the callback a CheckedWriter that wraps it, and cancels on any error from the
 * writer, the callback or the file before committing. SaveImageSafely encodes PNG into memory
 * first and saves those bytes; other formats stream through the writer.
 */
#include "platform/SafeSave.h"

#include "platform/Errors.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Byte limit for tests, shared by every save; -1 means no limit.
std::atomic<qint64> g_failAfter{-1};

// Passes every byte on to the save file and notices the first write that does not
// take all it was given; QSaveFile alone loses errors of buffered writes.
class CheckedWriter : public QIODevice {
public:
  explicit CheckedWriter(QSaveFile& file) : file_(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  bool Failed() const { return failed_; }
  QString Error() const { return error_; }

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override
  {
    // Once failed, it stays failed for every later write.
    if (failed_)
      return -1;
    const qint64 limit = g_failAfter.load();
    // The whole write is refused once it would pass the limit: with limit 100 and 90 written, a
    // 20-byte write passes on nothing.
    if (limit >= 0 && written_ + size > limit) {
      failed_ = true;
      error_ = QStringLiteral("No space left on device");
      return -1;
    }
    const qint64 n = file_.write(data, size);
    if (n != size) {
      failed_ = true;
      error_ = file_.errorString();
      return -1;
    }
    written_ += n;
    return n;
  }

private:
  QSaveFile& file_;
  qint64 written_ = 0;
  bool failed_ = false;
  QString error_;
};

[[noreturn]] void WriteFailed(const QString& fileName, const QString& why)
{
  throw EFileError(
    QStringLiteral("Cannot write file \"%1\": %2. The old file, if any, is unchanged.").arg(fileName, why));
}

}  // namespace

void InjectSaveFailureAfter(qint64 bytes) { g_failAfter = bytes; }

void CheckSaveTarget(const QString& fileName)
{
  struct stat st {};
  // Any stat failure is treated as a new file and allowed.
  if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
    return;  // a new file
  if (!S_ISREG(st.st_mode))
    throw EFileError(
      QStringLiteral(
        "Cannot write file \"%1\": it exists and is not a regular file (a directory, device, pipe or socket)")
        .arg(fileName));
}

void SaveSafely(const QString& fileName, const std::function<bool(QIODevice& out, QString& error)>& write)
{
  CheckSaveTarget(fileName);
  QSaveFile file(fileName);
  // Unbuffered: a failed write is seen at once, not lost in a flush at commit.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throw EFileError(QStringLiteral("Cannot create file \"%1\": %2").arg(fileName, file.errorString()));
  CheckedWriter out(file);
  QString error;
  const bool wrote = write(out, error);
  // All three are checked before commit, so a failed or partial write is cancelled and never
  // renamed over the old file; the reason given prefers the writer's error, then the callback's,
  // then the file's.
  if (out.Failed() || !wrote || file.error() != QFileDevice::NoError) {
    file.cancelWriting();
    WriteFailed(fileName, out.Failed() ? out.Error() : !error.isEmpty() ? error : file.errorString());
  }
  if (!file.commit())
    WriteFailed(fileName, file.errorString());
}

void SaveBytesSafely(const QString& fileName, const QByteArray& data)
{
  // True only when every byte was accepted.
  SaveSafely(fileName, [&](QIODevice& out, QString&) { return out.write(data) == data.size(); });
}

void SaveImageSafely(const QString& fileName, const QImage& image, const char* format)
{
  // The match ignores case, so "png" also takes the in-memory path.
  if (QByteArray(format).compare("PNG", Qt::CaseInsensitive) == 0) {
    // Qt's PNG writer leaks its row buffer when a write fails: compress in memory first.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
      throw EFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, writer.errorString()));
    SaveBytesSafely(fileName, data);
    return;
  }
  SaveSafely(fileName, [&](QIODevice& out, QString& error) {
    QImageWriter writer(&out, format);
    if (writer.write(image))
      return true;
    error = writer.errorString();
    return false;
  });
}

void CheckReadableFile(const QString& fileName, qint64 maxBytes, const QString& what)
{
  struct stat st {};
  if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
    throw EFileError(QStringLiteral("Cannot open the %1 \"%2\": %3")
                       .arg(what, fileName, QString::fromLocal8Bit(std::strerror(errno))));
  if (!S_ISREG(st.st_mode))
    throw EFileError(
      QStringLiteral("Cannot read the %1 \"%2\": it is not a regular file (a directory, device, pipe or socket)")
        .arg(what, fileName));
  if (st.st_size > maxBytes)
    throw EFileError(QStringLiteral("Cannot read the %1 \"%2\": it has %3 bytes, more than the %4 bytes allowed")
                       .arg(what, fileName)
                       .arg(qint64(st.st_size))
                       .arg(maxBytes));
}

bool SameFile(const QString& a, const QString& b)
{
  struct stat sa {
  }, sb{};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
    return false;
  // stat follows links, so equal device and inode numbers mean one file; false when either name
  // cannot be stat'ed.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
