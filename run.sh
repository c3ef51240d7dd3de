#!/usr/bin/env bash
# Sets up, builds, installs the database file that comes with the program, and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh

root="${XDG_DATA_HOME:-$HOME/.local/share}/Lunoreth"
mkdir -p "$root"
if [ ! -e "$root/Ban.mdb" ] && [ ! -e "$root/Corvaline/Ban.mdb" ]; then
  mkdir -p "$root/Corvaline"
  cp build/Ban.mdb "$root/Corvaline/Ban.mdb"
fi
exec build/corvaline
