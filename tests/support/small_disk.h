#pragma once
// A small file system the test mounts itself (tmpfs), to see what a save does
// when the disk fills. Needs root and permission to mount; otherwise Why() says
// why not and the caller skips that variant.

#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

class SmallDisk {
public:
  explicit SmallDisk(int kilobytes)
  {
    if (geteuid() != 0) {
      why_ = "not running as root";
      return;
    }
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.c_str()) != 0) {
      why_ = std::string("mount of a tmpfs refused: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk()
  {
    if (mounted_)
      ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  QString Path(const QString& name) const { return dir_.filePath(name); }

  // Fills the disk until at most `leave` bytes are free.
  void FillLeaving(qint64 leave)
  {
    QFile filler(Path(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
      return;
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    // Give back what the caller asked to keep free.
    filler.resize(std::max<qint64>(0, filler.size() - leave));
  }

private:
  QTemporaryDir dir_;
  bool mounted_ = false;
  std::string why_;
};
