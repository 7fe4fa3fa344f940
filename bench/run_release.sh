#!/bin/sh
# Builds one benchmark in a Release tree of its own and runs it; the project's package script
# installs what it needs (Clipper1 among them). Usage: bench/run_release.sh NAME [build folder]
set -e
if [ $# -lt 1 ]; then
  echo "usage: bench/run_release.sh NAME [build folder]" >&2
  exit 2
fi
name=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build/bench-$name}
"$root/scripts/deps.sh"
if [ "$name" = posting ]; then
  # Posting's figures are of the optimised build the program ships as (scripts/run.sh): profile
  # guided, its counts taken from the demo and a smaller run of this bench.
  KV_JOBS="${KV_JOBS:-2}" "$root/scripts/build_optimised.sh" "$build" -DKV_BENCH=ON -DKV_TESTS=OFF
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON -DKV_SANITIZE=OFF >/dev/null
  cmake --build "$build" -j 2 --target "bench_$name"
fi
# A bench of its own folder (bench/NAME/) is built there; the others straight in bench/.
for exe in "$build/bench/$name/bench_$name" "$build/bench/bench_$name"; do
  [ -x "$exe" ] && exec "$exe"
done
echo "run_release: no bench_$name was built in $build/bench" >&2
exit 1
