/*
 * Returns the source folder and render program paths that the build defines as macros in this file
 * alone.
 */
#include "support/paths.h"

namespace catoptric::test {

const char* SourceDir() { return CATOPTRIC_SOURCE_DIR; }

const char* RenderProgram()
{
#ifdef CATOPTRIC_RENDER
  // The macro is only defined for builds that make the command-line program.
  return CATOPTRIC_RENDER;
#else
  return "";
#endif
}

}  // namespace catoptric::test
