// No include under src/ that its file does not use: the checker on made-up headers
// and trees for each way of using (or only seeming to use) an include, then on the
// real tree.

#include "support/paths.h"
#include "unused_includes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cctype>
#include <fstream>
#include <ostream>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Turns a case name into a test name made only of letters, digits and underscores, as the include
// house tests do.
std::string TestName(std::string name)
{
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)))
      ch = '_';
  return name;
}

// Names are the declarations at namespace level; Members are what class bodies bring, and they
// count only when reached after '.' or "->".
struct DeclarationCase {
  const char* name;
  const char* header;
  std::set<std::string> names;
  std::set<std::string> members;
};

// Failures and test names show only the case's name, not its header text.
void PrintTo(const DeclarationCase& c, std::ostream* os) { *os << c.name; }

class DeclaredNamesCheck : public testing::TestWithParam<DeclarationCase> {};

TEST_P(DeclaredNamesCheck, ReadsExactlyTheNamesAndMembers)
{
  // The header text is parsed directly, with no file behind it.
  const HeaderNames read = DeclaredNames(GetParam().header);
  EXPECT_EQ(read.Names, GetParam().names);
  EXPECT_EQ(read.Members, GetParam().members);
}

// In these cases, template parameters and a namespace's own name are no names, while a namespace
// alias, a using-declaration and a function pointer typedef each give one. Macro names come from
// #define, and the macro's continued lines are dropped. Words inside comments, strings and raw
// strings, and after a digit separator, declare nothing. An override, an operator, a nested type
// and its fields bring no member. A constructor brings the class name as a member, and a
// bit-field's name is read before its width.
INSTANTIATE_TEST_SUITE_P(
  Headers, DeclaredNamesCheck,
  testing::Values(
    // Members are not the header's names: a file naming them has the class from elsewhere too.
    DeclarationCase{
      "classes and enumerators",
      "class tA;\nstruct alignas(16) tB final : public tA {\n  int Member;\n  void F() { Member = 1; }\n};\n"
      "enum class Kind : int { kOne = 1, kTwo = (kOne << 1), };\nenum Plain { pX, pY };\n",
      {"tA", "tB", "Kind", "kOne", "kTwo", "Plain", "pX", "pY"},
      {"Member", "F"}},
    DeclarationCase{"functions, variables and aliases",
                    "QString Name(int kind);\ninline int Twice(int x) { return 2 * x; }\nstruct tAfter {};\n"
                    "constexpr double kPi = 3.14;\nextern const int kCount;\ninline const QString kTitle(\"x\");\n"
                    "constexpr std::array<int, 2> kPair{1, 2};\nusing Scalar = long double;\nusing std::swap;\n"
                    "typedef int Legacy;\ntypedef void (*Callback)(int);\n",
                    {"Name", "Twice", "tAfter", "kPi", "kCount", "kTitle", "kPair", "Scalar", "swap", "Legacy",
                     "Callback"},
                    {}},
    DeclarationCase{
      "names inside namespaces and templates",
      "namespace catoptric::detail {\ntemplate <typename T, int N = 3>\nstruct tBox { T v[N]; };\n"
      "template <typename T>\nT Clamp(T v)\n{\n  return v;\n}\n}  // namespace catoptric::detail\n"
      "namespace fs = std::filesystem;\nusing namespace std::literals;\nextern \"C\" {\nint c_call();\n}\n",
      {"tBox", "Clamp", "fs", "c_call"},
      {"v"}},
    // An operator's body must end its declaration like any function's, or the next is lost.
    DeclarationCase{"macros and operators",
                    "#define CATOPTRIC_CHECK(x) \\\n  do {                   \\\n  } while (0)\n"
                    "struct tV {};\ninline bool operator==(tV, tV) { return true; }\nstruct tW {};\n"
                    "const auto kLambda = [](int) { return 1; };\nstruct tZ {};\n",
                    {"CATOPTRIC_CHECK", "tV", "tW", "kLambda", "tZ"},
                    {}},
    DeclarationCase{
      "comments and literals declare nothing",
      "// struct tInComment {};\n/* enum Gone { gA }; */\nconst char* kText = \"struct tInText {};\";\n"
      "const char* kRaw = R\"x(int InRaw();)x\";\nconstexpr int kMillion = 1'000'000;\nchar kQuote = '\"';\n"
      "struct tLast {};\n",
      {"kText", "kRaw", "kMillion", "kQuote", "tLast"},
      {}},
    // An override is reached through its base's header; a nested type is named with its class.
    DeclarationCase{"the members a class brings",
                    "class tcamera : public tBody {\n  Q_OBJECT\npublic:\n  tcamera(tVector Eye);\n"
                    "  std::unique_ptr<tRayObject> Clone() const override { return CloneOf(*this); }\n"
                    "  void PictureRay(Scalar p, Scalar q, tRay& Ray) const;\n"
                    "  bool operator==(const tcamera&) const = default;\n  int Projection = prPerspective;\n"
                    "  std::map<int, int> Marks;\n  tVector Right, Up, ViewDirection{0, 1, 0};\n  unsigned Flags : 3;\n"
                    "  using tBody::Draw;\n  struct Inner {\n    int Hidden;\n  };\n\nprotected:\n"
                    "  void Fit() { Projection = 0; }\nsignals:\n  void Moved();\n};\n",
                    {"tcamera"},
                    {"tcamera", "PictureRay", "Projection", "Marks", "Right", "Up", "ViewDirection", "Flags", "Draw",
                     "Fit", "Moved"}}),
  [](const testing::TestParamInfo<DeclarationCase>& info) { return TestName(info.param.name); });

using Files = std::vector<std::pair<const char*, const char*>>;

// Unused lists each flagged include as "file: #include line", with files in sorted order and each
// file's includes in line order.
struct TreeCase {
  const char* name;
  Files files;
  std::vector<std::string> unused;
};

void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

class UnusedIncludesCheck : public testing::TestWithParam<TreeCase> {};

// Writes the case's files into a fresh temporary folder and compares the full list, order
// included.
TEST_P(UnusedIncludesCheck, FindsExactlyTheUnusedIncludes)
{
  // The whole made-up tree goes away with the temporary folder at the end of the test.
  const QTemporaryDir dir;
  const fs::path root(dir.path().toStdString());
  for (const auto& [name, text] : GetParam().files) {
    fs::create_directories((root / name).parent_path());
    // Each file is closed at the end of its statement, before the check reads the tree.
    std::ofstream(root / name) << text;
  }
  // The temporary folder stands in as the src folder.
  EXPECT_EQ(UnusedIncludes(root), GetParam().unused);
}

// One class, one enumerator, one function and one macro, so each case can use the header through
// exactly one kind of name.
const char* const kHeader = "#pragma once\nstruct tA {};\nenum Mode { mFast };\nint Count();\n#define A_MAX 3\n";

INSTANTIATE_TEST_SUITE_P(
  MadeUpTrees, UnusedIncludesCheck,
  testing::Values(
    TreeCase{"each kind of name uses the header",
             {{"low/A.h", kHeader},
              {"mid/Class.cpp", "#include \"low/A.h\"\ntA a;\n"},
              {"mid/Enumerator.cpp", "#include \"low/A.h\"\nint m = mFast;\n"},
              {"mid/Function.h", "#pragma once\n#include \"low/A.h\"\ninline int Twice() { return 2 * Count(); }\n"},
              {"mid/Macro.cpp", "#include \"low/A.h\"\n#if A_MAX > 2\n#endif\n"}},
             {}},
    TreeCase{"an unused project header, in a header and in a source",
             {{"low/A.h", kHeader},
              {"low/B.h", "#pragma once\nstruct tB {};\n"},
              {"mid/C.h", "#pragma once\n#include \"low/A.h\"\n#include \"low/B.h\"\nstruct tC { tB b; };\n"},
              {"mid/C.cpp", "#include \"mid/C.h\"\n\n#include \"low/B.h\"\nint f() { return 1; }\n"}},
             {"mid/C.cpp: #include \"low/B.h\"", "mid/C.h: #include \"low/A.h\""}},
    TreeCase{"a name only in a comment or a literal is no use",
             {{"low/A.h", kHeader},
              {"mid/B.cpp", "#include \"low/A.h\"\n#include <vector>\n// tA and std::vector\n/* mFast\n Count() */\n"
                            "const char* s = \"tA\";\nconst char* r = R\"x(std::vector<tA>)x\";\nchar c = 'A';\n"}},
             {"mid/B.cpp: #include \"low/A.h\"", "mid/B.cpp: #include <vector>"}},
    TreeCase{"members reached with . or ->",
             {{"low/Base.h", "#pragma once\nstruct tBase {\n  virtual void Draw();\n};\n"},
              {"low/Cam.h", "#pragma once\n#include \"low/Base.h\"\nstruct tCam : tBase {\n  int Eye;\n"
                            "  void Draw() override;\n};\n"},
              {"low/View.h", "#pragma once\nstruct tCam;\nstruct tView {\n  tCam* Camera;\n};\n"},
              {"mid/Reach.cpp", "#include \"low/Cam.h\"\n#include \"low/View.h\"\n"
                                "int Eye(const tView& v) { return v.Camera->Eye; }\n"},
              {"mid/Bare.cpp", "#include \"low/Cam.h\"\nint Eye = 1;\n"},
              {"mid/Draw.cpp", "#include \"low/Base.h\"\n#include \"low/Cam.h\"\nvoid F(tBase* b) { b->Draw(); }\n"}},
             {"mid/Bare.cpp: #include \"low/Cam.h\"", "mid/Draw.cpp: #include \"low/Cam.h\""}},
    TreeCase{"a source needs nothing of its own header",
             {{"low/A.h", kHeader}, {"low/A.cpp", "#include \"low/A.h\"\nstatic int x;\n"}},
             {}},
    TreeCase{"what the own header declares but does not include",
             {{"low/A.h", kHeader},
              {"mid/B.h", "#pragma once\nstruct tA;\nclass QMenu;\nstruct tB {\n  tA* a;\n  QMenu* menu;\n};\n"},
              {"mid/B.cpp", "#include \"mid/B.h\"\n\n#include \"low/A.h\"\n\n#include <QMenu>\n"
                            "void F(tB& b) { b.menu->clear(); }\n"},
              {"mid/C.h", "#pragma once\n#include \"low/A.h\"\nstruct tC {\n  tA a;\n};\n"},
              {"mid/C.cpp", "#include \"mid/C.h\"\n\n#include \"low/A.h\"\n"}},
             {"mid/C.cpp: #include \"low/A.h\""}},
    TreeCase{"a source defining another header's class members",
             {{"ui/W.h", "#pragma once\nclass QMenu;\nclass tW {\n  void Fill();\n  QMenu* menu_;\n};\n"},
              {"ui/WFiles.cpp", "#include \"ui/W.h\"\n\n#include <QMenu>\n\nvoid tW::Fill() { menu_->clear(); }\n"},
              {"ui/Other.cpp", "#include \"ui/W.h\"\n\n#include <QMenu>\n\nvoid Use(tW& w) {}\n"}},
             {"ui/Other.cpp: #include <QMenu>"}},
    TreeCase{"a namesake header in another folder is not the source's own",
             {{"low/A.h", kHeader}, {"mid/A.h", "#pragma once\n"}, {"mid/A.cpp", "#include \"low/A.h\"\n"}},
             {"mid/A.cpp: #include \"low/A.h\""}},
    TreeCase{"an include whose line says how it is used",
             {{"low/A.h", kHeader},
              {"mid/B.cpp",
               "#include \"low/A.h\"  // used: a tA* passed as its base\n#include <vector>  // vectors\n"}},
             {"mid/B.cpp: #include <vector>"}},
    TreeCase{"an include in a comment is no include",
             {{"low/A.h", kHeader}, {"mid/B.cpp", "// #include \"low/A.h\"\n/*\n#include <map>\n*/\nint b;\n"}},
             {}},
    TreeCase{"Qt class headers",
             {{"ui/W.cpp", "#include <QImage>\n#include <QTimer>\n#include <QtGui/QColor>\n#include <QRectF>\n"
                           "QImage image;\nQColor color;\nQRect rect;\n"},
              {"ui/X.cpp", "#include <QtMath>\n#include <QtGlobal>\n#include <QStringBuilder>\n#include <QDebug>\n"
                           "#include <QStatusBar>\ndouble r = qDegreesToRadians(1.0);\n"
                           "void W::F() { statusBar()->clearMessage(); }\n"}},
             {"ui/W.cpp: #include <QTimer>", "ui/X.cpp: #include <QDebug>"}},
    TreeCase{"standard headers with certain names",
             {{"app/S.cpp", "#include <cmath>\n#include <map>\n#include <memory>\n#include <utility>\n"
                            "#include <vector>\n#include <unistd.h>\n#include <cstdint>\n"
                            "std::vector<float> v{std::sqrtf(2.f)};\n// std::unique_ptr\nstd::uint8_t byte;\n"}},
             {"app/S.cpp: #include <map>", "app/S.cpp: #include <memory>"}},
    TreeCase{"an include naming no file is left to the include house",
             {{"mid/B.cpp", "#include \"low/Gone.h\"\n"}},
             {}}),
  [](const testing::TestParamInfo<TreeCase>& info) { return TestName(info.param.name); });

// Runs the check on the real tree, with each unused include as its own failure, so one run lists
// them all.
TEST(UnusedIncludes, TheSourceTreeUsesEveryInclude)
{
  for (const std::string& include : UnusedIncludes(fs::path(catoptric::test::SourceDir()) / "src"))
    ADD_FAILURE() << "unused: " << include << " (the file names nothing the header declares; remove the include)";
}

}  // namespace
