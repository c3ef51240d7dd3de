#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), builds the program, and leaves
# the build stamp that run.sh goes by.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libsqlite3-dev libicu-dev libgtest-dev libgmock-dev
          libbenchmark-dev xvfb xauth xdotool imagemagick fonts-ipafont-gothic sqlite3 qt6-translations-l10n)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

. scripts/build_stamp.sh
build_stamp_begin
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build --parallel
build_stamp_commit
