#pragma once
// The house drawn from the includes under src/: each file pair (X.h with X.cpp)
// is one unit, and each folder a layer. The layer order comes from
// src/CMakeLists.txt's CATOPTRIC_LAYERS; every other folder sits on top of them
// all, beside the others (the desktop and the command line).

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

struct IncludeHouse {
  // Unit ("painters/Painter") to the units it includes.
  std::map<std::string, std::set<std::string>> Uses;
  std::vector<std::string> Layers;  // from the bottom up
  // Includes in quotes that name no file under src/, as "file: include".
  std::vector<std::string> Unresolved;
};

// The file's whole text; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& file);

// Reads the tree under srcDir.
IncludeHouse ReadIncludeHouse(const std::filesystem::path& srcDir);

// Every circle of units, each as "a -> b -> ... -> a"; empty when there is none.
std::vector<std::string> Circles(const IncludeHouse& house);

// Every include that points up or sideways between layers, as "a -> b (x may not use y)".
std::vector<std::string> UpwardIncludes(const IncludeHouse& house);
