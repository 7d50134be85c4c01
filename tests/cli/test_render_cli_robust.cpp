// catoptric-render under bad conditions: targets that are inputs or no files, a
// full disk, numbers that are refused as bad input, tiny pictures.

#include "app/SceneFile.h"
#include "app/scene_fixture.h"
#include "support/cli.h"
#include "support/files.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

using catoptric::test::CliRun;
using catoptric::test::ReadFile;
using catoptric::test::RunRender;

// SceneFile takes the picture's size, 24 × 16 by default, so one test can print from a one-pixel
// picture.
class RenderCliRobust : public SceneFixture {
protected:
  QString SceneFile(int w = 24, int h = 16)
  {
    CylinderScene(WritePicture(QStringLiteral("pic.bmp"), w, h));
    const QString scene = Path(QStringLiteral("scene.json"));
    SaveScene(*view, scene);
    return scene;
  }
};

TEST_F(RenderCliRobust, InputsAndSpecialFilesAreNeverOverwritten)
{
  const QString scene = SceneFile();
  const QString picture = Path(QStringLiteral("pic.bmp"));
  // The inputs' bytes, kept to prove that every refused run left them as they were.
  const QByteArray sceneBytes = ReadFile(scene), pictureBytes = ReadFile(picture);
  const QString out = Path(QStringLiteral("print.bmp"));
  const QString fifo = Path(QStringLiteral("fifo"));
  // A named pipe used as an output target; it must be refused as not a regular file.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Outputs that name an input are refused by its role (the scene file, the scene's picture) or by
  // the option that named it; a device, a pipe and a directory are refused as not regular files.
  const struct {
    QStringList args;
    const char* message;
  } cases[] = {
    {{scene, QStringLiteral("-o"), scene}, "is the scene file"},
    {{scene, QStringLiteral("-o"), picture}, "is the scene's picture"},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--mapping"), scene}, "--mapping"},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--eye-view"), picture}, "--eye-view"},
    {{scene, QStringLiteral("-o"), QStringLiteral("/dev/full")}, "not a regular file"},
    {{scene, QStringLiteral("-o"), fifo}, "not a regular file"},
    {{scene, QStringLiteral("-o"), dir.path()}, "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun r = RunRender(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    // Each case leaves both inputs byte for byte as they were and writes no print.
    EXPECT_EQ(ReadFile(scene), sceneBytes);
    EXPECT_EQ(ReadFile(picture), pictureBytes);
    EXPECT_FALSE(QFile::exists(out));
  }
  // After all runs /dev/full is still a character device and the fifo still a pipe, so neither was
  // replaced by a regular file.
  struct stat st {};
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(RenderCliRobust, BadNumbersAreBadInput)
{
  const QString scene = SceneFile();
  const QString out = Path(QStringLiteral("print.bmp"));
  // The saved scene's text, copied and edited below into a scene with a huge number.
  QByteArray text = ReadFile(scene);
  const QString big = Path(QStringLiteral("big.json"));
  {
    QByteArray b = text;
    // Replaces the first number after "right" with 1.7e38. The match depends on the saved file's
    // layout, so ASSERT_NE checks that something was replaced.
    b.replace(QByteArray("\"right\": [\n        1.0,"), QByteArray("\"right\": [\n        1.7e38,"));
    ASSERT_NE(b, text) << text.constData();
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  }
  // Tiny and huge DPI are refused naming --dpi, a DPI of a million by the print's size in
  // megapixels, and the edited scene by its file name before "scene.".
  const struct {
    QStringList args;
    const char* message;
  } cases[] = {
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--dpi"), QStringLiteral("1e-300")}, "--dpi"},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--dpi"), QStringLiteral("1e300")}, "--dpi"},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--dpi"), QStringLiteral("1e6")}, "megapixels"},
    {{big, QStringLiteral("-o"), out}, "big.json: scene."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun r = RunRender(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
}

// Two outputs naming one file, however spelled, are refused before any work: nothing is
// written, nothing calculated.
TEST_F(RenderCliRobust, TwoOutputsNamingOneFileAreRefused)
{
  const QString scene = SceneFile();
  // sub lets sub/../x.bmp lead back to x.bmp, and the link here points at the directory itself, so
  // here/p.bmp is p.bmp.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  ASSERT_TRUE(QFile::link(dir.path(), Path(QStringLiteral("here"))));
  const QString o = QStringLiteral("-o"), pdf = QStringLiteral("--pdf");
  // Each case names one file twice in different spellings: the same name, a ./ prefix, an absolute
  // path against sub/.., a path through the link, and --view3d against --pdf.
  const struct {
    QStringList args;
    const char* file;  // as the message names it
  } cases[] = {
    {{o, QStringLiteral("same.pdf"), pdf, QStringLiteral("same.pdf")}, "same.pdf"},
    {{o, QStringLiteral("./x.pdf"), pdf, QStringLiteral("x.pdf")}, "x.pdf"},
    {{o, Path(QStringLiteral("x.bmp")), QStringLiteral("--mapping"), QStringLiteral("sub/../x.bmp")}, "x.bmp"},
    {{o, QStringLiteral("p.bmp"), QStringLiteral("--eye-view"), QStringLiteral("here/p.bmp")}, "p.bmp"},
    {{pdf, QStringLiteral("s.pdf"), QStringLiteral("--view3d"), Path(QStringLiteral("s.pdf"))}, "s.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // The test directory is passed with the run, and the check below looks there for any file the
    // relative names would have made.
    const CliRun r = RunRender(QStringList{scene} + c.args, dir.path());
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String(c.file)) && r.err.contains(QLatin1String("name the same file")))
      << r.err.toStdString();
    // Stdout stays empty, so the size lines a painted print reports never appeared.
    EXPECT_TRUE(r.out.isEmpty()) << "no print was made: " << r.out.toStdString();
    // Among bmp and pdf files only the fixture's picture remains.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.bmp")}, QDir::Files),
              QStringList{QStringLiteral("pic.bmp")});
  }
  // The quick set-up's saved scene is an output too.
  const CliRun r =
    RunRender({QStringLiteral("--quick"), QStringLiteral("cylinder"), QStringLiteral("--radius"), QStringLiteral("2"),
               QStringLiteral("--picture"), QStringLiteral("pic.bmp"), QStringLiteral("--save-scene"),
               QStringLiteral("q.json"), QStringLiteral("--mapping"), QStringLiteral("./q.json")},
              dir.path());
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.err.contains(QLatin1String("q.json"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("q.json"))));
}

// A picture that is a device or a pipe, given or named by a scene, is refused at once
// (read, it would never end); a bitmap cut short is refused as a cut PNG or JPEG is.
TEST_F(RenderCliRobust, PicturesThatAreNoFilesOrCutShortAreBadInput)
{
  const QString scene = SceneFile();
  const QString picture = Path(QStringLiteral("pic.bmp"));
  // The intact picture, from which the cut copies are made.
  const QByteArray whole = ReadFile(picture);
  const QString fifo = Path(QStringLiteral("fifo.bmp"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString out = Path(QStringLiteral("print.png"));
  // Quick set-up arguments that take the given file as --picture.
  const auto quick = [&](const QString& file) {
    return QStringList{QStringLiteral("--quick"),   QStringLiteral("cylinder"),
                       QStringLiteral("--radius"),  QStringLiteral("3"),
                       QStringLiteral("--picture"), file,
                       QStringLiteral("-o"),        out};
  };
  // A bitmap short by only its last 3 bytes must be refused just like one cut to two thirds.
  const struct {
    const char* name;
    QStringList args;
    QByteArray picture;  // pic.bmp's bytes for the run; empty: a pipe in its place
    const char* message;
  } cases[] = {
    {"a device given", quick(QStringLiteral("/dev/zero")), whole, "not a regular file"},
    {"a pipe given", quick(fifo), whole, "not a regular file"},
    {"a pipe in the scene", {scene, QStringLiteral("-o"), out}, QByteArray(), "not a regular file"},
    {"a bitmap cut short, given", quick(picture), whole.left(whole.size() * 2 / 3), "end too early"},
    {"a bitmap cut short, in the scene",
     {scene, QStringLiteral("-o"), out},
     whole.left(whole.size() - 3),
     "end too early"},
  };
  // Each case first replaces pic.bmp, the file the saved scene names, with the case's bytes or
  // with a pipe; the cases with a given device or pipe keep the whole picture there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(picture);
    if (c.picture.isEmpty()) {
      ASSERT_EQ(::mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
    } else {
      QFile f(picture);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.picture);
    }
    // Every case is refused with code 2 before any print is written.
    const CliRun r = RunRender(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
}

TEST_F(RenderCliRobust, OnePixelPicturePrints)
{
  // A 1 × 1 picture under the same cylinder scene.
  const QString scene = SceneFile(1, 1);
  const QString out = Path(QStringLiteral("one.bmp"));
  // --painter rect is painter index 1 in the painter test.
  const CliRun r = RunRender({scene, QStringLiteral("-o"), out, QStringLiteral("--dpi"), QStringLiteral("100"),
                              QStringLiteral("--painter"), QStringLiteral("rect")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  TBitmap print;
  print.LoadFromFile(out);
  // The print must load and hold pixels.
  ASSERT_FALSE(print.Empty());
  // The one picture pixel (black) fills a quadrilateral of the print.
  int black = 0;
  for (int y = 0; y < print.Height(); ++y)
    for (int x = 0; x < print.Width(); ++x)
      black += print.Pixel(x, y) == clBlack;
  // More than a quarter of width times height must be black.
  EXPECT_GT(black, print.Width() * print.Height() / 4);
}

TEST_F(RenderCliRobust, FullDiskKeepsTheOldPrintAndFails)
{
  SmallDisk disk(64);
  // Without a small mounted file system the test is skipped, giving the reason the disk reports.
  if (!disk.Mounted())
    GTEST_SKIP() << "no small file system for this test: " << disk.Why();
  const QString scene = SceneFile();
  for (const char* name : {"print.png", "print.bmp"}) {
    SCOPED_TRACE(name);
    const QString out = disk.Path(QString::fromLatin1(name));
    {
      // An earlier print of nine bytes, which the failed run must leave in place.
      QFile old(out);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old print");
    }
    // The disk is filled before the run, so writing the print fails.
    disk.FillLeaving(2048);
    const CliRun r = RunRender({scene, QStringLiteral("-o"), out, QStringLiteral("--dpi"), QStringLiteral("100")});
    // Code 1, the failure code and not the 2 of bad input, with the output path in the message and
    // the old print's bytes untouched.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(out)) << r.err.toStdString();
    EXPECT_EQ(ReadFile(out), QByteArray("old print"));
    // The file named filler is removed so the next name starts on an emptier disk; the loop fills
    // it again.
    QFile::remove(disk.Path(QStringLiteral("filler")));
  }
}

}  // namespace
