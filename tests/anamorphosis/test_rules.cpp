// The rules an anamorphosis's parts follow, one table of cases: the set-up dialog,
// the scene loader and the creation all ask them, so they cannot disagree.

#include "anamorph_fixture.h"
#include "anamorphosis/Rules.h"
#include "objects/Cone.h"

namespace {

// Each row has exactly one fault, so the order of the checks shows: "no paper" passes a valid
// camera, mirror and picture, and the two rows with a null mirror show that the mirror is
// optional.
TEST_F(AnamorphTest, RulesFindTheFirstFaultOfTheParts)
{
  tcamera* camera = AddCamera(NullVec, YVec);
  tSphere* sphere = Add(std::make_unique<tSphere>(Vec(0, 5, 0), 1.0L));
  tCone* cone = Add(std::make_unique<tCone>(Vec(0, 5, 0), 1.0L, 1.0L));
  tCyl* cylinder = Add(std::make_unique<tCyl>(Vec(0, 5, 0), 1.0L));
  tPlane* plane = Add(std::make_unique<tPlane>(NullVec, ZVec));
  const struct {
    const char* name;
    tRayObject *camera, *mirror, *paper;
    bool picture;
    AnamorphFault fault;
  } cases[] = {
    {"nothing", nullptr, nullptr, nullptr, false, AnamorphFault::NoCamera},
    {"no paper", camera, sphere, nullptr, true, AnamorphFault::NoPaper},
    {"a sphere as camera", sphere, nullptr, plane, true, AnamorphFault::NotACamera},
    {"no picture", camera, sphere, plane, false, AnamorphFault::NoPicture},
    {"the camera as mirror", camera, camera, plane, true, AnamorphFault::CameraAsMirror},
    {"a sphere as paper", camera, nullptr, sphere, true, AnamorphFault::PaperNotCarried},
    {"a cone as paper", camera, sphere, cone, true, AnamorphFault::PaperNotCarried},
    {"the camera as paper", camera, sphere, camera, true, AnamorphFault::PaperNotCarried},
    {"a plane as paper", camera, sphere, plane, true, AnamorphFault::None},
    {"a cylinder as paper, no mirror", camera, nullptr, cylinder, true, AnamorphFault::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckAnamorphParts(c.camera, c.mirror, c.paper, c.picture), c.fault) << c.name;
}

// Both bounds are inclusive: 1024 and 1/1024 pass, while 1024.5 and 1/2048 fail; zero and negative
// values give IndexNotPositive rather than IndexOutOfRange.
TEST(AnamorphRules, RefractiveIndexLiesBetweenOneOver1024And1024)
{
  const struct {
    Ext index;
    AnamorphFault fault;
  } cases[] = {
    {1.33L, AnamorphFault::None},
    {1024, AnamorphFault::None},
    {1.0L / 1024, AnamorphFault::None},
    {1500, AnamorphFault::IndexOutOfRange},
    {1024.5L, AnamorphFault::IndexOutOfRange},
    {1.0L / 2048, AnamorphFault::IndexOutOfRange},
    {0, AnamorphFault::IndexNotPositive},
    {-1.5L, AnamorphFault::IndexNotPositive},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckRefractiveIndex(c.index), c.fault) << double(c.index);
}

TEST(AnamorphRules, FaultTextsNameWhatIsWrong)
{
  tCone cone(NullVec, 1.0L, 1.0L);
  // The third argument is the index as typed; " 1500 " appears trimmed as "not 1500", and
  // 0.0009765625 is 1/1024 written out.
  EXPECT_EQ(AnamorphFaultText(AnamorphFault::IndexOutOfRange, nullptr, QStringLiteral(" 1500 ")),
            QStringLiteral("The refractive index must lie between 0.0009765625 and 1024, not 1500."));
  EXPECT_EQ(AnamorphFaultText(AnamorphFault::IndexNotPositive, nullptr, QStringLiteral("-2")),
            QStringLiteral("The refractive index must be greater than 0, not -2."));
  // The body argument names its kind in the text ("A cone").
  EXPECT_EQ(AnamorphFaultText(AnamorphFault::PaperNotCarried, &cone, QString()),
            QStringLiteral("A cone cannot carry the paper: choose a plane or a cylinder as paper."));
  EXPECT_TRUE(AnamorphFaultText(AnamorphFault::None, nullptr, QString()).isEmpty());
}

// The creation asks the same rules: nothing is made of parts the dialog would refuse.
TEST_F(AnamorphTest, CreationRefusesWhatTheRulesRefuse)
{
  tcamera* camera = AddCamera(NullVec, YVec);
  // A second camera, so that a camera appears as mirror or paper while a valid camera is also
  // given.
  tcamera* other = AddCamera(Vec(0, 5, 0), YVec);
  tSphere* sphere = Add(std::make_unique<tSphere>(Vec(0, 5, 0), 1.0L));
  tPlane* plane = Add(std::make_unique<tPlane>(NullVec, ZVec));
  const QString file = WritePicture(QStringLiteral("p.bmp"), 10, 10);
  const struct {
    const char* name;
    tRayObject *mirror, *paper;
    Ext index;
    const char* says;
  } cases[] = {
    {"the camera as mirror", other, plane, 1, "camera cannot be the mirror"},
    {"the camera as paper", nullptr, other, 1, "camera cannot carry the paper"},
    {"an index of 1500", sphere, plane, 1500, "not 1500"},
  };
  for (const auto& c : cases) {
    try {
      tAnamorph::Create(camera, c.mirror, c.paper, file, atRefraction, c.index);
      ADD_FAILURE() << c.name << ": made";
    } catch (const EUserError& e) {
      EXPECT_TRUE(e.Message.contains(QLatin1String(c.says))) << c.name << ": " << e.Message.toStdString();
    }
  }
  // A refused creation leaves the camera's half height unchanged at 1, so no refit happened.
  EXPECT_EQ(Ext(camera->HalfHeight), 1.0L) << "the camera is untouched";
}

}  // namespace
