#!/usr/bin/env bash
# The main job: installs what is missing for it (no test tools), builds glyphwright (Release) in
# build/, and exports the default font (face "宋体", 16 px) as SimSun_16.c into the current folder.
#   bash scripts/run.sh [glyphwright options...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

# Keep whatever generator build/ was first configured with; the test script uses Ninja.
generator=()
[ -f "$root/build/CMakeCache.txt" ] || generator=(-G Ninja)
# The tests need more than the command does; scripts/test.sh turns them on in the same folder.
cmake -S "$root" -B "$root/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DGW_BUILD_CLI=ON \
  -DGW_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build" --target glyphwright -j 2 >/dev/null

"$root/build/bin/glyphwright" "$@"
