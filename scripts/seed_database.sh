#!/usr/bin/env bash
# Puts the empty database that comes with the program at Corvaline/Ban.mdb in the data root when
# the data root holds no database yet; start-up moves it into place.
# Usage: seed_database.sh <build folder>; run.sh sources it. The data root follows XDG_DATA_HOME,
# as the program's does.
set -euo pipefail
build="$1"
root="${XDG_DATA_HOME:-$HOME/.local/share}/Lunoreth"
if [ ! -e "$root/Ban.mdb" ] && [ ! -e "$root/Corvaline/Ban.mdb" ]; then
  mkdir -p "$root/Corvaline"
  cp "$build/Ban.mdb" "$root/Corvaline/Ban.mdb"
fi
