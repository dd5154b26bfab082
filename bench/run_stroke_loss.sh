#!/usr/bin/env bash
# Measures how many GB2312 hanzi each hinting mode loses strokes of, for every installed CJK face
# we export by default (and the bitmap Song of xfonts-wqy), and prints one Markdown table; sheets of
# sample glyphs land in build/bench/stroke/sheets.
#   bash bench/run_stroke_loss.sh
# Env: SIZES (default "12 14 16 20 24"), MODES (default "light,font,auto,none", the --hinting modes),
#      SHEET_MODES (default "font,light"), SHEETS=0 to draw none.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/bench/stroke
sizes=$(echo "${SIZES:-12 14 16 20 24}" | tr ' ' ',')
modes=${MODES:-light,font,auto,none}
sheet_modes=${SHEET_MODES:-font,light}
for tool in cmake g++ pkg-config fc-list; do
  command -v "$tool" >/dev/null || { echo "stroke bench: $tool is needed" >&2; exit 1; }
done

echo "== building (Release) ==" >&2
cmake -S "$root" -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DGW_BUILD_TESTS=OFF \
  -DGW_BUILD_BENCH=ON >/dev/null
cmake --build "$work/release" -j2 --target stroke_loss >/dev/null

# FILE:INDEX of the family's regular face (its first face when none is called Regular), else the
# fallback file when it exists, else nothing.
find_face() {
  local family=$1 fallback=${2:-} spec
  spec=$(fc-list -f '%{style[0]}|%{file}:%{index}\n' ":family=$family" | sort |
    awk -F'|' 'NR == 1 { first = $2 } $1 == "Regular" && !regular { regular = $2 }
               END { print (regular != "" ? regular : first) }')
  if [[ -z $spec && -n $fallback && -f ${fallback%:*} ]]; then spec=$fallback; fi
  echo "$spec"
}

faces=()
song=""
while IFS='|' read -r family fallback; do
  spec=$(find_face "$family" "$fallback")
  if [[ -z $spec ]]; then
    echo "not installed: $family" >&2
    continue
  fi
  faces+=("$family=$spec")
  if [[ $family == "AR PL UMing CN" ]]; then song=$spec; fi
done <<'EOF'
AR PL UMing CN|/usr/share/fonts/truetype/arphic/uming.ttc:0
AR PL UKai CN|/usr/share/fonts/truetype/arphic/ukai.ttc:0
WenQuanYi Zen Hei|/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc:0
Noto Sans CJK SC|
Noto Serif CJK SC|
EOF
if [[ ${#faces[@]} -eq 0 ]]; then
  echo "stroke bench: none of the CJK faces is installed" >&2
  exit 1
fi

# The bitmap Song has no outline of its own: its strikes are measured against UMing's.
bitmaps=()
if [[ -n $song ]]; then
  while read -r file; do
    [[ -n $file ]] && bitmaps+=("WenQuanYi Bitmap Song ($(basename "$file"))=$file")
  done < <(fc-list -f '%{file}\n' ':family=WenQuanYi Bitmap Song' | sort)
elif fc-list -q ':family=WenQuanYi Bitmap Song'; then
  echo "WenQuanYi Bitmap Song left out: its reference outline (AR PL UMing CN) is missing" >&2
fi

echo "== checking the measured set: GB2312's 6763 hanzi ==" >&2
"$work/release/bin/stroke_loss" --check "${faces[@]}" >&2

echo "== measuring ==" >&2
sheets=()
if [[ ${SHEETS:-1} != 0 ]]; then
  mkdir -p "$work/sheets"
  # shellcheck disable=SC2054  # the commas separate the sizes inside one argument
  sheets=(--sheets "$work/sheets" --sheet-modes "$sheet_modes" --sheet-sizes 12,16,24)
fi
"$work/release/bin/stroke_loss" --sizes "$sizes" --modes "$modes" ${song:+--bitmap-reference "$song"} \
  "${sheets[@]}" "${faces[@]}" "${bitmaps[@]}"
