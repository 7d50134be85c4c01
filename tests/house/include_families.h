#pragma once
// The names through which an include of a library header is used: for <QFoo> the
// class QFoo and what else Qt hands out with it, for a standard header the names it
// declares, only for the headers whose names can all be listed.

#include <optional>
#include <set>
#include <string>
#include <vector>

// Whole words, or prefixes where they end in '*'.
class Family {
public:
  explicit Family(const std::string& list);
  bool NamedIn(const std::set<std::string>& used) const;

private:
  std::set<std::string> words_;
  std::vector<std::string> prefixes_;
};

// The family of an include in angle brackets ("vector", "QtGui/QColor"); none for a
// header left unchecked.
std::optional<Family> LibraryFamily(const std::string& header);
