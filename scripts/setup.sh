#!/usr/bin/env bash
# Installs what Glyphwright needs on Debian 12 (as root); skips what is there.
#   bash scripts/setup.sh          what building the command and exporting with it needs
#   bash scripts/setup.sh --tests  also what the tests need: more compilers, GoogleTest, MinGW-w64,
#                                  Wine, Xvfb, packaging tools, the locales of the dialog tests, the
#                                  ARM toolchain and QEMU that run the example on a Cortex-M3, and
#                                  Chromium with chromedriver and Selenium for the studio's page
set -euo pipefail

# The command: a compiler, CMake, FreeType, fontconfig, zlib, the free faces it draws with (Chinese,
# and the Japanese and Korean ones that stand in for Windows' faces of those languages), and the
# header-only Boost.Beast and nlohmann/json its studio is built with.
main_job=(
  build-essential cmake ninja-build pkg-config git
  libfreetype-dev libfontconfig-dev zlib1g-dev fontconfig
  fonts-wqy-zenhei fonts-arphic-uming fonts-arphic-ukai fonts-dejavu-core
  libboost-dev nlohmann-json3-dev
  fonts-konatu fonts-ipafont-mincho fonts-baekmuk
)
tests=(
  clang libclang-rt-14-dev clang-format libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  xfonts-wqy xfonts-utils fonts-liberation2 fonts-noto-core time dpkg-dev zip unzip groff-base
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686
  binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 xvfb x11-utils xdotool imagemagick locales
  gcc-arm-none-eabi libnewlib-arm-none-eabi qemu-system-arm
  chromium chromium-driver python3-selenium
)

packages=("${main_job[@]}")
with_tests=0
if [ "${1:-}" = "--tests" ]; then
  with_tests=1
  packages+=("${tests[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[ "$with_tests" -eq 1 ] || exit 0

# Wine takes its code page from the locale; the dialog tests run under Chinese and English.
for locale in zh_CN.UTF-8 en_US.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qi "^${locale/UTF-8/utf8}$"; then
    [ "$(id -u)" -eq 0 ] || { echo "setup: locale $locale missing" >&2; exit 1; }
    sed -i "s/^# *\(${locale} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${locale} UTF-8" /etc/locale.gen || echo "${locale} UTF-8" >> /etc/locale.gen
    locale-gen >/dev/null
  fi
done
