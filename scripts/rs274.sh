#!/usr/bin/env bash
# Reads an NC program with LinuxCNC's standalone G-code interpreter `rs274` and prints the
# interpreter's canonical output (one canonical call per line).
#
#   scripts/rs274.sh [-t TOOL_TABLE] NC_FILE   check a program
#   scripts/rs274.sh --install                 only make sure the interpreter is there
#   scripts/rs274.sh --which                   print the interpreter's path, then the library
#                                              path it runs with (for timing it without this script)
#
# The interpreter is the one unpacked under $RS274_ROOT (default build/rs274 in the source
# tree), else the one on PATH. When neither is there it is fetched with apt
# (`apt-get download`, no installation: the full package pulls in hundreds of desktop
# packages) and unpacked there with the few libraries it loads.
#
# Exit status: 0 when the interpreter read the whole program; 77 when the interpreter cannot be
# installed; any other non-zero status when it refused the program (its message on stderr).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="${RS274_ROOT:-$here/../build/rs274}"
# The package and the libraries rs274 loads that a plain system may lack.
debs=(linuxcnc-uspace libboost-python1.74.0 libpython3.11 libpython3.11-stdlib libedit2 libtirpc3)

find_rs274() {
  if [ -x "$root/usr/bin/rs274" ]; then
    echo "$root/usr/bin/rs274"
  elif command -v rs274 >/dev/null 2>&1; then
    command -v rs274
  fi
}

install_rs274() {
  mkdir -p "$root" || return 1
  (
    # One installer at a time: test shards may ask together.
    flock 9
    [ -x "$root/usr/bin/rs274" ] && exit 0
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    cd "$work" || exit 1
    if ! apt-get download "${debs[@]}" >/dev/null 2>&1; then
      sudo=""
      [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
      $sudo apt-get update -qq >/dev/null 2>&1 || true
      apt-get download "${debs[@]}" >/dev/null 2>&1 || exit 1
    fi
    for deb in ./*.deb; do dpkg-deb -x "$deb" "$root" || exit 1; done
    [ -x "$root/usr/bin/rs274" ]
  ) 9>"$root/.install.lock"
}

rs274="$(find_rs274)"
if [ -z "$rs274" ]; then
  if ! install_rs274; then
    echo "rs274.sh: LinuxCNC's interpreter rs274 is not installed and could not be fetched with apt" >&2
    exit 77
  fi
  rs274="$(find_rs274)"
fi
if [ "$rs274" = "$root/usr/bin/rs274" ]; then
  export LD_LIBRARY_PATH="$root/usr/lib:$root/usr/lib/x86_64-linux-gnu${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
fi
# The unpacked interpreter must start: a library it needs may still be missing.
if ! ldd "$rs274" 2>/dev/null | grep -q "not found"; then :; else
  echo "rs274.sh: rs274 cannot load its libraries:" >&2
  ldd "$rs274" | grep "not found" >&2
  exit 77
fi

[ "${1:-}" = "--install" ] && exit 0
if [ "${1:-}" = "--which" ]; then
  printf '%s\n%s\n' "$rs274" "${LD_LIBRARY_PATH:-}"
  exit 0
fi

tools=""
if [ "${1:-}" = "-t" ]; then
  tools="${2:?a tool table file after -t}"
  shift 2
fi
nc="${1:?usage: rs274.sh [-t TOOL_TABLE] NC_FILE}"
[ -r "$nc" ] || { echo "rs274.sh: cannot read $nc" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
: >"$work/params.var"
if [ -z "$tools" ]; then
  tools="$work/tools.tbl"
  : >"$tools"
fi
# -g: run the whole program without stopping; stdin closed so that it never waits.
# HOME is the run's own folder: the interpreter keeps its tool table in "$HOME/.tool.mmap", and
# runs that share one (parallel test shards) read each other's tools or crash on a truncated map.
HOME="$work" "$rs274" -g -t "$tools" -v "$work/params.var" "$nc" </dev/null 2>"$work/err"
status=$?
# The interpreter reports "executing" on stderr for every run; anything else is its complaint.
if [ $status -ne 0 ] || grep -qv '^executing$' "$work/err"; then
  cat "$work/err" >&2
  [ $status -ne 0 ] && exit $status
  exit 1
fi
exit 0
