#!/usr/bin/env bash
# Builds everything again as a Debug build with AddressSanitizer, UndefinedBehaviorSanitizer and the
# standard library's assertions, in build-sanitize/, and runs the whole suite there (Qt Test in the
# offscreen platform, through CTest). Expects the packages that scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -D_GLIBCXX_ASSERTIONS"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
cmake --build build-sanitize --parallel
export QT_QPA_PLATFORM=offscreen
# Qt and fontconfig keep caches for the whole run that LeakSanitizer would count as leaks.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-sanitize --output-on-failure --parallel "$(nproc)"
