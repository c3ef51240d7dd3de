#!/usr/bin/env bash
# Starts the built program as run.sh does (the empty database seeded into a fresh data root, then
# the executable) under Xvfb, walks the first screens of a race day with xdotool (terms, menu,
# venue map, main screen, import of a card whose venue 12 holds 44 racers) and takes a screenshot
# of each into <build>/screenshots/<card>/. Fails when the program stops on the way or a screen
# does not change. Never installs or builds anything. Ends with status 77 (skipped) when the card
# is not there.
# Usage: screens_under_xvfb.sh <build folder> <race card>
set -euo pipefail

repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
card="$2"
if [ ! -f "$card" ]; then
  echo "SKIP: needs the race card $(basename "$card") in $(realpath -m "$(dirname "$card")"), which is not there"
  exit 77
fi
[ -x "$build/corvaline" ] && [ -f "$build/Ban.mdb" ] || { echo "FAIL: no built program in $build" >&2; exit 1; }
card_name="$(basename "$card")"
shots="$build/screenshots/${card_name%.*}"
mkdir -p "$shots"
rm -f "$shots"/*.png

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
    local rc=0
    wait "$app_pid" || rc=$?
    echo "the program ended with status $rc" >&2
    app_pid=""
  fi
  [ -f "$work/app.log" ] && cp "$work/app.log" "$shots/app.log" && tail -20 "$work/app.log" >&2
  exit 1
}

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=":$(head -1 "$work/display")"
xdotool getdisplaygeometry > /dev/null 2>&1 || fail "Xvfb does not answer on $DISPLAY"

# A fresh data root with the card in its data folder.
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_DATA_HOME/Lunoreth/ZiZeziZedo"
cp "$card" "$XDG_DATA_HOME/Lunoreth/ZiZeziZedo/Ban.txt"

unset QT_QPA_PLATFORM
"$repo/scripts/seed_database.sh" "$build"
"$build/corvaline" > "$work/app.log" 2>&1 &
app_pid=$!

running() { kill -0 "$app_pid" 2>/dev/null; }

# Waits (bounded) for a visible window of the given title.
wait_window() {
  timeout 60 bash -c "until xdotool search --onlyvisible --name '^$1\$' > /dev/null 2>&1; do sleep 0.2; done" \
    || fail "no window '$1' appeared"
  sleep 1 # let it paint
}

# Pixel of a twip position (15 twips a pixel) inside a window placed at the given twips.
px() { echo $(( ($1 + $2) / 15 )); }

count=0
previous=""
shot() {
  running || fail "the program stopped before '$1'"
  count=$((count + 1))
  local file
  file="$shots/$(printf '%02d' "$count")-$1.png"
  import -window root "$file"
  if [ -n "$previous" ]; then
    local changed
    changed=$(compare -metric AE "$previous" "$file" null: 2>&1 || true)
    [ "${changed%% *}" != "0" ] || fail "'$1' looks the same as the screen before"
  fi
  previous="$file"
  echo "screenshot $file"
}

wait_window "許諾"
shot terms
xdotool key Return

wait_window "Houkou"
shot menu
# The menu's "データベースを作る" box: window at 2535,1530; box 600,3120 of 2415x1455 twips.
xdotool mousemove "$(px 2535 $((600 + 2415 / 2)))" "$(px 1530 $((3120 + 1455 / 2)))" click 1

wait_window "RaceBa"
shot venue-map
# Venue 12's box on the full-screen map: 5160,1800 of 1695x495 twips.
xdotool mousemove "$(px 0 $((5160 + 1695 / 2)))" "$(px 0 $((1800 + 495 / 2)))" click 1

wait_window "MAIN"
shot main
# The focus is on "番組表から全部追加": Enter imports the card.
xdotool key Return
timeout 30 bash -c "until [ \"\$(sqlite3 '$XDG_DATA_HOME/Lunoreth/Ban.mdb' 'SELECT count(*) FROM Sensyu' 2>/dev/null)\" = 44 ]; do sleep 0.2; done" \
  || fail "the import did not put the venue's 44 racers into Ban.mdb"
sleep 1
shot main-imported

running || fail "the program stopped at the end"
echo "ok: $count screens"
