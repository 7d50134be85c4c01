#!/usr/bin/env bash
# Builds the libFuzzer harnesses (scene loader, picture loader) with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs each for SECONDS
# (default 60). Fails on any crash, leak or sanitizer report; the input that
# caused it is left as build-fuzz/crash-* (or leak-*, timeout-*).
#   bash scripts/fuzz.sh 3600      # an hour each
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCATOPTRIC_FUZZ=ON -DCATOPTRIC_PCH=ON \
  -DCATOPTRIC_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_scene fuzz_picture
export QT_QPA_PLATFORM=offscreen
for harness in scene picture; do
  # New finds go to a scratch folder; the seeds in the repository stay as they are.
  found=build-fuzz/corpus-$harness
  mkdir -p "$found"
  echo "fuzzing the $harness loader for $seconds s"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/tests/fuzz/fuzz_$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix=build-fuzz/ "$found" "tests/fuzz/$harness-corpus" \
    2> "build-fuzz/fuzz-$harness.log" || { tail -60 "build-fuzz/fuzz-$harness.log"; exit 1; }
  grep -E "^stat::number_of_executed_units|^Done" "build-fuzz/fuzz-$harness.log" || true
done
