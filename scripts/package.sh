#!/usr/bin/env bash
# Makes the release packages into build-pkg-packages/ (or --output DIR):
#   glyphwright_<version>_amd64.deb  the command, its CMake package, the manual page, the README
#   glyphwright-<version>-win32.zip  the i686 Windows product and its README
# Builds them from this tree in build-pkg-release/ (Release) and build-pkg-win32/ (MinGW i686).
#   bash scripts/package.sh [--output DIR] [--deb-only | --zip-only]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
output=$root/build-pkg-packages
make_deb=1
make_zip=1
while (($#)); do
  case $1 in
    --output) output=$(mkdir -p "$2" && cd "$2" && pwd); shift 2 ;;
    --deb-only) make_zip=0; shift ;;
    --zip-only) make_deb=0; shift ;;
    *) echo "usage: bash scripts/package.sh [--output DIR] [--deb-only | --zip-only]" >&2; exit 2 ;;
  esac
done

# The packaging tools (dpkg-dev) and MinGW-w64 come with the test set.
bash "$root/scripts/setup.sh" --tests
mkdir -p "$output"
jobs=2

build() {  # folder [cmake arguments...]
  local folder=$1
  shift
  cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" \
    >"$folder.configure.log" 2>&1 ||
    { cat "$folder.configure.log" >&2; return 1; }
  cmake --build "$folder" -j "$jobs" >"$folder/package-build.log" 2>&1 ||
    { tail -n 30 "$folder/package-build.log" >&2; return 1; }
}

status=0
if ((make_deb)); then
  linux=$root/build-pkg-release
  build "$linux" -DGW_BUILD_TESTS=OFF
  rm -f "$output"/glyphwright_*.deb
  (cd "$linux" && cpack -G DEB -B "$output" >"$linux/cpack.log" 2>&1) ||
    { cat "$linux/cpack.log" >&2; exit 1; }
  rm -rf "$output/_CPack_Packages"
  echo "package: wrote $(ls "$output"/glyphwright_*.deb)"
fi

if ((make_zip)); then
  win32=$root/build-pkg-win32
  build "$win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
  rm -f "$output"/glyphwright-*-win32.zip
  if cmake -DWINDOWS_BUILD="$win32" -DOUTPUT="$output" -P "$root/cmake/make_windows_zip.cmake"; then
    echo "package: wrote $(ls "$output"/glyphwright-*-win32.zip)"
  else
    echo "package: no Windows .zip" >&2
    status=1
  fi
fi
exit "$status"
