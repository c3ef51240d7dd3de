#!/usr/bin/env bash
# Starts the program on the current display. Sets up and builds first only when there is no build
# yet or a file the build reads has changed, come or gone since the last good build; puts the
# empty database that comes with the program into the data root when the data root holds none.
set -euo pipefail
case $0 in */*) cd "${0%/*}" ;; esac
. scripts/build_stamp.sh
build_is_current || scripts/setup.sh
. scripts/seed_database.sh build
exec build/corvaline
