#!/usr/bin/env bash
# Builds the libFuzzer harness fuzz/NAME.cpp with clang and the sanitizers and runs it for
# SECONDS from the seed corpus fuzz/corpus/NAME/. Inputs that crash go to fuzz/artifacts/.
#   scripts/fuzz.sh resource_file 600
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh NAME SECONDS" >&2
  exit 2
fi
name="$1"
seconds="$2"
[ -f "fuzz/$name.cpp" ] || { echo "fuzz: no harness fuzz/$name.cpp" >&2; exit 2; }

# clang and its runtime libraries (libFuzzer, the sanitizers).
scripts/deps.sh clang libclang-rt-14-dev

build="${KV_FUZZ_BUILD:-build/fuzz}"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_FUZZ=ON -DKV_SANITIZE=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
cmake --build "$build" -j "${KV_JOBS:-4}" --target "fuzz_$name"

corpus="fuzz/corpus/$name"
mkdir -p "$corpus" fuzz/artifacts
# New inputs that the run discovers go to a scratch corpus, so the seeds stay small and tracked.
work="$build/corpus/$name"
mkdir -p "$work"
# Seeds too big to keep in the tree (installed sample files) are listed by path, one a line.
if [ -f "fuzz/corpus/$name.seeds" ]; then
  while IFS= read -r seed; do
    [ -n "$seed" ] && [ -f "$seed" ] && cp -n "$seed" "$work/"
  done < "fuzz/corpus/$name.seeds"
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -artifact_prefix=fuzz/artifacts/ \
  -print_final_stats=1 "$work" "$corpus"
