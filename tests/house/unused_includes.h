#pragma once
// Includes a file under src/ never uses. A file uses a header when it names, as a
// whole word outside comments and string literals, something the header declares at
// namespace level (a class, an enumerator, an alias, a function, a variable, a macro),
// or reaches, after '.' or "->", a member that one of the header's classes brings:
// `view.Camera->EyePoint` needs the camera's header though it never names the class.
// A source's own headers (its namesake, and those declaring a class whose members it
// defines) are always used, and so is what they name without including it:
// `class QMenu;` there makes the source's <QMenu> used. Qt's class headers (<QFoo>) are used when the
// file names the class; the standard headers checked are those whose names are
// certain (see include_families.cpp); the others are left alone. A use no name
// shows (a derived class's pointer passed as its base's) is said on the include's
// line: `#include "objects/Camera.h"  // used: the camera held as a tRayObject*`.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The text with comments blanked, and string and character literals too unless
// keepStrings; line breaks stay, so preprocessor lines stay lines.
std::string WithoutComments(const std::string& text, bool keepStrings);

struct HeaderNames {
  std::set<std::string> Names;    // at namespace level
  std::set<std::string> Members;  // of its classes, overrides left out
};

HeaderNames DeclaredNames(const std::string& headerText);

// Every unused include under srcDir, as "dir/File.cpp: #include <QFoo>", sorted.
std::vector<std::string> UnusedIncludes(const std::filesystem::path& srcDir);
