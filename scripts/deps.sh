#!/usr/bin/env bash
# Installs the Debian packages Catoptric needs; silent and quick when all are present.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
      qt6-image-formats-plugins libgl-dev libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
      xvfb xauth libxkbcommon-x11-0 libxcb-cursor0 fonts-dejavu-core poppler-utils
      clang clang-format libclang-rt-14-dev
      desktop-file-utils appstream lintian shared-mime-info libglib2.0-bin libxml2-utils man-db dpkg-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
