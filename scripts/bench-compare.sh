#!/usr/bin/env bash
# Compares the bench speed of two engine binaries: runs them alternately, RUNS times
# each (default 5), optionally pinned to one core, and prints every run and the
# medians. The node counts must agree, or the comparison is meaningless.
#   scripts/bench-compare.sh OLD_BINARY NEW_BINARY [RUNS] [CORE]
set -euo pipefail
source "$(dirname "$0")/median.sh"

if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_BINARY NEW_BINARY [RUNS] [CORE]" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
runs=${3:-5}
core=${4:-}
pin=()
[ -n "$core" ] && pin=(taskset -c "$core")

# The engine writes vorantis.log into the current directory.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"


: > old.nps
: > new.nps
for ((run = 1; run <= runs; ++run)); do
  for side in old new; do
    binary=$old
    [ "$side" = new ] && binary=$new
    output=$("${pin[@]}" "$binary" bench)
    nodes=$(sed -n 's/^Nodes searched: //p' <<<"$output")
    nps=$(sed -n 's/^Nodes\/second: //p' <<<"$output")
    echo "$nps" >> "$side.nps"
    echo "$nodes" >> "$side.nodes"
    printf 'run %d %s: %s nodes, %s nodes/second\n' "$run" "$side" "$nodes" "$nps"
  done
done

oldMedian=$(median < old.nps)
newMedian=$(median < new.nps)
echo "old median: $oldMedian nodes/second ($(sort -u old.nodes | tr '\n' ' ')nodes)"
echo "new median: $newMedian nodes/second ($(sort -u new.nodes | tr '\n' ' ')nodes)"
awk -v o="$oldMedian" -v n="$newMedian" 'BEGIN { printf "new/old: %.3f\n", n / o }'
# The ratio of each run's pair, old then new a few seconds apart: a slow drift of the
# machine's speed moves both of a pair alike.
echo "median of the runs' new/old: $(paste old.nps new.nps | awk '{ print $2 / $1 }' | median %.3f)"
