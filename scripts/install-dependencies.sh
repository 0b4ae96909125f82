#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing; the
# packages named as arguments too (the Makefile names llvm-bolt's for BOLT=1).
set -euo pipefail

# stockfish is the peer engine of the Chess960 game test (/usr/games/stockfish).
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libgaviotatb-dev gaviotatb libfathom-dev
          clang llvm libclang-rt-14-dev stockfish "$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
else
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
