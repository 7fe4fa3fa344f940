#!/bin/sh
# Builds and runs the contour benchmark in a Release tree of its own. Usage: bench/contour/run.sh [build folder]
exec "$(dirname "$0")/../run_release.sh" contour "$@"
