#pragma once

#include <QString>

namespace catoptric::test {

// Kept out of the test sources' compile flags: an absolute path there would
// stop the compiler cache from sharing their objects between build trees.
const char* SourceDir();
// Empty where the build has no command-line program.
const char* RenderProgram();

// A file of the source tree, by its path relative to the tree's root ("examples/x.json").
inline QString SourcePath(const char* relative)
{
  return QString::fromUtf8(SourceDir()) + QLatin1Char('/') + QString::fromUtf8(relative);
}

}  // namespace catoptric::test
