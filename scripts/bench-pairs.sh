#!/usr/bin/env bash
# Compares the bench speed of two engine binaries run side by side: each pair runs
# both benches at once, pinned to two cores (swapped from pair to pair), so that a
# change in the machine's load meets both alike. Prints each pair's new/old ratio of
# nodes per second and their median. The node counts must agree.
#   scripts/bench-pairs.sh OLD_BINARY NEW_BINARY [PAIRS] [CORE_A] [CORE_B]
set -euo pipefail
source "$(dirname "$0")/median.sh"

if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_BINARY NEW_BINARY [PAIRS] [CORE_A] [CORE_B]" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
pairs=${3:-7}
coreA=${4:-10}
coreB=${5:-11}

# Each engine writes vorantis.log into its current directory.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/old" "$work/new"

speed() { awk '/^Nodes\/second/ { print $2 }' "$1"; }
nodes() { awk '/^Nodes searched/ { print $3 }' "$1"; }

: > "$work/ratios"
for ((pair = 1; pair <= pairs; ++pair)); do
  if ((pair % 2)); then oldCore=$coreA newCore=$coreB; else oldCore=$coreB newCore=$coreA; fi
  (cd "$work/old" && taskset -c "$oldCore" "$old" bench > bench.txt) &
  (cd "$work/new" && taskset -c "$newCore" "$new" bench > bench.txt) &
  wait
  if [ "$(nodes "$work/old/bench.txt")" != "$(nodes "$work/new/bench.txt")" ]; then
    echo "node counts differ: $(nodes "$work/old/bench.txt") and $(nodes "$work/new/bench.txt")" >&2
    exit 1
  fi
  oldSpeed=$(speed "$work/old/bench.txt")
  newSpeed=$(speed "$work/new/bench.txt")
  awk -v o="$oldSpeed" -v n="$newSpeed" 'BEGIN { print n / o }' >> "$work/ratios"
  echo "pair $pair: old $oldSpeed on core $oldCore, new $newSpeed on core $newCore, new/old $(tail -1 "$work/ratios")"
done
echo "median new/old of $pairs pairs: $(median %.3f < "$work/ratios")"
