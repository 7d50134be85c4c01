// Per-kind knowledge lives in the bodies: no switch or if-chain over the body kinds
// outside src/objects/, so a new kind is a new body and a row in the kinds table, and
// no view, sheet or window has a case to add.

#include "support/paths.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The kinds' names as scene/RayObject.h numbers them ("okCone = 0,"), as one
// alternative of a regular expression: "okCone|okSphere|...".
std::string KindNames(const fs::path& src)
{
  static const std::regex numbered(R"(^\s*(ok[A-Z]\w*)\s*=\s*\d+\s*,)");
  std::ifstream in(src / "scene" / "RayObject.h");
  std::string line, names;
  std::smatch m;
  // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict, wrongly) about a string
  // built from a literal and a temporary.
  while (std::getline(in, line))
    if (std::regex_search(line, m, numbered)) {
      if (!names.empty())
        names += '|';
      names += m[1].str();
    }
  return names;
}

// A line that picks between the kinds: a case label naming one, an "else if" naming
// one, or two different kinds in one condition. Naming one kind alone (the camera is
// the eye, the anamorphosis is no body) is no choice between them.
class KindChoice {
public:
  explicit KindChoice(const std::string& names)
    : kindCase_(R"(\bcase\s+()" + names + R"()\s*:)"), elseIf_(R"(\belse\s+if\b.*\b()" + names + R"()\b)"),
      kind_(R"(\b()" + names + R"()\b)")
  {}
  bool In(const std::string& line) const
  {
    if (std::regex_search(line, kindCase_) || std::regex_search(line, elseIf_))
      return true;
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), kind_); it != std::sregex_iterator(); ++it)
      named.insert(it->str());
    return named.size() >= 2;
  }

private:
  std::regex kindCase_, elseIf_, kind_;
};

// Every such line (comments left out) in the sources under src, outside src/objects,
// as "file:line".
std::vector<std::string> KindSwitches(const fs::path& src)
{
  const std::string names = KindNames(src);
  EXPECT_FALSE(names.empty()) << "no kinds numbered in " << (src / "scene" / "RayObject.h");
  if (names.empty())
    return {};
  const KindChoice choice(names);
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& file = entry.path();
    if (!entry.is_regular_file() || (file.extension() != ".cpp" && file.extension() != ".h"))
      continue;
    const fs::path relative = fs::relative(file, src);
    if (*relative.begin() == "objects")
      continue;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::size_t comment = line.find("//");
      if (choice.In(comment == std::string::npos ? line : line.substr(0, comment)))
        found.push_back(relative.generic_string() + ":" + std::to_string(number));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(KindsHouse, FindsAChoiceBetweenTheKindsOutsideTheBodies)
{
  QTemporaryDir dir;
  const fs::path root(dir.path().toStdString());
  const auto write = [&](const char* name, const char* text) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  };
  write("scene/RayObject.h",
        "enum ObjectKind : int {\n  okCone = 0,\n  okSphere = 1,\n  okCylinder = 2,\n  okPlane = 3,\n  okCamera = 4,\n"
        "  okAnamorph = 5,\n};\n");
  write("objects/Kinds.cpp", "switch (k) {\ncase okSphere: return 1;\n}\n");
  write("app/View.cpp", "int f(int k)\n{\n  switch (k) {\n  case okSphere: return 1;\n  case okCone : return 2;\n");
  write("app/Paper.cpp", "if (k != okPlane && k != okCylinder)\n  return;\n");
  write("ui/Chain.cpp", "if (k == okSphere)\n  a();\nelse if (k == okCone)\n  b();\n");
  write("ui/Window.cpp", "// case okPlane, okCone are not here\nif (k == okCamera) {}\nif (k != okAnamorph) {}\n");
  write("cli/Size.cpp", "bool okW = false, okH = false;\nelse if (okW) {}\n");
  EXPECT_EQ(KindSwitches(root),
            (std::vector<std::string>{"app/Paper.cpp:1", "app/View.cpp:4", "app/View.cpp:5", "ui/Chain.cpp:3"}));
}

TEST(KindsHouse, NoChoiceBetweenTheKindsOutsideTheBodies)
{
  for (const std::string& place : KindSwitches(fs::path(catoptric::test::SourceDir()) / "src"))
    ADD_FAILURE() << "a choice between the body kinds outside src/objects/: " << place
                  << " (ask the body instead: tBody and objects/Kinds)";
}

}  // namespace
