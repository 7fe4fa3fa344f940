#!/bin/sh
# Builds and runs the pocket benchmark in a Release tree of its own, installing Clipper1 first
# when it is missing. Usage: bench/pocket/run.sh [build folder]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench-pocket}
if ! dpkg -s libpolyclipping-dev >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y libpolyclipping-dev
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON -DKV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j 2 --target bench_pocket
"$build/bench/pocket/bench_pocket"
