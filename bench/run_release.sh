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
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON -DKV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j 2 --target "bench_$name"
# A bench of its own folder (bench/NAME/) is built there; the others straight in bench/.
for exe in "$build/bench/$name/bench_$name" "$build/bench/bench_$name"; do
  [ -x "$exe" ] && exec "$exe"
done
echo "run_release: no bench_$name was built in $build/bench" >&2
exit 1
