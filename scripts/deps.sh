#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Extra package names may be passed as arguments (scripts/fuzz.sh adds clang's).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  python3  # draws the library batches at configure time (cmake/kv_library_batches.py)
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libboost-dev libboost-serialization-dev libpng-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core  # text in the port layer; the tests' fonts
  libpolyclipping-dev  # the offset and boolean property tests compare against it
  libcgal-dev libgmp-dev libmpfr-dev  # the lathe stock flow test's Minkowski-sum oracle
  # The solid modeller (solids/bi/occt/, "Marsk_Bi.so"). OpenCASCADE's CMake configuration names
  # libtbb.so, and bookworm ships NCollection_AliasedArray.hxx (included by Poly_Triangulation.hxx)
  # only in the visualization headers package; no visualization toolkit is linked.
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-visualization-dev libtbb-dev
  # STEP files come in through OpenCASCADE's data exchange toolkits; the STEP import's end-to-end
  # tests read the sample files of occt-misc, and its IGES reader checks what the IGES writer writes.
  libocct-data-exchange-dev occt-misc
  # The X window back-end (platform/x11/) and the X server its tests and the program's X tests
  # start for themselves.
  libx11-dev xvfb
  libxtst-dev  # the X drag test moves the test server's pointer through XTest
  # The OpenGL renderer: EGL, GL and GLU headers, and Mesa's EGL and drivers at run time (named,
  # since recommended packages are not installed).
  libegl-dev libgl-dev libglu1-mesa-dev libegl-mesa0 libgl1-mesa-dri
  # The DXF import tests: real drawings (/usr/share/librecad/library/) and the outside count of
  # their entities.
  librecad-data python3-ezdxf
  # The STL export tests: the outside check of closed, consistently turned facets and volume.
  admesh
  # The German locale's sources, compiled into the build tree for the tests of texts that must
  # be read and written in the C numeric locale whatever the user's is.
  locales
  libcairo2-dev  # the print manager's PDF documents (platform/print/)
  poppler-utils  # pdfinfo and pdftotext: the printing tests read the PDF files back
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# LinuxCNC's G-code interpreter for the NC program checks (scripts/rs274.sh): fetched and
# unpacked into build/rs274, not installed, because the package pulls in a desktop.
# Under CI (CI=true) and scripts/test.sh --require-all every NC check must run: no rs274 is a failure.
if ! "$(dirname "${BASH_SOURCE[0]}")/rs274.sh" --install; then
  if [ "${CI:-}" = "true" ] || [ "${KV_REQUIRE_ALL:-}" = "1" ]; then
    echo "deps: LinuxCNC's rs274 could not be fetched, and every NC check must run here" >&2
    exit 1
  fi
  echo "deps: LinuxCNC's rs274 could not be fetched; the NC checks will be skipped"
fi
