/*
 * Builds an include graph of a source tree and checks it. Every .h and .cpp under srcDir becomes a
 * unit named by its path without extension, mapped to the units its quoted includes name. The
 * layer order read from CMakeLists.txt and the includes that name no file are kept beside that
 * map. Circles and UpwardIncludes only read the IncludeHouse that ReadIncludeHouse returns: the
 * first walks the graph depth first, and the second ranks each unit's top folder by its place in
 * the layer list.
 */
#include "include_house.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

std::string WithoutExtension(const std::string& path) { return path.substr(0, path.rfind('.')); }

std::string FolderOf(const std::string& unit) { return unit.substr(0, unit.find('/')); }

// The layers named in `set(CATOPTRIC_LAYERS ...)`, bottom first.
std::vector<std::string> ReadLayers(const fs::path& cmakeLists)
{
  // The capture runs to the first ')' across line breaks, so the names may be spread over several
  // lines; only the first such set is read, and finding none gives an empty list.
  static const std::regex set(R"(set\s*\(\s*CATOPTRIC_LAYERS\s+([^)]*)\))");
  std::smatch m;
  const std::string text = ReadText(cmakeLists);
  std::vector<std::string> layers;
  if (std::regex_search(text, m, set)) {
    std::istringstream names(m[1].str());
    for (std::string name; names >> name;)
      layers.push_back(name);
  }
  return layers;
}

}  // namespace

IncludeHouse ReadIncludeHouse(const fs::path& srcDir)
{
  // Only includes in quotes count, since an angle-bracket include never matches; spaces are
  // allowed before and after '#'.
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  IncludeHouse house;
  house.Layers = ReadLayers(srcDir / "CMakeLists.txt");
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(srcDir))
    if (entry.is_regular_file() && (entry.path().extension() == ".h" || entry.path().extension() == ".cpp"))
      files.push_back(entry.path());
  // Sorted so that Unresolved lists the files in the same order on every file system.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string name = fs::relative(file, srcDir).generic_string();
    const std::string unit = WithoutExtension(name);
    // Creates the entry even for a unit that includes nothing, so every unit read is a key of
    // Uses.
    house.Uses[unit];
    std::istringstream lines(ReadText(file));
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
      if (!std::regex_search(line, m, include))
        continue;
      const std::string target = m[1].str();
      // The target is looked up under srcDir only, not beside the including file: "A.h" written in
      // low/A.cpp is unresolved.
      if (!fs::exists(srcDir / target)) {
        house.Unresolved.push_back(name + ": " + target);
        continue;
      }
      const std::string used = WithoutExtension(target);
      // A source including its own header stays inside its unit and makes no self-loop.
      if (used != unit)
        house.Uses[unit].insert(used);
    }
  }
  return house;
}

std::vector<std::string> Circles(const IncludeHouse& house)
{
  // Depth first; a unit met again while still on the path closes a circle.
  enum class Mark { New, OnPath, Done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::vector<std::string> circles;
  std::function<void(const std::string&)> visit = [&](const std::string& unit) {
    marks[unit] = Mark::OnPath;
    path.push_back(unit);
    const auto uses = house.Uses.find(unit);
    if (uses != house.Uses.end())
      for (const std::string& used : uses->second) {
        // Reads the mark without inserting one for a unit not yet met.
        const Mark mark = marks.count(used) ? marks[used] : Mark::New;
        if (mark == Mark::OnPath) {
          std::string circle;
          // The circle is the path from the earlier visit of `used` to its end: path [mid/Base,
          // mid/Derived] meeting mid/Base gives "mid/Base -> mid/Derived -> mid/Base".
          for (auto at = std::find(path.begin(), path.end(), used); at != path.end(); ++at)
            circle += *at + " -> ";
          circles.push_back(circle + used);
        } else if (mark == Mark::New) {
          visit(used);
        }
      }
    path.pop_back();
    // A Done unit is never entered again, so each unit is visited once however many units use it.
    marks[unit] = Mark::Done;
  };
  for (const auto& [unit, uses] : house.Uses)
    if (!marks.count(unit))
      visit(unit);
  return circles;
}

std::vector<std::string> UpwardIncludes(const IncludeHouse& house)
{
  const auto rank = [&](const std::string& folder) {
    const auto at = std::find(house.Layers.begin(), house.Layers.end(), folder);
    // Index in the layer list with the bottom at 0, and -1 for a folder not listed, which makes it
    // a top folder.
    return at == house.Layers.end() ? -1 : int(at - house.Layers.begin());
  };
  std::vector<std::string> upward;
  for (const auto& [unit, uses] : house.Uses)
    for (const std::string& used : uses) {
      const std::string from = FolderOf(unit), to = FolderOf(used);
      if (from == to)
        continue;
      const int fromRank = rank(from), toRank = rank(to);
      // A layer uses only the layers below it; a top folder uses any layer but no other top folder.
      const bool fine = toRank >= 0 && (fromRank < 0 || toRank < fromRank);
      // With layers low 0, mid 1 and high 2: low -> high has toRank 2, which is not below 0, so it
      // is flagged; cli -> ui has toRank -1, so it is flagged; ui -> low has fromRank -1 and
      // toRank 0, so it is fine.
      if (!fine)
        upward.push_back(unit + " -> " + used + " (" + from + " may not use " + to + ")");
    }
  return upward;
}
