#!/usr/bin/env bash
# Installs what is missing, builds Catoptric and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target catoptric catoptric-render
exec build/src/catoptric "$@"
