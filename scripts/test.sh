#!/usr/bin/env bash
# Runs every test: installs what is missing, builds with gcc and with clang and the sanitizers,
# runs the suites, then the Windows product under Wine and the bounded fuzz runs.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --tests || exit 1

jobs=$(nproc)
failed=()
stage_start=0  # the set-up counts from the script's start

# Says how long the stage that just ended took, for the README's figures.
stage_took() {
  echo "== $1 took $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

# build_and_test NAME BUILD_DIR CTEST_ARGS CMAKE_ARGS...
build_and_test() {
  local name=$1 dir=$2 ctest_args=$3
  shift 3
  echo "== $name: configure and build ($dir)"
  if ! cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGW_BUILD_TESTS=ON "$@" \
    >"$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"
    failed+=("$name (configure)")
    return
  fi
  if ! cmake --build "$dir" -j "$jobs"; then
    failed+=("$name (build)")
    return
  fi
  echo "== $name: tests"
  # shellcheck disable=SC2086  # the CTest arguments are words
  (cd "$dir" && ctest --output-on-failure -j "$jobs" $ctest_args) || failed+=("$name (tests)")
}

# Two builds, each in a folder of its own so that build/, the main job's, keeps the compilers and
# build type it was configured with: gcc, optimised as users run it, and clang with
# AddressSanitizer and UndefinedBehaviorSanitizer (the fuzz stage builds with clang too). The
# packages and the example firmware are tested with the gcc build only: they test what is
# installed and how a build uses it, not the compiler.
stage_took "set-up"
build_and_test "gcc" build-gcc "" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
stage_took "gcc"
build_and_test "clang with sanitizers" build-asan "" -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DGW_SANITIZE=ON -DGW_BUILD_PACKAGE_TESTS=OFF
stage_took "clang with sanitizers"

if [ -f tests/wine/run.sh ]; then
  echo "== Windows product under Wine"
  # The Windows command's files are compared with those of the Linux command just built.
  GW_LINUX_COMMAND=$PWD/build-gcc/bin/glyphwright bash tests/wine/run.sh || failed+=("wine")
  stage_took "Windows product under Wine"
fi
if [ -f fuzz/run.sh ]; then
  echo "== bounded fuzz runs"
  bash fuzz/run.sh || failed+=("fuzz")
  stage_took "bounded fuzz runs"
fi

if ((${#failed[@]})); then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all test stages passed"
