#!/usr/bin/env bash
# Installs what is missing, makes an optimised build and runs korvanex with the given arguments.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
scripts/deps.sh >&2

build="${KV_RUN_BUILD:-build/release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF >/dev/null
cmake --build "$build" -j "${KV_JOBS:-$(nproc)}" >&2
exec "$build/share/korvanex/korvanex" "$@"
