#pragma once
// The program's version, taken from the build's project version.

// "0.1", as the project's CMakeLists.txt gives it.
const char* CatoptricVersion();
