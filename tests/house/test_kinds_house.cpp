// Per-kind knowledge lives in the bodies: no switch over the body kinds outside
// src/objects/, so a new kind is a new body and a row in the kinds table, and no
// view, sheet or window has a case to add.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every "case okSomething:" in the sources under src, outside src/objects, as "file:line".
std::vector<std::string> KindSwitches(const fs::path& src)
{
  static const std::regex kindCase(R"(\bcase\s+ok[A-Z]\w*\s*:)");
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
    for (int number = 1; std::getline(in, line); ++number)
      if (std::regex_search(line, kindCase))
        found.push_back(relative.generic_string() + ":" + std::to_string(number));
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(KindsHouse, FindsASwitchOverTheKindsOutsideTheBodies)
{
  QTemporaryDir dir;
  const fs::path root(dir.path().toStdString());
  const auto write = [&](const char* name, const char* text) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  };
  write("objects/Kinds.cpp", "switch (k) {\ncase okSphere: return 1;\n}\n");
  write("app/View.cpp", "int f(int k)\n{\n  switch (k) {\n  case okSphere: return 1;\n  case okCone : return 2;\n");
  write("ui/Window.cpp", "// case okPlane is not here\nif (k == okPlane) {}\n");
  EXPECT_EQ(KindSwitches(root), (std::vector<std::string>{"app/View.cpp:4", "app/View.cpp:5"}));
}

TEST(KindsHouse, NoSwitchOverTheKindsOutsideTheBodies)
{
  for (const std::string& place : KindSwitches(fs::path(CATOPTRIC_SOURCE_DIR) / "src"))
    ADD_FAILURE() << "a switch over the body kinds outside src/objects/: " << place
                  << " (ask the body instead: tBody and objects/Kinds)";
}

}  // namespace
