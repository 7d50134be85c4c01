#!/usr/bin/env bash
# Builds the Debian package of Catoptric with CPack (cpack -G DEB) in build-deb/
# for the prefix /usr, and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Debian's hardening flags: stack protector, fortified functions, read-only relocations bound at start.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DCATOPTRIC_BENCH=OFF -DCATOPTRIC_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build build-deb -j "$(nproc)"
(cd build-deb && cpack -G DEB)
deb=$(ls -t build-deb/catoptric_*.deb | head -1)
lintian --fail-on error "$deb"
echo "$deb"
