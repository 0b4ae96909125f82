#!/usr/bin/env bash
# Runs the perft suite through the engine executable over UCI and compares the
# totals with the reference counts: depth 5 for every position, depth 6 for those
# whose depth-6 count is at most PERFT_DEPTH_SIX_LIMIT (default 1.5 billion, under a
# minute each).
#
#   scripts/perft-suite.sh [engine] [suite]
#
# Defaults: build/vorantis and tests/data/perftsuite.epd. PERFT_JOBS positions run at
# once (default 6). Exit status 0 when every count matches.
set -euo pipefail
cd "$(dirname "$0")/.."

ENGINE=${1:-build/vorantis}
SUITE=${2:-tests/data/perftsuite.epd}
JOBS=${PERFT_JOBS:-6}
DEPTH_SIX_LIMIT=${PERFT_DEPTH_SIX_LIMIT:-1500000000}

if [[ ! -x $ENGINE ]]; then
  echo "### engine $ENGINE not found; build it first (make build)" >&2
  exit 2
fi

# One check: "<line> <depth> <expected> <fen>" in, "<line> <depth> <expected> <counted> <seconds>" out.
check() {
  local line=$1 depth=$2 expected=$3 fen=$4 start end counted
  start=$(date +%s.%N)
  counted=$(printf 'position fen %s\ngo perft %s\nquit\n' "$fen" "$depth" | "$ENGINE" |
            sed -n 's/^Nodes searched: \([0-9]*\).*/\1/p' | tail -n 1)
  end=$(date +%s.%N)
  printf '%s %s %s %s %.1f\n' "$line" "$depth" "$expected" "${counted:-none}" "$(echo "$end - $start" | bc)"
}
export -f check
export ENGINE

# The reference fields are "Dn count" separated by semicolons.
jobs_file=$(mktemp)
trap 'rm -f "$jobs_file"' EXIT
awk -F';' -v limit="$DEPTH_SIX_LIMIT" '
  {
    fen = $1; sub(/[ \t]+$/, "", fen)
    for (i = 2; i <= NF; i++) {
      split($i, field, " ")
      depth = substr(field[1], 2) + 0; count = field[2]
      if (depth == 5 || (depth == 6 && count + 0 <= limit)) printf "%d\t%d\t%s\t%s\n", NR, depth, count, fen
    }
  }' "$SUITE" > "$jobs_file"

results=$(tr '\n' '\0' < "$jobs_file" |
          xargs -0 -P "$JOBS" -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r l d e f <<< "$1"; check "$l" "$d" "$e" "$f"' _ {} |
          sort -n -k1,1 -k2,2)

failures=0
total=0
while read -r line depth expected counted seconds; do
  total=$((total + 1))
  if [[ $counted != "$expected" ]]; then
    failures=$((failures + 1))
    echo "FAIL line $line depth $depth: expected $expected, counted $counted"
  fi
done <<< "$results"
echo "$((total - failures)) of $total perft counts match"
[[ $failures -eq 0 ]]
