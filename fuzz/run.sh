#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) into build-fuzz, runs each one for a
# bounded time on its corpus, compiles and walks a sample of the inputs that found new coverage,
# and prints the figures: inputs tried, crashes, files lost. Exits non-zero on any crash, leak,
# timeout, failed check, lost file, or a target that never did its job.
#
#   bash fuzz/run.sh                 # 8 to 25 s per target, about three and a half minutes in all
#   bash fuzz/run.sh --seconds 600   # longer runs on demand, the same time for every target
#   bash fuzz/run.sh --only font_stack_fuzzer
#
# "Files lost" is each target's own count of inputs after which an output was not what it must
# be: the previous file changed or a commit by a refused run, a successful run without exactly one
# whole file, anything else in the folder or beside it. Those inputs are kept in build-fuzz/lost.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=""
only=""
while (($#)); do
  case "$1" in
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --only) only=${2:?--only needs a target}; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "fuzz/run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -z "$seconds" || "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz/run.sh: --seconds needs a whole number" >&2; exit 2; }

build=$root/build-fuzz
echo "== fuzz: configure and build ($build)"
if ! cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$build.configure.log" 2>&1; then
  cat "$build.configure.log"
  exit 1
fi
cmake --build "$build" -j 2 || exit 1

# Scratch files of the fuzzers, of the seed writers and of the compile check stay inside the
# build folder.
scratch=$build/tmp
rm -rf "$scratch"
mkdir -p "$scratch"
export TMPDIR=$scratch

# The seeds: what the project writes itself, the fonts the fuzzers found before (regressions),
# and copies of installed Debian fonts cut short, which stay in the build folder.
seeds=$build/seeds
rm -rf "$seeds"
"$build/bin/make_seeds" "$seeds" || exit 1
if [ -x "$build/bin/feature_seeds" ]; then
  "$build/bin/feature_seeds" "$seeds" 2>&1 | grep -a 'feature_seeds' >&2
  ((PIPESTATUS[0] == 0)) || exit 1
fi
cp tests/reliability/data/*.ttf "$seeds/font/" 2>/dev/null
for font in /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc; do
  [ -f "$font" ] && head -c 16384 "$font" >"$seeds/font/debian-cut-$(basename "$font")"
done
for font in /usr/share/fonts/X11/misc/6x13.pcf.gz /usr/share/fonts/X11/misc/5x7.pcf.gz; do
  [ -f "$font" ] && gzip -dc "$font" | head -c 16384 >"$seeds/font/debian-cut-$(basename "$font" .gz)"
done
# The studio's requests: a flags byte (1 token, 2 the right Host, 8 the current version as
# If-Match; the method in bits 4-6: GET 0x00, PUT 0x10, POST 0x20, DELETE 0x30), the target, a
# line break, the body.
mkdir -p "$seeds/studio"
printf '\x03/api/glyphs\n' >"$seeds/studio/glyphs"
printf '\x03/api/strings\n' >"$seeds/studio/strings"
printf '\x03/api/settings\n' >"$seeds/studio/settings"
printf '\x13/api/settings\n{"size": 12, "hinting": "none", "ascii": true, "sources": [true]}' >"$seeds/studio/put-settings"
printf '\x1b/api/glyphs/cec2\n{"width": 3, "rows": ["XXX","X_X","XXX","___","X__","__X"]}' >"$seeds/studio/put-glyph"
printf '\x3b/api/glyphs/cec2\n' >"$seeds/studio/revert"
printf '\x03/api/glyphs/b6c8/modes\n' >"$seeds/studio/modes"
printf '\x23/api/export\n' >"$seeds/studio/export"
printf '\x03/?token=5f0c1d2e3a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9012345678\n' >"$seeds/studio/first-load"
printf '\x01/../etc/passwd\n' >"$seeds/studio/foreign"
export GW_FUZZ_SEEDS=$seeds

targets=(typed_text_fuzzer font_name_fuzzer font_file_fuzzer command_text_fuzzer
         source_text_fuzzer font_stack_fuzzer preview_budget_fuzzer edited_font_fuzzer
         pixel_fit_fuzzer studio_request_fuzzer)
declare -A maxLen=([typed_text_fuzzer]=4096 [font_name_fuzzer]=256 [font_file_fuzzer]=65536
                   [command_text_fuzzer]=4096 [source_text_fuzzer]=16384 [font_stack_fuzzer]=65536
                   [preview_budget_fuzzer]=16384 [edited_font_fuzzer]=64 [pixel_fit_fuzzer]=4096
                   [studio_request_fuzzer]=4096)
# The cheap targets reach their plateau sooner, so the default run stays near three minutes.
declare -A defaultSeconds=([typed_text_fuzzer]=15 [font_name_fuzzer]=8 [font_file_fuzzer]=20
                           [command_text_fuzzer]=8 [source_text_fuzzer]=15 [font_stack_fuzzer]=20
                           [preview_budget_fuzzer]=15 [edited_font_fuzzer]=25 [pixel_fit_fuzzer]=10
                           [studio_request_fuzzer]=25)
declare -A seedDir=([typed_text_fuzzer]=typed [font_name_fuzzer]=name [font_file_fuzzer]=font
                    [command_text_fuzzer]=text [source_text_fuzzer]=source [font_stack_fuzzer]=stack
                    [preview_budget_fuzzer]=preview [edited_font_fuzzer]=edited
                    [pixel_fit_fuzzer]=coverage [studio_request_fuzzer]=studio)
# A default run starts by replaying its whole corpus, which a long run grows: the slow targets
# keep only their newest inputs then, so that the replay stays within a part of their time.
declare -A corpusCap=([typed_text_fuzzer]=1500 [font_name_fuzzer]=3000 [font_file_fuzzer]=300
                      [command_text_fuzzer]=3000 [source_text_fuzzer]=600 [font_stack_fuzzer]=120
                      [preview_budget_fuzzer]=400 [edited_font_fuzzer]=300 [pixel_fit_fuzzer]=1000
                      [studio_request_fuzzer]=1000)
# Targets whose written files are compiled and walked for a sample of the corpus after the run,
# with the seeds that must be in every sample.
declare -A replaySeeds=([typed_text_fuzzer]="$seeds/typed/gbk3" [font_file_fuzzer]="" [font_stack_fuzzer]=""
                        [preview_budget_fuzzer]="" [edited_font_fuzzer]="$seeds/edited/edits0")
replayCount=6

failed=()
summary=()
for target in "${targets[@]}"; do
  [ -n "$only" ] && [ "$only" != "$target" ] && continue
  binary=$build/bin/$target
  if [ ! -x "$binary" ]; then
    summary+=("$(printf '%-21s not built (no command line in the tree)' "$target")")
    continue
  fi
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  lostDir=$build/lost/$target
  mkdir -p "$corpus" "$artifacts" "$lostDir"
  rm -f "$artifacts"/* "$lostDir"/*
  if [ -z "$seconds" ]; then
    ls -t "$corpus" | tail -n +$((corpusCap[$target] + 1)) | (cd "$corpus" && xargs -r rm -f --)
  fi
  log=$build/$target.log
  budget=${seconds:-${defaultSeconds[$target]}}
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  echo "== fuzz: $target for ${budget}s (log: $log)"
  GW_FUZZ_EXPECT_WORK=1 GW_FUZZ_LOST_DIR=$lostDir \
    "$binary" -max_total_time="$budget" -timeout=10 -rss_limit_mb=2048 -max_len="${maxLen[$target]}" \
    "${dict[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds/${seedDir[$target]}" >"$log" 2>&1
  rc=$?
  tried=$(grep -a 'stat::number_of_executed_units' "$log" | tail -1 | awk '{print $2}')
  crashes=$(find "$artifacts" -type f | wc -l)
  checks=$(grep -a -E '^(typed text|font files|names|command texts|source texts|font stacks|previews and budgets|edited fonts|coverage maps|studio requests):' "$log" | tail -1)
  # The target counts the inputs that lost files itself; targets that write no file print none.
  lost=$(grep -a -o -E 'files lost [0-9]+' <<<"$checks" | awk '{print $3}')
  [[ -z "$lost" && -n "$checks" ]] && lost="-"

  # Inputs that found new coverage are worth the slow check: compile and walk a sample of them.
  replayed=""
  if ((rc == 0)) && [[ -v "replaySeeds[$target]" ]]; then
    mapfile -t sample < <(ls -t "$corpus" | head -n "$replayCount" | sed "s|^|$corpus/|")
    [ -n "${replaySeeds[$target]}" ] && [ -f "${replaySeeds[$target]}" ] && sample+=("${replaySeeds[$target]}")
    if ((${#sample[@]})); then
      replayLog=$build/$target.replay.log
      GW_FUZZ_COMPILE_EVERY=1 GW_FUZZ_LOST_DIR=$lostDir "$binary" -timeout=60 "${sample[@]}" >"$replayLog" 2>&1
      replayRc=$?
      replayed=" | corpus sample: $(grep -a -E '^(typed text|font files|font stacks|previews and budgets|edited fonts):' "$replayLog" | tail -1)"
      if ((replayRc != 0)); then
        rc=$replayRc
        echo "fuzz: $target failed on its corpus sample; see $replayLog" >&2
        grep -a -A5 'fuzz check failed\|ERROR: \|files lost:' "$replayLog" | head -20 >&2
      fi
    fi
  fi

  if ((rc != 0 || crashes != 0)) || [[ "$lost" =~ ^[1-9] || -z "$lost" ]]; then
    failed+=("$target")
    echo "fuzz: $target stopped with status $rc; artifacts in $artifacts, lost inputs in $lostDir" >&2
    grep -a -A5 'fuzz check failed\|ERROR: \|SUMMARY: \|files lost:' "$log" | head -30 >&2
  fi
  summary+=("$(printf '%-21s %3ss: inputs tried %s, crashes %s, files lost %s, status %s | %s%s' "$target" "$budget" \
    "${tried:-?}" "$crashes" "${lost:-?}" "$rc" "${checks:-}" "$replayed")")
done
rm -rf "$scratch"

echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "fuzz: FAILED: ${failed[*]}"
  exit 1
fi
echo "fuzz: no crashes, no files lost, every target did its job"
