#!/usr/bin/env bash
# Searches the bench positions (src/tools/bench.cpp) to a fixed depth over UCI with
# 1 to 4 threads and prints, per thread count, the medians over RUNS runs of the
# total time to reach the depth, the total nodes and the nodes per second. Every
# position starts from a new game with the default hash size; times and nodes are
# those of the final info line before each bestmove.
#   scripts/thread-bench.sh [ENGINE] [DEPTH] [RUNS] [THREAD COUNTS...]
# Defaults: build/vorantis, depth 10, 5 runs, threads 1 2 3 4.
set -euo pipefail

repository=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath "${1:-$repository/build/vorantis}")
depth=${2:-10}
runs=${3:-5}
shift $(($# < 3 ? $# : 3))
threadCounts=("$@")
[ ${#threadCounts[@]} -eq 0 ] && threadCounts=(1 2 3 4)

mapfile -t positions < <(sed -n '/BENCH_POSITIONS\[\] = {/,/^};/p' "$repository/src/tools/bench.cpp" |
                         grep -o '"[^"]*"' | tr -d '"')
[ ${#positions[@]} -gt 0 ] || { echo "no bench positions found" >&2; exit 1; }

# The engine writes vorantis.log into the current directory.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Reads engine lines until one starts with the prefix; the last info line with
# time and nodes is left in lastInfo.
readUntil() {
  local line
  while IFS= read -r -u "${ENGINE[0]}" line; do
    case "$line" in
      "info depth "*" time "*" nodes "*) lastInfo=$line ;;
    esac
    [[ "$line" == "$1"* ]] && return 0
  done
  echo "the engine ended before '$1'" >&2
  exit 1
}

field() { sed -n "s/.* $1 \([0-9]*\).*/\1/p" <<<"$lastInfo"; }

# One run: prints the total time (ms) and nodes over all positions.
searchAll() {
  local threads=$1 time=0 nodes=0 fen
  coproc ENGINE { exec "$engine"; }
  echo "uci" >&"${ENGINE[1]}"
  readUntil "uciok"
  echo "setoption name Number Of Threads value $threads" >&"${ENGINE[1]}"
  for fen in "${positions[@]}"; do
    printf 'ucinewgame\nisready\n' >&"${ENGINE[1]}"
    readUntil "readyok"
    lastInfo=""
    printf 'position fen %s\ngo depth %s\n' "$fen" "$depth" >&"${ENGINE[1]}"
    readUntil "bestmove"
    time=$((time + $(field time)))
    nodes=$((nodes + $(field nodes)))
  done
  echo "quit" >&"${ENGINE[1]}"
  wait "$ENGINE_PID" 2>/dev/null || true
  echo "$time $nodes"
}

printf '%7s %12s %14s %14s  (%d positions, depth %d, medians of %d runs)\n' \
  threads "time ms" nodes "nodes/second" ${#positions[@]} "$depth" "$runs"
for threads in "${threadCounts[@]}"; do
  : > times
  : > nodes
  : > speeds
  for ((run = 1; run <= runs; ++run)); do
    read -r time total < <(searchAll "$threads")
    echo "$time" >> times
    echo "$total" >> nodes
    echo $((total * 1000 / (time > 0 ? time : 1))) >> speeds
  done
  printf '%7d %12d %14d %14d\n' "$threads" "$(median < times)" "$(median < nodes)" "$(median < speeds)"
done
