#!/usr/bin/env bash
# The studio's server side: a change of size, hinting or face redraws 500 glyphs and 200 strings
# (export in memory and the page's JSON), in CPU time, beside the bare export of the same options;
# and the studio's export to disk beside the command's. Release build.
#   bash bench/run_studio_bench.sh        Env: REPEAT (runs per figure, median; default 9)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
repeat=${REPEAT:-9}
work=$root/build/bench/studio

echo "== building (Release) ==" >&2
cmake -S "$root" -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DGW_BUILD_TESTS=OFF \
  -DGW_BUILD_BENCH=ON >/dev/null
cmake --build "$work/release" -j2 --target studio_bench glyphwright >/dev/null

tree=$(mktemp -d "${TMPDIR:-/tmp}/gw-studio-bench.XXXXXX")
trap 'rm -rf "$tree"' EXIT
# 200 strings over 500 distinct hanzi (GB2312 from 啊 on), ten files of twenty strings.
mkdir -p "$tree/src"
/usr/bin/python3 - "$tree/src" <<'PY'
import sys
hanzi = []
for lead in range(0xB0, 0xF8):
    for trail in range(0xA1, 0xFF):
        if not (lead == 0xD7 and trail >= 0xFA):
            hanzi.append(bytes([lead, trail]).decode('gbk'))
hanzi = hanzi[:500]
for f in range(10):
    with open(f'{sys.argv[1]}/screen{f}.c', 'w', encoding='utf-8') as out:
        for s in range(20):
            n = f * 20 + s
            text = ''.join(hanzi[(n * 5 + k) % 500] for k in range(8))
            out.write(f'const char *s{n} = "{text} {n}";\n')
PY
"$work/release/bin/studio_bench" "$tree" "$repeat" 2>/dev/null
# In the browser: a pixel edit redraws the strings that hold the glyph (Debian's Chromium).
/usr/bin/python3 "$root/bench/studio_frame.py" "$work/release/bin/glyphwright" "$tree"
