// Saves that fail leave the old file as it was; targets that are not files are
// refused; reads take only regular files of a bounded size.

#include "platform/Bitmap.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "support/files.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace {

using catoptric::test::ReadFile;

// Writes the old contents with a plain QFile, outside the safe-save path, so each case starts from
// a known file. An ASSERT here returns only from this helper, not from the calling test.
void Write(const QString& name, const QByteArray& data)
{
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(data), data.size());
}

// The fixed seed makes every call with the same size return an identical image, so a saved picture
// can be compared with a fresh Noise(120, 90). Noise also keeps the encoded files large, well
// above the 1000-byte size check.
QImage Noise(int w, int h)
{
  QImage image(w, h, QImage::Format_RGB32);
  quint32 s = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s = s * 1103515245u + 12345u;
      // s >> 8 leaves 24 bits, one byte for each colour channel.
      image.setPixel(x, y, s >> 8);
    }
  return image;
}

// Every kind of save the program makes, by name.
struct Saver {
  const char* name;
  const char* file;
  std::function<void(const QString&)> save;
};

std::vector<Saver> Savers()
{
  // Built once and shared by every call. Each lambda captures its own copy of bitmap, so the
  // savers do not depend on this function's locals.
  static const QImage image = Noise(120, 90);
  TBitmap bitmap;
  bitmap.Assign(image);
  bitmap.SetPixelsPerCm(40);
  return {
    {"bytes", "out.csv", [](const QString& f) { SaveBytesSafely(f, QByteArray(40000, 'a')); }},
    {"bitmap", "out.bmp", [bitmap](const QString& f) { bitmap.SaveAsBitmap(f); }},
    {"png by name", "out.png", [bitmap](const QString& f) { bitmap.SaveToFile(f); }},
  };
}

class InjectedFailure : public ::testing::Test {
protected:
  // Turned off in the destructor as well, so a test that stops early on a failed ASSERT cannot
  // leave a failure injected for later tests.
  ~InjectedFailure() override { InjectSaveFailureAfter(-1); }
  QTemporaryDir dir;
};

TEST_F(InjectedFailure, OldFileStaysAndTheFailureIsReported)
{
  const QByteArray old("the old file's complete contents");
  for (const Saver& s : Savers()) {
    // The offsets put the failure before any byte, at the first byte, and partway into the data of
    // each file.
    for (const qint64 after : {qint64(0), qint64(1), qint64(100), qint64(20000)}) {
      SCOPED_TRACE(std::string(s.name) + " failing after " + std::to_string(after) + " bytes");
      const QString name = dir.filePath(QString::fromLatin1(s.file));
      Write(name, old);
      InjectSaveFailureAfter(after);
      try {
        s.save(name);
        ADD_FAILURE() << "the save reported success";
      } catch (const EFileError& e) {
        // The message must name the target, so the user can tell which save failed.
        EXPECT_TRUE(e.Message.contains(name)) << e.what();
      }
      // Turned off before the file is read back and before the next saver runs.
      InjectSaveFailureAfter(-1);
      EXPECT_EQ(ReadFile(name), old);
      // Exactly one entry in the folder shows that the failed save removed any temporary file it
      // had written.
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "a temporary file was left behind";
      QFile::remove(name);
    }
  }
}

TEST_F(InjectedFailure, WithoutFailureTheNewFileIsComplete)
{
  for (const Saver& s : Savers()) {
    SCOPED_TRACE(s.name);
    const QString name = dir.filePath(QString::fromLatin1(s.file));
    Write(name, "old");
    s.save(name);
    const QByteArray got = ReadFile(name);
    EXPECT_GT(got.size(), 1000);
    // Only the picture formats are decoded back. The CSV only has to exceed the size check.
    if (QByteArray(s.file).endsWith(".bmp") || QByteArray(s.file).endsWith(".png")) {
      QImage back;
      ASSERT_TRUE(back.loadFromData(got));
      // Converting to RGB32 makes the comparison independent of the pixel format the decoder
      // picks.
      EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), Noise(120, 90));
    }
  }
}

// A disk that fills during the save: the old file stays and the save fails.
TEST(SmallDiskSave, FullDiskKeepsTheOldFile)
{
  SmallDisk disk(64);
  if (!disk.Mounted())
    GTEST_SKIP() << "no small file system for this test: " << disk.Why();
  const QByteArray old(2000, 'o');
  for (const Saver& s : Savers()) {
    SCOPED_TRACE(s.name);
    const QString name = disk.Path(QString::fromLatin1(s.file));
    Write(name, old);
    // Fills the disk so that the new file cannot be written in full.
    disk.FillLeaving(8 * 1024);
    EXPECT_THROW(s.save(name), EFileError);
    EXPECT_EQ(ReadFile(name), old);
    // The filler is removed so that the next saver starts with free space again.
    QFile::remove(disk.Path(QStringLiteral("filler")));
    QFile::remove(name);
  }
}

// stat follows links. After the test it shows that the devices are still character devices and
// were not replaced by a regular file.
bool IsCharDevice(const char* path)
{
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

TEST_F(InjectedFailure, TargetsThatAreNoFilesAreRefusedAndKept)
{
  const QString fifo = dir.filePath(QStringLiteral("fifo"));
  // Opening a FIFO for writing blocks until a reader appears, so the save has to refuse it by its
  // type.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString socketPath = dir.filePath(QStringLiteral("sock"));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const QByteArray sp = QFile::encodeName(socketPath);
  // sun_path must hold the path and a terminating zero. The zero comes from the value-initialised
  // addr.
  ASSERT_LT(sp.size(), qsizetype(sizeof addr.sun_path));
  std::memcpy(addr.sun_path, sp.constData(), sp.size());
  // Binding creates the socket file in the folder. The descriptor stays open until after the loop.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const QString folder = dir.filePath(QStringLiteral("folder"));
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString link = dir.filePath(QStringLiteral("link-to-device"));
  // Whether or not the check follows the link, the target is not a regular file. Afterwards the
  // link must still be a link.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), link));

  // /dev/full fails every write and /dev/null accepts every write, yet both must be refused
  // because of their type.
  const QString targets[] = {QStringLiteral("/dev/full"), QStringLiteral("/dev/null"), fifo, socketPath, folder, link};
  for (const QString& target : targets)
    for (const Saver& s : Savers()) {
      SCOPED_TRACE(target.toStdString() + " by " + s.name);
      try {
        s.save(target);
        ADD_FAILURE() << "written";
      } catch (const EFileError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("not a regular file"))) << e.what();
      }
    }
  ::close(fd);
  // Confirms that no target was turned into a regular file by the refused saves.
  EXPECT_TRUE(IsCharDevice("/dev/full"));
  EXPECT_TRUE(IsCharDevice("/dev/null"));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(InjectedFailure, ReadsTakeOnlyRegularFilesOfBoundedSize)
{
  const QString fifo = dir.filePath(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString big = dir.filePath(QStringLiteral("big"));
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the 1000-byte limit passed to CheckReadableFile below.
    ASSERT_TRUE(f.resize(1001));  // sparse: costs no disk
  }
  const QString small = dir.filePath(QStringLiteral("small"));
  Write(small, QByteArray(1000, 's'));
  const struct {
    QString file;
    const char* message;
  } refused[] = {
    {QStringLiteral("/dev/zero"), "not a regular file"},
    {fifo, "not a regular file"},  // would block if opened
    {dir.path(), "not a regular file"},
    {big, "1001 bytes"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.file.toStdString());
    try {
      // 1000 is the largest size accepted: the 1000-byte file passes, and the 1001-byte file is
      // refused with its size in the message.
      CheckReadableFile(c.file, 1000, QStringLiteral("picture"));
      ADD_FAILURE() << "accepted";
    } catch (const EFileError& e) {
      EXPECT_TRUE(e.Message.contains(QLatin1String(c.message))) << e.what();
      // Every refusal must also name the path.
      EXPECT_TRUE(e.Message.contains(c.file)) << e.what();
    }
  }
  EXPECT_NO_THROW(CheckReadableFile(small, 1000, QStringLiteral("picture")));

  // The picture loader checks before it opens.
  TBitmap b;
  EXPECT_THROW(b.LoadFromFile(fifo), EFileError);
  // /dev/zero never ends, so only the check before reading stops the loader.
  EXPECT_THROW(b.LoadFromFile(QStringLiteral("/dev/zero")), EFileError);
}

}  // namespace
