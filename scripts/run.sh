#!/usr/bin/env bash
# The main job: installs what is missing, builds glyphwright (Release) in build/, and exports the
# default font (face "宋体", 16 px) as SimSun_16.c into the current folder.
#   bash scripts/run.sh [glyphwright options...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

# Keep whatever generator build/ was first configured with; the test script uses Ninja.
generator=()
[ -f "$root/build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$root/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DGW_BUILD_CLI=ON >/dev/null
cmake --build "$root/build" --target glyphwright -j 2 >/dev/null

"$root/build/bin/glyphwright" "$@"
