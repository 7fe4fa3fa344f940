#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
scripts/deps.sh
# ccache (when present) shares its cache between clones and worktrees of the tree.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

build="${KV_TEST_BUILD:-build/test}"
jobs="${KV_JOBS:-$(nproc)}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Tests never touch the user's own settings: each run gets a private home.
tmp_home="$(mktemp -d)"
trap 'rm -rf "$tmp_home"' EXIT
export HOME="$tmp_home" XDG_CONFIG_HOME="$tmp_home/.config" XDG_RUNTIME_DIR="$tmp_home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Every font name resolves alike on every machine: the tests see the DejaVu fonts only (CTest
# sets the same for each test; this covers what the tests start themselves).
export FONTCONFIG_FILE="$top/cmake/test_fonts.conf"
# OpenGL renders run on Mesa's software rasteriser, so CI and every machine draw alike. Its shader
# cache stays off: in a fresh home a thread of its own still writes the cache when a test program
# ends, while the leak checker stops every thread.
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe MESA_SHADER_CACHE_DISABLE=true
# A test program that passed every test of its shard can still end in a crash of the leak checker's
# own thread tracer at exit (seen under a full parallel run with the OpenGL programs, not reproduced
# alone): a failing shard runs once more, so only a failure that comes back fails the run.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --repeat until-pass:2 "$@"
