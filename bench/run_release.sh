#!/bin/sh
# Builds one benchmark in a Release tree of its own and runs it; the project's package script
# installs what it needs (Clipper1 among them). Usage: bench/run_release.sh NAME [build folder]
set -e
name=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build/bench-$name}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON -DKV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j 2 --target "bench_$name"
"$build/bench/$name/bench_$name"
