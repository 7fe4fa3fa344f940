#!/bin/sh
# Builds and runs the pocket benchmark in a Release tree of its own. Usage: bench/pocket/run.sh [build folder]
exec "$(dirname "$0")/../run_release.sh" pocket "$@"
