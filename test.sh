#!/usr/bin/env bash
# Sets up, builds and runs every test (Qt Test in the offscreen platform, through CTest).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
