/*
 * Runs the render program as a child process and checks its files and messages against what the
 * same scene gives in-process: each painter's bitmap, the PNG and CSV mapping, the eye view, the
 * 3-D view, and the refusal of bad options or values. The RenderCli fixture's SceneFile writes a
 * 24 × 16 picture, builds a cylinder scene on it and saves it, so a test calls SceneFile first and
 * may then calculate the fixture's own anamorph to compare against the program's output. The local
 * Render helper passes the whole environment, adding CATOPTRIC_THREADS only when asked, so thread
 * counts come from either the option or the variable. Every refusal checked here expects exit code
 * 2 and no output file.
 */
#include "app/Render.h"
#include "app/SceneFile.h"
#include "app/scene_fixture.h"
#include "painters/PainterTable.h"
#include "support/cli.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace {

using catoptric::test::CliRun;

// The render program, with CATOPTRIC_THREADS set when threadsVariable is given.
CliRun Render(const QStringList& args, const QString& threadsVariable = QString())
{
  // Starts from the test's whole environment, so the child sees the same variables, with at most
  // this one added or replaced.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // isNull, not isEmpty: the default QString() leaves the environment as it is, while an empty but
  // non-null string would still set CATOPTRIC_THREADS, to nothing.
  if (!threadsVariable.isNull())
    env.insert(QStringLiteral("CATOPTRIC_THREADS"), threadsVariable);
  return catoptric::test::RunRender(args, QString(), env);
}

class RenderCli : public SceneFixture {
protected:
  // The saved scene stays loaded in the fixture's view, so a test can calculate the same anamorph
  // in-process.
  QString SceneFile()
  {
    CylinderScene(WritePicture(QStringLiteral("pic.bmp"), 24, 16));
    const QString scene = Path(QStringLiteral("scene.json"));
    SaveScene(*view, scene);
    return scene;
  }
};

// The command line paints exactly what the desktop's road to the print paints; without
// --painter it paints with the desktop's first choice, the fine painter. After the size
// lines it says the print's size readably.
TEST_F(RenderCli, PrintEqualsTheDesktopPrintForEveryPainter)
{
  const QString scene = SceneFile();
  // The fixture's anamorph is the scene just saved; calculated here, it is painted in-process the
  // way the desktop paints its print.
  auto& a = static_cast<tAnamorph&>(*view->Anamorph);
  a.Calculate();
  const struct {
    const char* name;  // --painter's value; null: not given
    int painter;
  } cases[] = {{"plasma", 0}, {"rect", 1}, {"point", 2}, {"fine", 3}, {nullptr, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "no --painter");
    // One file per index; the case with no option rewrites print3.bmp, which the fine case wrote
    // before it.
    const QString out = Path(QStringLiteral("print%1.bmp").arg(c.painter));
    QStringList args{scene, QStringLiteral("-o"), out, QStringLiteral("--dpi"), QStringLiteral("150")};
    if (c.name)
      args << QStringLiteral("--painter") << QLatin1String(c.name);
    const CliRun r = Render(args);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Painted in-process at the same 150 DPI, for a pixel-for-pixel comparison with the program's
    // bitmap.
    const std::unique_ptr<tPainter> expected = PaintPrint(a, c.painter, 150);
    TBitmap got;
    got.LoadFromFile(out);
    ASSERT_EQ(got.Width(), expected->Bitmap->Width());
    ASSERT_EQ(got.Height(), expected->Bitmap->Height());
    EXPECT_TRUE(got.Image() == expected->Bitmap->Image());
    // 150 DPI times 0.3937 inches per cm is about 59.06 pixels per cm, stored in the bitmap so it
    // prints at its real size.
    EXPECT_NEAR(got.PixelsPerCm(), 150 * 0.3937007874, 0.01) << "true size when printed";
    // The in-process size text has its carriage returns turned into newlines, to match the
    // program's stdout.
    QString size = SizeMessage(*expected);
    size.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const int w = got.Width(), h = got.Height();
    // Pixels divided by 150 / 2.54 ≈ 59.06 pixels per cm give cm with two decimals: a print 300
    // pixels wide is 5.08 cm.
    const QString print = QStringLiteral("Print: %1 x %2 cm, %3 x %4 pixels at 150 DPI")
                            .arg(w / (150 / 2.54), 0, 'f', 2)
                            .arg(h / (150 / 2.54), 0, 'f', 2)
                            .arg(w)
                            .arg(h);
    // Stdout must be exactly the size text, a newline, the print line and a final newline.
    EXPECT_EQ(r.out, size + QLatin1Char('\n') + print + QLatin1Char('\n'));
    // The size text must hold its Width line, so an empty size text on both sides could not pass
    // the comparison above.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Width"))) << r.out.toStdString();
  }
}

// The eye view alone is a reason to paint: the print is made for it, and not written.
TEST_F(RenderCli, EyeViewAloneIsEnough)
{
  const QString scene = SceneFile();
  const QString eye = Path(QStringLiteral("eye.png"));
  // Only --eye-view is given, with no -o, and the run must still succeed.
  const CliRun r = Render({scene, QStringLiteral("--eye-view"), eye, QStringLiteral("--dpi"), QStringLiteral("100")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(QImage(eye).isNull());
  // The print is still painted and reports its size, and the eye view's PSNR is reported.
  EXPECT_TRUE(r.out.contains(QLatin1String("Print: "))) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QLatin1String("PSNR"))) << r.out.toStdString();
  // The directory, listed in name order, holds only the eye view and the fixture's two inputs, so
  // no print file was written.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
            (QStringList{QStringLiteral("eye.png"), QStringLiteral("pic.bmp"), QStringLiteral("scene.json")}));
}

TEST_F(RenderCli, WritesPngAndTheMappingExactly)
{
  const QString scene = SceneFile();
  // Both outputs in one run: the print as PNG and the mapping as CSV.
  const CliRun r = Render({scene, QStringLiteral("-o"), Path(QStringLiteral("p.png")), QStringLiteral("--mapping"),
                           Path(QStringLiteral("map.csv"))});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  QFile png(Path(QStringLiteral("p.png")));
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  // The first four bytes of the PNG signature.
  EXPECT_EQ(png.read(4), QByteArray("\x89PNG"));

  auto& a = static_cast<tAnamorph&>(*view->Anamorph);
  // The in-process anamorph supplies MapHit, MapU and MapV to check each CSV row against.
  a.Calculate();
  QFile csv(Path(QStringLiteral("map.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readLine(), QByteArray("x,y,hit,u,v\n"));
  int lines = 0, hits = 0;
  while (!csv.atEnd()) {
    const QList<QByteArray> f = csv.readLine().trimmed().split(',');
    ASSERT_EQ(f.size(), 5);
    const int x = f[0].toInt(), y = f[1].toInt();
    ++lines;
    // The hit column is "1" exactly where MapHit is true; u and v are checked only on hits.
    ASSERT_EQ(f[2] == "1", a.MapHit[x][y]) << x << "," << y;
    if (a.MapHit[x][y]) {
      ++hits;
      // u is compared after passing through Scalar and Ext, v as the double the program wrote;
      // both must be equal, not merely near.
      EXPECT_EQ(Ext(Scalar(f[3].toDouble())), Ext(a.MapU[x][y]));
      EXPECT_EQ(f[4].toDouble(), double(Ext(a.MapV[x][y])));
    }
  }
  // This scene's map gives 25 × 17 = 425 rows, and at least one of them must be a hit.
  EXPECT_EQ(lines, 25 * 17);
  EXPECT_GT(hits, 0);
}

TEST_F(RenderCli, BadInputExitsWithAClearMessage)
{
  const QString scene = SceneFile();
  QFile broken(Path(QStringLiteral("broken.json")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // A JSON file cut off after its first key, so loading it fails.
  broken.write("{\"format\": ");
  broken.close();
  const QString out = Path(QStringLiteral("x.bmp"));
  // Each case pairs the arguments with a text the error must hold: the file that failed to load,
  // the missing -o FILE, the unknown painter or option, or the refused value. --threads values are
  // quoted, as in "257" or "2.5".
  const std::pair<QStringList, const char*> cases[] = {
    {{Path(QStringLiteral("broken.json")), QStringLiteral("-o"), out}, "broken.json"},
    {{Path(QStringLiteral("absent.json")), QStringLiteral("-o"), out}, "absent.json"},
    {{scene}, "-o FILE"},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--painter"), QStringLiteral("brush")}, "unknown painter"},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--dpi"), QStringLiteral("0")}, "0"},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--dpi"), QStringLiteral("abc")}, "abc"},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--frobnicate")}, "frobnicate"},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--threads"), QStringLiteral("0")}, "\"0\""},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--threads"), QStringLiteral("-3")}, "\"-3\""},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--threads"), QStringLiteral("257")}, "\"257\""},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--threads"), QStringLiteral("two")}, "\"two\""},
    {{scene, QStringLiteral("-o"), out, QStringLiteral("--threads"), QStringLiteral("2.5")}, "\"2.5\""},
  };
  // Every case exits with code 2 and writes no print.
  for (const auto& [args, message] : cases) {
    const CliRun r = Render(args);
    EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromLatin1(message))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
  // A bad environment variable is refused too; a good option overrides it.
  const CliRun badVariable = Render({scene, QStringLiteral("-o"), out}, QStringLiteral("lots"));
  EXPECT_EQ(badVariable.code, 2);
  EXPECT_TRUE(badVariable.err.contains(QStringLiteral("CATOPTRIC_THREADS"))) << badVariable.err.toStdString();
  EXPECT_TRUE(badVariable.err.contains(QStringLiteral("\"lots\""))) << badVariable.err.toStdString();
  EXPECT_FALSE(QFile::exists(out));
  // An explicit --threads 2 takes precedence, so the same bad variable no longer stops the run.
  EXPECT_EQ(Render({scene, QStringLiteral("-o"), out, QStringLiteral("--threads"), QStringLiteral("2")},
                   QStringLiteral("lots"))
              .code,
            0);

  // --help exits with 0 and lists both --painter and --threads on stdout.
  const CliRun help = Render({QStringLiteral("--help")});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.contains(QStringLiteral("--painter")));
  EXPECT_TRUE(help.out.contains(QStringLiteral("--threads")));
}

// Any number of threads, from the option or the environment, writes the same files.
// A word the command line does not know is refused, the message naming it and the
// choices, word for word.
TEST_F(RenderCli, UnknownWordsAreRefusedWordForWord)
{
  const QString scene = SceneFile();
  const QString out = Path(QStringLiteral("x.bmp"));
  // Each message must appear as a whole line after the program's name. "Fine" is refused though
  // "fine" is one of the choices, so painter names are matched with case.
  const std::pair<QStringList, const char*> cases[] = {
    {{QStringLiteral("--painter"), QStringLiteral("brush")}, "unknown painter \"brush\" (plasma, rect, point or fine)"},
    {{QStringLiteral("--painter"), QStringLiteral("Fine")}, "unknown painter \"Fine\" (plasma, rect, point or fine)"},
    {{QStringLiteral("--picture-pixels"), QStringLiteral("Smooth")},
     "--picture-pixels \"Smooth\" is neither sharp nor smooth"},
    {{QStringLiteral("--pdf"), Path(QStringLiteral("x.pdf")), QStringLiteral("--orientation"), QStringLiteral("up")},
     "Unknown orientation \"up\" (auto, portrait or landscape)"},
    {{QStringLiteral("--pdf"), Path(QStringLiteral("x.pdf")), QStringLiteral("--fit"), QStringLiteral("stretch")},
     "Unknown fit \"stretch\" (tile or scale)"},
  };
  for (const auto& [options, message] : cases) {
    const CliRun r = Render(QStringList{scene, QStringLiteral("-o"), out} + options);
    EXPECT_EQ(r.code, 2) << message;
    // Splitting stderr into lines and testing for the whole line makes the match word for word,
    // not just a substring.
    EXPECT_TRUE(r.err.split(QLatin1Char('\n')).contains(QStringLiteral("catoptric-render: ") + QLatin1String(message)))
      << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
  // For the quick set-up's unknown mirror only the message is checked; it lists the four mirrors
  // the set-up knows.
  const CliRun quick = Render({QStringLiteral("--quick"), QStringLiteral("torus"), QStringLiteral("-o"), out});
  EXPECT_TRUE(quick.err.split(QLatin1Char('\n'))
                .contains(QStringLiteral("catoptric-render: --quick: \"torus\" is no mirror the quick set-up knows: "
                                         "give cylinder, cone, sphere, ellipsoid.")))
    << quick.err.toStdString();
}

TEST_F(RenderCli, ThreadCountsWriteTheSameFiles)
{
  const QString scene = SceneFile();
  QByteArray firstPrint, firstMapping, firstView;
  // Threads 1 and 3 set through the option, and 2 through CATOPTRIC_THREADS alone.
  const std::pair<QStringList, QString> runs[] = {
    {{QStringLiteral("--threads"), QStringLiteral("1")}, QString()},
    {{QStringLiteral("--threads"), QStringLiteral("3")}, QString()},
    {{}, QStringLiteral("2")},
  };
  for (const auto& [extra, variable] : runs) {
    // Labels the run in failure output, for example "--threads 3 env " or " env 2".
    const QString tag = extra.join(' ') + QStringLiteral(" env ") + variable;
    const CliRun r =
      Render(QStringList{scene, QStringLiteral("-o"), Path(QStringLiteral("t.png")), QStringLiteral("--mapping"),
                         Path(QStringLiteral("t.csv")), QStringLiteral("--eye-view"), Path(QStringLiteral("v.png"))} +
               extra,
             variable);
    ASSERT_EQ(r.code, 0) << tag.toStdString() << r.err.toStdString();
    QFile print(Path(QStringLiteral("t.png"))), mapping(Path(QStringLiteral("t.csv"))),
      view(Path(QStringLiteral("v.png")));
    ASSERT_TRUE(print.open(QIODevice::ReadOnly) && mapping.open(QIODevice::ReadOnly) && view.open(QIODevice::ReadOnly));
    // The first run's bytes become the reference, and each later run must write the same print,
    // mapping and eye view.
    if (firstPrint.isEmpty()) {
      firstPrint = print.readAll();
      firstMapping = mapping.readAll();
      firstView = view.readAll();
      continue;
    }
    EXPECT_EQ(print.readAll(), firstPrint) << tag.toStdString();
    EXPECT_EQ(mapping.readAll(), firstMapping) << tag.toStdString();
    EXPECT_EQ(view.readAll(), firstView) << tag.toStdString();
  }
}

// --view3d writes the 3-D view without a print file; bad view values are refused naming them.
TEST_F(RenderCli, View3DWritesTheViewAndRefusesBadValues)
{
  const QString scene = SceneFile();
  const QString view = Path(QStringLiteral("v.png"));
  // --view3d with no -o: a 90 × 70 view from the point 3,-6,8.
  const CliRun r =
    Render({scene, QStringLiteral("--view3d"), view, QStringLiteral("--size"), QStringLiteral("90x70"),
            QStringLiteral("--from"), QStringLiteral("3,-6,8"), QStringLiteral("--dpi"), QStringLiteral("50")});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  QImage image(view);
  // The image has exactly the --size asked for.
  EXPECT_EQ(image.size(), QSize(90, 70));
  // Each case must quote the refused value: a point given with two numbers or with a word, a size
  // with a side of 0 or a word. A --from equal to --look-at is refused as the same point.
  const std::pair<QStringList, const char*> cases[] = {
    {{QStringLiteral("--from"), QStringLiteral("1,2")}, "\"1,2\""},
    {{QStringLiteral("--look-at"), QStringLiteral("1,x,2")}, "\"1,x,2\""},
    {{QStringLiteral("--size"), QStringLiteral("0x10")}, "\"0x10\""},
    {{QStringLiteral("--size"), QStringLiteral("big")}, "\"big\""},
    {{QStringLiteral("--from"), QStringLiteral("1,2,3"), QStringLiteral("--look-at"), QStringLiteral("1,2,3")},
     "same point"},
  };
  const QString bad = Path(QStringLiteral("bad.png"));
  for (const auto& [extra, message] : cases) {
    const CliRun b = Render(QStringList{scene, QStringLiteral("--view3d"), bad} + extra);
    EXPECT_EQ(b.code, 2) << extra.join(' ').toStdString();
    EXPECT_TRUE(b.err.contains(QString::fromLatin1(message))) << b.err.toStdString();
    EXPECT_FALSE(QFile::exists(bad));
  }
  // The view's options without the view.
  const CliRun lone = Render({scene, QStringLiteral("-o"), bad, QStringLiteral("--size"), QStringLiteral("10x10")});
  EXPECT_EQ(lone.code, 2);
  EXPECT_TRUE(lone.err.contains(QStringLiteral("--view3d"))) << lone.err.toStdString();
}

}  // namespace
