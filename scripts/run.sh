#!/usr/bin/env bash
# Installs what is missing, makes the optimised build and runs korvanex with the given arguments.
# With no arguments: the demo. The program plays samples/demo.txt headless (it opens the sample
# part, redoes all its operations, posts it for LinuxCNC and quits); then the NC file's path and
# the run's exit code are printed, LinuxCNC's interpreter reads the file when it can run, and
# the program draws the part with every operation's toolpath into samples/out/demo-mill.png.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
scripts/deps.sh >&2
# ccache (when present) shares its cache between clones and worktrees of the tree.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

build="${KV_RUN_BUILD:-build/release}"
# A build folder given by a relative path lies in the source tree.
case "$build" in /*) ;; *) build="$top/$build" ;; esac
# The optimised build is profile-guided: a counting build runs the demo and the posting bench
# first, and the program is built from what they counted (scripts/build_optimised.sh).
scripts/build_optimised.sh "$build" -DKV_TESTS=OFF
program="$build/share/korvanex"
bin="$program/korvanex"
if [ $# -gt 0 ]; then
  exec "$bin" "$@"
fi

# A user folder of the demo's own: a script's start clears the shared machine folder, and the
# demo's settings stay out of the user's.
home="$build/demo_home"
mkdir -p "$home/.config" "$home/run"
chmod 700 "$home/run"
nc="$program/samples/out/demo-mill.ngc"
png="$program/samples/out/demo-mill.png"
rm -f "$nc" "$png"
rc=0
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" \
  "$bin" -s samples/demo.txt || rc=$?
echo "korvanex: the demo script ended with exit code $rc"
echo "korvanex: the QA log is $program/samples/out/QA_Log.txt"
if [ ! -f "$nc" ]; then
  echo "korvanex: no NC file was written ($nc)"
  exit $(( rc == 0 ? 1 : rc ))
fi
echo "korvanex: the NC file is $nc"
check=0
scripts/rs274.sh -t "$program/samples/demo-mill.tbl" "$nc" > "$program/samples/out/demo-mill.rs274.txt" 2>&1 || check=$?
case "$check" in
  0) echo "rs274: LinuxCNC's interpreter read the whole program ($(grep -c . "$program/samples/out/demo-mill.rs274.txt") canonical calls in $program/samples/out/demo-mill.rs274.txt)";;
  77) echo "rs274: check skipped: LinuxCNC's interpreter is not installed and could not be fetched";;
  *) echo "rs274: LinuxCNC's interpreter refused the program (exit $check):"
     tail -n 5 "$program/samples/out/demo-mill.rs274.txt"
     rc=$(( rc == 0 ? check : rc ));;
esac
# The picture: the sample part in the view it was saved with, every operation's toolpath drawn.
shown=0
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" \
  "$bin" -png "$png" -size 800x600 -showall "$program/samples/demo-mill.ekvx" || shown=$?
if [ "$shown" -eq 0 ] && [ -f "$png" ]; then
  echo "korvanex: the picture of the part and its toolpaths is $png"
else
  echo "korvanex: no picture was written ($png, exit code $shown)"
  rc=$(( rc == 0 ? (shown == 0 ? 1 : shown) : rc ))
fi
exit "$rc"
