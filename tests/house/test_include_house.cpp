// No circle of includes and no include pointing up, in a made-up tree for each
// fault the check must find, and in the real one.

#include "include_house.h"
#include "support/paths.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::pair<const char*, const char*>>;

// A src/ tree with the layers low, mid, high and the given files.
class MadeUpTree {
public:
  // The layer list is written across a line break, so every case also checks that ReadLayers reads
  // past it; the case's own files are written after it.
  explicit MadeUpTree(const Files& files)
  {
    Write("CMakeLists.txt", "set(CATOPTRIC_LAYERS low mid\n  high)\n");
    for (const auto& [name, text] : files)
      Write(name, text);
  }
  // QTemporaryDir removes its folder, with everything in it, when the tree is destroyed at the end
  // of the test.
  fs::path Root() const { return fs::path(dir_.path().toStdString()); }

private:
  void Write(const std::string& name, const std::string& text)
  {
    const fs::path file = Root() / name;
    // Creates the folders first, so a name like "app/Main.cpp" can be written directly.
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // house is read.
    std::ofstream(file) << text;
  }
  QTemporaryDir dir_;
};

// Each expected list is compared whole, order included, against what Circles, UpwardIncludes and
// Unresolved give for the case's files.
struct HouseCase {
  const char* name;
  Files files;
  std::vector<std::string> circles;
  std::vector<std::string> upward;
  std::vector<std::string> unresolved;
};

// Test names and failures show the case by its name.
void PrintTo(const HouseCase& c, std::ostream* os) { *os << c.name; }

class IncludeHouseCheck : public testing::TestWithParam<HouseCase> {};

TEST_P(IncludeHouseCheck, FindsExactlyTheFaults)
{
  const HouseCase& c = GetParam();
  const MadeUpTree tree(c.files);
  const IncludeHouse house = ReadIncludeHouse(tree.Root());
  // Every made-up tree has the same three layers from its CMakeLists.txt.
  EXPECT_EQ(house.Layers, (std::vector<std::string>{"low", "mid", "high"}));
  EXPECT_EQ(Circles(house), c.circles);
  EXPECT_EQ(UpwardIncludes(house), c.upward);
  EXPECT_EQ(house.Unresolved, c.unresolved);
}

// In these cases app, ui and cli are top folders, and an angle-bracket include such as <vector>
// adds no edge. An include written as "   #  include" with extra spaces still counts. "A.h" in
// low/A.cpp is unresolved because includes are looked up under the src root, not beside the file.
INSTANTIATE_TEST_SUITE_P(
  MadeUpTrees, IncludeHouseCheck,
  testing::Values(HouseCase{"downward only",
                            {{"low/A.h", ""},
                             {"mid/B.h", "#include \"low/A.h\"\n"},
                             {"high/C.cpp", "#include \"mid/B.h\"\n#include <vector>\n"},
                             {"app/Main.cpp", "#include \"high/C.h\"\n"},
                             {"high/C.h", ""}},
                            {},
                            {},
                            {}},
                  // The header and its source are one unit: a base whose source includes a
                  // derived header is a circle though no header includes itself.
                  HouseCase{"factory in the base's source",
                            {{"mid/Base.h", ""},
                             {"mid/Base.cpp", "#include \"mid/Base.h\"\n#include \"mid/Derived.h\"\n"},
                             {"mid/Derived.h", "#include \"mid/Base.h\"\n"}},
                            {"mid/Base -> mid/Derived -> mid/Base"},
                            {},
                            {}},
                  HouseCase{"three headers round",
                            {{"low/A.h", "#include \"low/B.h\"\n"},
                             {"low/B.h", "#include \"low/C.h\"\n"},
                             {"low/C.h", "   #  include \"low/A.h\"\n"}},
                            {"low/A -> low/B -> low/C -> low/A"},
                            {},
                            {}},
                  HouseCase{"a lower layer uses a higher one",
                            {{"low/A.cpp", "#include \"high/C.h\"\n"}, {"high/C.h", ""}},
                            {},
                            {"low/A -> high/C (low may not use high)"},
                            {}},
                  HouseCase{"a layer uses a top folder",
                            {{"mid/B.cpp", "#include \"ui/Window.h\"\n"}, {"ui/Window.h", ""}},
                            {},
                            {"mid/B -> ui/Window (mid may not use ui)"},
                            {}},
                  HouseCase{"top folders side by side",
                            {{"cli/Main.cpp", "#include \"ui/Window.h\"\n"},
                             {"ui/Window.h", "#include \"low/A.h\"\n"},
                             {"low/A.h", ""}},
                            {},
                            {"cli/Main -> ui/Window (cli may not use ui)"},
                            {}},
                  HouseCase{"an include naming no file",
                            {{"low/A.cpp", "#include \"low/Gone.h\"\n#include \"A.h\"\n"}, {"low/A.h", ""}},
                            {},
                            {},
                            {"low/A.cpp: low/Gone.h", "low/A.cpp: A.h"}}),
  [](const testing::TestParamInfo<HouseCase>& info) {
    // Test names may hold only letters, digits and underscores: "downward only" becomes
    // "downward_only".
    std::string name = info.param.name;
    for (char& ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch)))
        ch = '_';
    return name;
  });

TEST(IncludeHouse, TheSourceTreeHasNoCircleAndNoIncludePointingUp)
{
  const IncludeHouse house = ReadIncludeHouse(fs::path(catoptric::test::SourceDir()) / "src");
  // Both assertions stop the test before the real checks when the folder read held no layer list
  // or few files, so an empty read never passes.
  ASSERT_GE(house.Layers.size(), 5u) << "the layers come from src/CMakeLists.txt";
  ASSERT_GT(house.Uses.size(), 50u) << "the tree was read";
  // ADD_FAILURE lets every circle, upward include and unresolved include be reported in one run.
  for (const std::string& circle : Circles(house))
    ADD_FAILURE() << "circle: " << circle;
  for (const std::string& up : UpwardIncludes(house))
    ADD_FAILURE() << "points up: " << up;
  for (const std::string& include : house.Unresolved)
    ADD_FAILURE() << "names no file under src/: " << include;
}

// The printed sheet is its own layer: above the painters whose print it lays out,
// below the use cases that write it.
TEST(IncludeHouse, TheSheetLiesBetweenThePaintersAndTheUseCases)
{
  const IncludeHouse house = ReadIncludeHouse(fs::path(catoptric::test::SourceDir()) / "src");
  // The layer's index from the bottom; a layer that is not listed gives Layers.size().
  const auto at = [&](const std::string& layer) {
    return std::find(house.Layers.begin(), house.Layers.end(), layer) - house.Layers.begin();
  };
  // Asserted first, so the comparisons below never run without a sheet layer.
  ASSERT_NE(std::find(house.Layers.begin(), house.Layers.end(), "sheet"), house.Layers.end())
    << "sheet is one of the layers";
  EXPECT_LT(at("painters"), at("sheet"));
  EXPECT_LT(at("sheet"), at("app"));
  // A unit is a key of Uses when its header or its source exists under src/sheet/.
  for (const char* unit : {"sheet/PrintSheet", "sheet/PageLayout", "sheet/PrintChecks"})
    EXPECT_TRUE(house.Uses.contains(unit)) << unit << " lives in sheet/";
}

}  // namespace
