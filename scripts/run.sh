#!/usr/bin/env bash
# Installs what is missing, makes an optimised build and runs korvanex with the given arguments.
# With no arguments: a hidden start-up and shutdown ("-h" with a start-up plug-in that does not
# exist), then it prints the user folder where the settings went.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
scripts/deps.sh >&2
# ccache (when present) shares its cache between clones and worktrees of the tree.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

build="${KV_RUN_BUILD:-build/release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF >/dev/null
cmake --build "$build" -j "${KV_JOBS:-$(nproc)}" >&2
bin="$build/share/korvanex/korvanex"
if [ $# -gt 0 ]; then
  exec "$bin" "$@"
fi

rc=0
"$bin" -h -p kv_no_startup_plugin || rc=$?
# The user folder as the program finds it: $XDG_CONFIG_HOME/korvanex/ (~/.config/korvanex/).
config="${XDG_CONFIG_HOME:-}"
case "$config" in
  /*) ;;
  *) home="${HOME:-}"; case "$home" in /*) ;; *) home="$(getent passwd "$(id -u)" | cut -d: -f6)";; esac
     config="$home/.config";;
esac
echo "korvanex: hidden start-up and shutdown ended with exit code $rc"
echo "korvanex: the settings are in $config/korvanex/"
ls -l "$config/korvanex/" 2>/dev/null || true
exit "$rc"
