// The main window's two picture commands: "Load new picture ..." and "Insert new picture ".

#include "anamorph_fixture.h"

#include <QFile>

#include <cmath>

namespace {

// A 100 x 100 anamorphosis of a unit sphere at y = 5 seen from the origin along Y, onto the plane
// z = −1, built and calculated before each test.
class PictureCommandTest : public AnamorphTest {
public:
  void SetUp() override
  {
    AnamorphTest::SetUp();
    camera = AddCamera(NullVec, YVec);
    sphere = Add(std::make_unique<tSphere>(Vec(0, 5, 0), 1.0L));
    plane = Add(std::make_unique<tPlane>(Vec(0, 0, -1), ZVec));
    ana = AddAnamorph(camera, sphere, plane, 100, 100);
    ana->Calculate();
    view->Redraw();
    ASSERT_TRUE(ana->Calculated);
    // Cleared after the set-up redraw, so the tests count only redraws caused by the command under
    // test.
    redraws = 0;
  }

  // The scene as a command found it: same picture, camera not marked, not redrawn.
  void ExpectUnchanged()
  {
    // MakePicture(100, 100) is the picture SetUp started with.
    EXPECT_TRUE(SamePicture(*ana->Picture, MakePicture(100, 100)));
    EXPECT_FALSE(camera->Changed);
    EXPECT_EQ(redraws, 0);
    EXPECT_TRUE(ana->Calculated);
  }

  // A replaced (or kept) picture: the camera is marked, the scene redrawn, the fit follows the picture.
  void ExpectReplaced(int w, int h)
  {
    EXPECT_TRUE(SamePicture(*ana->Picture, MakePicture(w, h)));
    EXPECT_TRUE(camera->Changed);
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(ana->Calculated);
    // The camera is refit to the picture: for h = 40 the half height is 20 × PixelSize, rounded
    // through Scalar so that exact equality holds.
    EXPECT_EQ(Ext(camera->HalfHeight), Ext(Scalar(h * ana->PixelSize * 0.5L)));
  }

  tcamera* camera = nullptr;
  tSphere* sphere = nullptr;
  tPlane* plane = nullptr;
  tAnamorph* ana = nullptr;
};

TEST_F(PictureCommandTest, LoadNewPictureFromChosenFile)
{
  // dialogs.answer is the path the open-file dialog returns.
  dialogs.answer = WritePicture(QStringLiteral("new.bmp"), 50, 40);
  LoadNewPicture(*view);
  EXPECT_EQ(dialogs.opened, 1);
  ExpectReplaced(50, 40);
  // The refit follows the new picture: its corners graze the sphere as the old ones did.
  const double grazing = 0.0028868 * std::hypot(50.0, 50.0) / std::hypot(25.0, 20.0);
  EXPECT_NEAR(Ext(ana->PixelSize), grazing, grazing * 0.005);
}

TEST_F(PictureCommandTest, LoadNewPictureCancelledStillMarksCamera)
{
  // With no answer the dialog counts as cancelled, yet the old picture is kept, the camera marked
  // and the scene redrawn.
  LoadNewPicture(*view);
  EXPECT_EQ(dialogs.opened, 1);
  ExpectReplaced(100, 100);
}

TEST_F(PictureCommandTest, BadPictureFileLeavesEverything)
{
  struct Case {
    const char* name;
    // A function pointer taking the fixture, so each captureless lambda can use dir and
    // WritePicture when the case runs.
    QString (*file)(PictureCommandTest&);
    bool userError;  // else a file error
    const char* message;
  };
  const Case cases[] = {
    {"missing", [](PictureCommandTest& t) { return t.dir.filePath(QStringLiteral("gone.bmp")); }, false, "gone.bmp"},
    {"truncated JPEG",
     [](PictureCommandTest& t) {
       const QString path = t.WritePicture(QStringLiteral("x.jpg"), 40, 30, "JPEG");
       QFile f(path);
       EXPECT_TRUE(f.open(QIODevice::ReadWrite));
       // Cuts the JPEG to two thirds of its length, so the load fails part way through the data.
       EXPECT_TRUE(f.resize(f.size() * 2 / 3));
       return path;
     },
     false, "x.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.answer = c.file(*this);
    try {
      LoadNewPicture(*view);
      ADD_FAILURE() << "no error";
    } catch (const ECatoptric& e) {
      // Both rows expect an EFileError rather than an EUserError.
      EXPECT_EQ(c.userError, dynamic_cast<const EUserError*>(&e) != nullptr);
      EXPECT_EQ(!c.userError, dynamic_cast<const EFileError*>(&e) != nullptr);
      EXPECT_TRUE(e.Message.contains(QLatin1String(c.message))) << e.Message.toStdString();
    }
    ExpectUnchanged();
  }
}

TEST_F(PictureCommandTest, InsertNewPictureFromClipboard)
{
  clipboard.SetBitmap(MakePicture(60, 30));
  InsertNewPicture(*view);
  ExpectReplaced(60, 30);
}

TEST_F(PictureCommandTest, LoadNewPictureTakesOtherFormatsAndLargePictures)
{
  dialogs.answer = WritePicture(QStringLiteral("new.png"), 50, 40, "PNG");
  LoadNewPicture(*view);
  ExpectReplaced(50, 40);
  EXPECT_EQ(ana->FullPicture, nullptr);

  // 1001 rows exceed the 1000 kept in Picture; the full bitmap stays in FullPicture and its file
  // in PictureFile.
  dialogs.answer = WritePicture(QStringLiteral("big.bmp"), 3, 1001);
  LoadNewPicture(*view);
  EXPECT_EQ(ana->Picture->Width(), 3);
  EXPECT_EQ(ana->Picture->Height(), 1000);
  ASSERT_NE(ana->FullPicture, nullptr);
  EXPECT_TRUE(SamePicture(*ana->FullPicture, MakePicture(3, 1001)));
  EXPECT_EQ(ana->PictureFile, dialogs.answer);

  // A picture that fits drops the large one.
  clipboard.SetBitmap(MakePicture(1001, 1));
  InsertNewPicture(*view);
  EXPECT_EQ(ana->Picture->Width(), 1000);
  EXPECT_EQ(ana->Picture->Height(), 1);
  clipboard.SetBitmap(MakePicture(60, 30));
  InsertNewPicture(*view);
  EXPECT_EQ(ana->FullPicture, nullptr);
}

TEST_F(PictureCommandTest, InsertRefusesEmptyClipboard)
{
  struct Case {
    const char* name;
    // With w = 0 SetBitmap is skipped and clipboard.has stays false.
    int w, h;  // 0 x 0: nothing on the clipboard
    const char* message;
  };
  const Case cases[] = {{"empty clipboard", 0, 0, "0 x 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clipboard.has = false;
    if (c.w > 0)
      clipboard.SetBitmap(MakePicture(c.w, c.h));
    try {
      InsertNewPicture(*view);
      ADD_FAILURE() << "no error";
    } catch (const EUserError& e) {
      EXPECT_TRUE(e.Message.contains(QLatin1String(c.message))) << e.Message.toStdString();
    }
    ExpectUnchanged();
  }
}

// Once the anamorphosis is removed, neither command opens a dialog, marks the camera or redraws.
TEST_F(PictureCommandTest, CommandsWithoutAnamorphosisDoNothing)
{
  view->RemoveObject(ana);
  redraws = 0;
  clipboard.SetBitmap(MakePicture(5, 5));
  dialogs.answer = WritePicture(QStringLiteral("new.bmp"), 5, 5);
  LoadNewPicture(*view);
  InsertNewPicture(*view);
  EXPECT_EQ(dialogs.opened, 0);
  EXPECT_FALSE(camera->Changed);
  EXPECT_EQ(redraws, 0);
}

}  // namespace
