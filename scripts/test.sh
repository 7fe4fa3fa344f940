#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
#
#   scripts/test.sh [--require-all] [ctest arguments]
#
# A test that needs something from outside the tree that this machine lacks (LinuxCNC's rs274, an
# OpenCASCADE module, EGL, Xvfb, ...) skips and says why; with --require-all, and under CI
# (CI=true), it fails instead, and scripts/deps.sh fails when rs274 cannot be fetched. The run
# ends with the number of tests that skipped and one line per reason.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
if [ "${1:-}" = "--require-all" ]; then
  export KV_REQUIRE_ALL=1
  shift
fi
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
# cache stays off, so that no test program runs on shaders another one left in the cache.
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe MESA_SHADER_CACHE_DISABLE=true
# Every skip writes its reason as a line here (platform/tests/support/test_skip.h).
export KV_SKIP_LOG="$tmp_home/skipped.txt"
: >"$KV_SKIP_LOG"
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || status=$?
echo "tests skipped: $(grep -c . "$KV_SKIP_LOG" || true)"
sort "$KV_SKIP_LOG" | uniq -c | sort -rn | sed 's/^ *\([0-9]*\) /  \1 x /'
# Under CI (or with KV_FUZZ_CHECK=1) the libFuzzer harnesses are built too (clang, a tree of its
# own), none is run, so that a change that breaks them shows here. Off by default on a
# developer's machine: a cold tree is some 720 files more.
if [ "${KV_FUZZ_CHECK:-0}" = 1 ] || [ "${CI:-}" = true ]; then
  scripts/deps.sh clang libclang-rt-14-dev
  fuzz_build="${KV_FUZZ_BUILD:-build/fuzz}"
  CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_SANITIZE=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
  cmake --build "$fuzz_build" -j "$jobs" --target fuzz_all
fi
exit "$status"
