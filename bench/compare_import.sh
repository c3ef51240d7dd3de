#!/bin/bash
# Runs import_bench's import of the real card's largest block and the Python peer doing the same
# work on the same card, in turns, and prints both times and their ratio for each round and the
# median over the rounds. Usage: bench/compare_import.sh [build dir] [rounds]
# IMPORT_BENCH names another import_bench to compare; TMPDIR=/dev/shm puts both databases in
# memory, which leaves the disk's sync out of the comparison.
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
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }

ratios=()
cpp_all=()
py_all=()
printf '%-6s %12s %12s %8s\n' round "C++ ms" "Python ms" ratio
for ((i = 1; i <= rounds; i++)); do
  cpp=$("$bench" --benchmark_filter='^importLargestBlock$' --benchmark_repetitions=3 --benchmark_min_time=0.2 \
          --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
        python3 -c 'import json, sys
print("%.3f" % next(b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b["name"].endswith("_median")))')
  py=$(python3 "$here/import_peer.py" "$card" 02 "$here/../src/db/schema.sql" 30 | cut -d' ' -f1)
  ratio=$(python3 -c "print('%.2f' % ($cpp / $py))")
  printf '%-6s %12s %12s %8s\n' "$i" "$cpp" "$py" "$ratio"
  cpp_all+=("$cpp"); py_all+=("$py"); ratios+=("$ratio")
done
python3 - "${cpp_all[*]}" "${py_all[*]}" "${ratios[*]}" <<'PY'
import statistics, sys
cpp, py, ratio = ([float(v) for v in a.split()] for a in sys.argv[1:4])
print("median  %12.3f %12.3f %8.2f   (ratio from %.2f to %.2f)" % (
    statistics.median(cpp), statistics.median(py), statistics.median(ratio), min(ratio), max(ratio)))
PY
