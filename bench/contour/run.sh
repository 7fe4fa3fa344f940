#!/bin/sh
# Builds and runs the contour benchmark in a Release tree of its own; the project's package script
# installs Clipper1 when it is missing. Usage: bench/contour/run.sh [build folder]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench-contour}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON -DKV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j 2 --target bench_contour
"$build/bench/contour/bench_contour"
