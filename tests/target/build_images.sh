#!/usr/bin/env bash
# Builds the example firmware as the target tests run it, against this build installed into a
# scratch prefix: for the build machine, for a Cortex-M3 with the texts' font and with the whole
# GB2312 font, with UTF-8 strings and a Unicode font and with Big5 strings and a Big5 font (on
# both), and for a Cortex-M3 from a copy whose texts hold a character its font cannot have.
# Prints each image's flash and RAM use.
#   build_images.sh CMAKE BUILD_DIR EXAMPLE_DIR IMAGES_DIR ARM_SIZE
set -euo pipefail

cmake=$1 build=$2 example=$3 images=$4 arm_size=$5
toolchain=$example/board/cortex-m3.cmake

rm -rf "$images"
mkdir -p "$images"
"$cmake" --install "$build" --prefix "$images/prefix" >"$images/install.log" 2>&1 ||
  { cat "$images/install.log"; exit 1; }

# image NAME SOURCE_DIR FONT_NAME CMAKE_ARGS...: configures and builds one image with Ninja and
# keeps the font's object under a name the tests know.
image() {
  local name=$1 source=$2 font=$3 dir=$images/$1
  shift 3
  if ! CFLAGS=-Werror "$cmake" -S "$source" -B "$dir" -G Ninja \
    -DCMAKE_PREFIX_PATH="$images/prefix" "$@" >"$dir.log" 2>&1 ||
    ! "$cmake" --build "$dir" >>"$dir.log" 2>&1; then
    cat "$dir.log"
    echo "FAIL $name: the example did not build"
    exit 1
  fi
  cp "$(find "$dir/CMakeFiles" -name "$font.c.o*" -print -quit)" "$dir/font-object.o"
  echo "PASS $name built"
}

image host "$example" Menu_16 -DCMAKE_C_COMPILER=gcc
image cortex-m3 "$example" Menu_16 -DCMAKE_TOOLCHAIN_FILE="$toolchain"
image cortex-m3-whole-font "$example" SimSun_16 -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DFIRMWARE_WHOLE_FONT=ON
# UTF-8 strings with a Unicode font, and Taiwan's Big5 strings with a Big5 font.
for charset in unicode big5; do
  image "host-$charset" "$example" Menu_16 -DCMAKE_C_COMPILER=gcc -DFIRMWARE_CHARSET=$charset
  image "cortex-m3-$charset" "$example" Menu_16 -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DFIRMWARE_CHARSET=$charset
done

# 镕 lies outside GB2312: the export leaves it out with a warning, and the firmware must fail.
cp -R "$example" "$images/lacking-source"
sed -i 's/"待机"/"待机镕"/' "$images/lacking-source/src/status.c"
grep -q '"待机镕"' "$images/lacking-source/src/status.c"
image cortex-m3-lacking "$images/lacking-source" Menu_16 -DCMAKE_TOOLCHAIN_FILE="$toolchain"

echo "flash (text + data) and RAM (data + bss) of each Cortex-M3 image:"
"$arm_size" "$images"/cortex-m3*/firmware.elf
