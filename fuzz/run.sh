#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) into build-fuzz, runs each one for a
# bounded time on its corpus, compiles and walks a sample of the inputs that found new coverage,
# and prints the figures: inputs tried, crashes, files lost. Exits non-zero on any crash, leak,
# timeout or failed check.
#
#   bash fuzz/run.sh                 # 30 s per target (names 20 s, command texts 15 s)
#   bash fuzz/run.sh --seconds 600   # longer runs on demand, the same time for every target
#   bash fuzz/run.sh --only font_file_fuzzer
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=""
only=""
while (($#)); do
  case "$1" in
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --only) only=${2:?--only needs a target}; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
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

# The seeds: what the project writes itself, the fonts the fuzzers found before (regressions),
# and copies of installed Debian fonts cut short, which stay in the build folder.
seeds=$build/seeds
rm -rf "$seeds"
"$build/bin/make_seeds" "$seeds" || exit 1
cp tests/reliability/data/*.ttf "$seeds/font/" 2>/dev/null
for font in /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc; do
  [ -f "$font" ] && head -c 16384 "$font" >"$seeds/font/debian-cut-$(basename "$font")"
done
for font in /usr/share/fonts/X11/misc/6x13.pcf.gz /usr/share/fonts/X11/misc/5x7.pcf.gz; do
  [ -f "$font" ] && gzip -dc "$font" | head -c 16384 >"$seeds/font/debian-cut-$(basename "$font" .gz)"
done

# Scratch files of the fuzzers and of the compile check stay inside the build folder.
scratch=$build/tmp
rm -rf "$scratch"
mkdir -p "$scratch"
export TMPDIR=$scratch

targets=(typed_text_fuzzer font_name_fuzzer font_file_fuzzer command_text_fuzzer)
declare -A maxLen=([typed_text_fuzzer]=4096 [font_name_fuzzer]=256 [font_file_fuzzer]=65536 [command_text_fuzzer]=4096)
# The cheap targets reach their plateau sooner, so the default run stays near two minutes.
declare -A defaultSeconds=([typed_text_fuzzer]=30 [font_name_fuzzer]=20 [font_file_fuzzer]=30 [command_text_fuzzer]=15)
declare -A seedDir=([typed_text_fuzzer]=typed [font_name_fuzzer]=name [font_file_fuzzer]=font [command_text_fuzzer]=text)
# How many corpus inputs (those that found new coverage) are compiled and walked after the run.
replayCount=25

failed=()
summary=()
for target in "${targets[@]}"; do
  [ -n "$only" ] && [ "$only" != "$target" ] && continue
  binary=$build/bin/$target
  if [ ! -x "$binary" ]; then
    summary+=("$(printf '%-18s not built (no command line in the tree)' "$target")")
    continue
  fi
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  rm -f "$artifacts"/*
  log=$build/$target.log
  budget=${seconds:-${defaultSeconds[$target]}}
  echo "== fuzz: $target for ${budget}s (log: $log)"
  "$binary" -max_total_time="$budget" -timeout=10 -rss_limit_mb=2048 -max_len="${maxLen[$target]}" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds/${seedDir[$target]}" >"$log" 2>&1
  rc=$?
  tried=$(grep -a 'stat::number_of_executed_units' "$log" | tail -1 | awk '{print $2}')
  crashes=$(find "$artifacts" -type f | wc -l)
  # A file is lost when a failed run changed the previous file, left one behind or committed.
  lost=$(grep -a -c -E 'changed the previous file|left other files behind|was committed|was not abandoned|did not commit' "$log")
  checks=$(grep -a -E '^(typed text|font files|names|command texts):' "$log" | tail -1)

  # Inputs that found new coverage are worth the slow check: compile and walk a sample of them.
  replayed=""
  if ((rc == 0)) && [[ "$target" == typed_text_fuzzer || "$target" == font_file_fuzzer ]]; then
    mapfile -t sample < <(ls -t "$corpus" | head -n "$replayCount")
    if ((${#sample[@]})); then
      replayLog=$build/$target.replay.log
      (cd "$corpus" && GW_FUZZ_COMPILE_EVERY=1 "$binary" -timeout=30 "${sample[@]}") >"$replayLog" 2>&1
      replayRc=$?
      replayed=" | corpus sample: $(grep -a -E '^(typed text|font files):' "$replayLog" | tail -1)"
      if ((replayRc != 0)); then
        rc=$replayRc
        echo "fuzz: $target failed on its corpus sample; see $replayLog" >&2
        grep -a -A5 'fuzz check failed\|ERROR: ' "$replayLog" | head -20 >&2
      fi
    fi
  fi

  if ((rc != 0 || crashes != 0 || lost != 0)); then
    failed+=("$target")
    echo "fuzz: $target stopped with status $rc; artifacts in $artifacts" >&2
    grep -a -A5 'fuzz check failed\|ERROR: \|SUMMARY: ' "$log" | head -30 >&2
  fi
  summary+=("$(printf '%-19s %3ss: inputs tried %s, crashes %s, files lost %s, status %s | %s%s' "$target" "$budget" \
    "${tried:-?}" "$crashes" "$lost" "$rc" "${checks:-}" "$replayed")")
done
rm -rf "$scratch"

echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "fuzz: FAILED: ${failed[*]}"
  exit 1
fi
echo "fuzz: no crashes, no files lost"
