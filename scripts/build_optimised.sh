#!/usr/bin/env bash
# Makes the optimised (profile-guided) build in BUILD: a counting build in BUILD-counting runs
# the training jobs (the demo script and the posting bench on a 3-D program, when built), then
# BUILD is built from their counts (cmake/kv_pgo.cmake). Extra arguments go to both configures.
# Usage: scripts/build_optimised.sh BUILD [cmake arguments...]   (KV_JOBS: parallel jobs)
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: scripts/build_optimised.sh BUILD [cmake arguments...]" >&2
  exit 2
fi
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mkdir -p "$1" && cd "$1" && pwd)"
shift
counting="$build-counting"
counts="$counting/counts"
jobs="${KV_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

cmake -S "$top" -B "$counting" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_SANITIZE=OFF \
  -DKV_PGO=GENERATE -DKV_PGO_DATA="$counts" "$@" >/dev/null
cmake --build "$counting" -j "$jobs" >&2

# The training runs again only when the counting build's programs changed since the last one.
# A run adds to the counts already on disk, so it starts from none: the counts are of this
# source and this run only. Objects of the optimised build whose source did not change keep the
# counts they were built with (the same code, counted by an earlier run of the same jobs).
stamp="$counts/.trained"
program="$counting/share/korvanex"
bench="$counting/bench/bench_posting"
if [ ! -f "$stamp" ] || [ -n "$(find "$program/korvanex" "$bench" -newer "$stamp" 2>/dev/null)" ]; then
  rm -rf "$counts"
  mkdir -p "$counts"
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  trained=0
  if [ -x "$program/korvanex" ]; then
    mkdir -p "$scratch/home/.config" "$scratch/home/run"
    chmod 700 "$scratch/home/run"
    (cd "$top" && HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
       XDG_RUNTIME_DIR="$scratch/home/run" "$program/korvanex" -s samples/demo.txt) >/dev/null 2>&1 ||
      echo "build_optimised: the demo script's training run failed; its counts are kept" >&2
    trained=1
  fi
  if [ -x "$bench" ]; then
    HOME="$scratch/home" "$bench" "$scratch/posting" 50000 >/dev/null 2>&1 ||
      echo "build_optimised: the posting bench's training run failed; its counts are kept" >&2
    trained=1
  fi
  if [ "$trained" = 0 ]; then
    echo "build_optimised: the counting build made neither korvanex nor bench_posting" >&2
    exit 1
  fi
  touch "$stamp"
fi

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_SANITIZE=OFF \
  -DKV_PGO=USE -DKV_PGO_DATA="$counts" "$@" >/dev/null
cmake --build "$build" -j "$jobs" >&2
