#!/usr/bin/env bash
# Searches the bench positions (src/protocol/bench.cpp) to a fixed depth over UCI with
# several thread counts and prints, per thread count, the medians over RUNS runs of the
# total time to reach the depth and of the nodes per second of all threads. Every
# position starts from a new game with the default hash size. The time is that of
# the final depth line before each bestmove; the depth lines count the nodes of the
# reporting thread only, so the speed comes from the last progress line of each
# search ("info time ... nodes ... nps", every thread's nodes), summed over the
# positions.
#   scripts/thread-bench.sh [ENGINE] [DEPTH] [RUNS] [THREAD COUNTS...]
# Defaults: build/vorantis, depth 10, 5 runs, threads 1 2 4 8 14 (14 leaves one of
# this machine's 15 cores to the rest of the system). HASH=<MB> sets "Hash" (default:
# the engine's own).
set -euo pipefail
source "$(dirname "$0")/median.sh"

repository=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath "${1:-$repository/build/vorantis}")
depth=${2:-10}
runs=${3:-5}
shift $(($# < 3 ? $# : 3))
threadCounts=("$@")
[ ${#threadCounts[@]} -eq 0 ] && threadCounts=(1 2 4 8 14)

mapfile -t positions < <(sed -n '/BENCH_POSITIONS\[\] = {/,/^};/p' "$repository/src/protocol/bench.cpp" |
                         grep -o '"[^"]*"' | tr -d '"')
[ ${#positions[@]} -gt 0 ] || { echo "no bench positions found" >&2; exit 1; }

# The engine writes vorantis.log into the current directory.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"


# Reads engine lines until one starts with the prefix; the last depth line is left
# in lastInfo, the last progress line in lastProgress.
readUntil() {
  local line
  while IFS= read -r -u "${ENGINE[0]}" line; do
    case "$line" in
      "info depth "*" time "*" nodes "*) lastInfo=$line ;;
      "info time "*" nodes "*" nps "*) lastProgress=$line ;;
    esac
    [[ "$line" == "$1"* ]] && return 0
  done
  echo "the engine ended before '$1'" >&2
  exit 1
}

field() { sed -n "s/.* $1 \([0-9]*\).*/\1/p" <<<"$2"; }

# One run: prints the total time to depth (ms), and the time (ms) and nodes of the
# progress lines, over all positions.
searchAll() {
  local threads=$1 time=0 progressTime=0 progressNodes=0 fen
  coproc ENGINE { exec "$engine"; }
  echo "uci" >&"${ENGINE[1]}"
  readUntil "uciok"
  echo "setoption name Threads value $threads" >&"${ENGINE[1]}"
  [ -n "${HASH:-}" ] && echo "setoption name Hash value $HASH" >&"${ENGINE[1]}"
  for fen in "${positions[@]}"; do
    printf 'ucinewgame\nisready\n' >&"${ENGINE[1]}"
    readUntil "readyok"
    lastInfo=""
    lastProgress=""
    printf 'position fen %s\ngo depth %s\n' "$fen" "$depth" >&"${ENGINE[1]}"
    readUntil "bestmove"
    time=$((time + $(field time "$lastInfo")))
    if [ -n "$lastProgress" ]; then
      progressTime=$((progressTime + $(field time "$lastProgress")))
      progressNodes=$((progressNodes + $(field nodes "$lastProgress")))
    fi
  done
  echo "quit" >&"${ENGINE[1]}"
  wait "$ENGINE_PID" 2>/dev/null || true
  echo "$time $progressTime $progressNodes"
}

printf '%7s %16s %14s  (%d positions, depth %d, hash %s, medians of %d runs)\n' \
  threads "time to depth ms" "nodes/second" ${#positions[@]} "$depth" "${HASH:-default}" "$runs"
for threads in "${threadCounts[@]}"; do
  : > times
  : > speeds
  for ((run = 1; run <= runs; ++run)); do
    read -r time progressTime progressNodes < <(searchAll "$threads")
    echo "$time" >> times
    echo $((progressNodes * 1000 / (progressTime > 0 ? progressTime : 1))) >> speeds
  done
  printf '%7d %16d %14d\n' "$threads" "$(median < times)" "$(median < speeds)"
done
