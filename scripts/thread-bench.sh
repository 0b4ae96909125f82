#!/usr/bin/env bash
# Runs the engine's "bench N" (the bench positions to its fixed depth, each with
# cleared tables, on N threads) for several thread counts and prints, per count, the
# medians over RUNS rounds of the time to reach the depth in all positions, of the
# nodes of all threads and of their nodes per second, with the speed-ups over the
# first count. Every round runs each count once, in turn, so that the machine's
# changing load falls on all counts alike. bench counts every thread's nodes; the
# nodes of a UCI depth line are those of the reporting thread alone.
#   scripts/thread-bench.sh [ENGINE] [RUNS] [THREAD COUNTS...]
# Defaults: build/vorantis, 5 rounds, threads 1 2 4 8 14 (14 leaves one of this
# machine's 15 cores to the rest of the system).
set -euo pipefail
source "$(dirname "$0")/median.sh"

repository=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath "${1:-$repository/build/vorantis}")
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
threadCounts=("$@")
[ ${#threadCounts[@]} -eq 0 ] && threadCounts=(1 2 4 8 14)

# The engine writes vorantis.log into the current directory.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for ((run = 1; run <= runs; ++run)); do
  for threads in "${threadCounts[@]}"; do
    output=$("$engine" bench "$threads")
    nodes=$(sed -n 's/^Nodes searched: \([0-9]*\)$/\1/p' <<<"$output")
    speed=$(sed -n 's/^Nodes\/second: \([0-9]*\)$/\1/p' <<<"$output")
    [ -n "$nodes" ] && [ -n "$speed" ] || { echo "bench $threads printed no totals" >&2; exit 1; }
    echo "$nodes" >> "nodes-$threads"
    echo "$speed" >> "speeds-$threads"
    echo $((nodes * 1000 / (speed > 0 ? speed : 1))) >> "times-$threads"
  done
done

printf '%7s %16s %14s %14s %9s %9s  (bench positions, medians of %d rounds)\n' \
  threads "time to depth ms" nodes "nodes/second" "time x" "speed x" "$runs"
firstTime=""
for threads in "${threadCounts[@]}"; do
  time=$(median < "times-$threads")
  speed=$(median < "speeds-$threads")
  if [ -z "$firstTime" ]; then
    firstTime=$time
    firstSpeed=$speed
  fi
  printf '%7d %16d %14d %14d %9.2f %9.2f\n' "$threads" "$time" "$(median < "nodes-$threads")" "$speed" \
    "$(awk -v a="$firstTime" -v b="$time" 'BEGIN { print a / (b > 0 ? b : 1) }')" \
    "$(awk -v a="$speed" -v b="$firstSpeed" 'BEGIN { print a / (b > 0 ? b : 1) }')"
done
