#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in an
# optimised build (benchmarks are built there too), once under AddressSanitizer
# and UndefinedBehaviorSanitizer; then fuzzes the scene and picture loaders for a
# minute each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# A compiler cache, where the machine has one, keeps rebuilds of clean clones short.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Precompiled Qt and standard headers: each kind of target parses them once.
# Here, as in CI, a warning is an error.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCATOPTRIC_PCH=ON -DCATOPTRIC_WERROR=ON \
  "${launcher[@]}" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCATOPTRIC_SANITIZE=ON -DCATOPTRIC_PCH=ON \
  -DCATOPTRIC_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
# LeakSanitizer's own tracer crashes at exit (signal 11 in its StopTheWorld) after Qt's image-format
# plugins have run in that process, though the test passes; that one test runs without leak detection.
plugins='^PictureFiles\.EveryFormatLoads$'
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -E "$plugins"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -R "$plugins"

bash scripts/fuzz.sh 60
