#!/bin/bash
# Runs the two import benchmarks on the real card's largest block, import_bench's importLargestBlock
# (the import through the record set) and main_screen_import_bench (the click on the main racer
# screen, progress windows and repaint included), and the Python peer doing the same work on the
# same card, in turns, and prints the three times and both ratios to the peer for each round and
# the median over the rounds. Usage: bench/compare_import.sh [build dir] [rounds]
# IMPORT_BENCH and SCREEN_BENCH name other benchmarks to compare; TMPDIR=/dev/shm puts every
# database in memory, which leaves the disk's sync out of the comparison.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-8}"
cards="$here/../../shared/cards"
card="$cards/B240103.TXT"
if [ ! -f "$card" ]; then
  echo "skipped: no real race cards in $cards"
  exit 0
fi
bench="${IMPORT_BENCH:-$build/bench/import_bench}"
screen="${SCREEN_BENCH:-$build/bench/main_screen_import_bench}"
for b in "$bench" "$screen"; do
  [ -x "$b" ] || { echo "no $b: build the benchmarks first" >&2; exit 1; }
done

# The median of three repetitions of one benchmark, in milliseconds.
median_ms() {
  "$1" --benchmark_filter="$2" --benchmark_repetitions=3 --benchmark_min_time=0.2 \
       --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
    python3 -c 'import json, sys
print("%.3f" % next(b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b["name"].endswith("_median")))'
}

cpp_all=()
screen_all=()
py_all=()
printf '%-6s %12s %12s %12s %8s %8s\n' round "import ms" "screen ms" "Python ms" import screen
for ((i = 1; i <= rounds; i++)); do
  cpp=$(median_ms "$bench" '^importLargestBlock$')
  scr=$(median_ms "$screen" '^importThroughTheMainScreen$')
  py=$(python3 "$here/import_peer.py" "$card" 02 "$here/../src/db/schema.sql" 30 | cut -d' ' -f1)
  read -r r1 r2 < <(python3 -c "print('%.2f %.2f' % ($cpp / $py, $scr / $py))")
  printf '%-6s %12s %12s %12s %8s %8s\n' "$i" "$cpp" "$scr" "$py" "$r1" "$r2"
  cpp_all+=("$cpp"); screen_all+=("$scr"); py_all+=("$py")
done
python3 - "${cpp_all[*]}" "${screen_all[*]}" "${py_all[*]}" <<'PY'
import statistics, sys
cpp, scr, py = ([float(v) for v in a.split()] for a in sys.argv[1:4])
r1 = [c / p for c, p in zip(cpp, py)]
r2 = [s / p for s, p in zip(scr, py)]
print("median %12.3f %12.3f %12.3f %8.2f %8.2f" % (
    statistics.median(cpp), statistics.median(scr), statistics.median(py),
    statistics.median(r1), statistics.median(r2)))
print("ratios to the peer: import from %.2f to %.2f, screen from %.2f to %.2f" % (min(r1), max(r1), min(r2), max(r2)))
PY
