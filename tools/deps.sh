#!/usr/bin/env bash
# Installs the Debian 12 packages Updraft needs, when they are missing, and
# for the window (desktop, all) builds its own SDL2 and SDL2_ttf into their
# cache once (tools/desktop-deps.sh, which the release tree's CMake finds).
# Usage: tools/deps.sh [build|desktop|fuzz|all]   (default: all; fuzz: clang's
# libFuzzer for tools/fuzz.sh, which is not part of all)
set -euo pipefail

build_pkgs=(cmake ninja-build g++ pkg-config clang-format nlohmann-json3-dev libglm-dev
  libsqlite3-dev sqlite3 libgtest-dev libgmock-dev libbenchmark-dev dpkg-dev file lld)
# The sanitizer trees build with clang (cmake/BuildSpeed.cmake).
sanitizer_pkgs=(clang libclang-rt-14-dev)
desktop_pkgs=(libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev libepoxy-dev
  libfontconfig-dev zlib1g-dev fonts-dejavu-core xvfb xauth xdotool)

case "${1:-all}" in
  build) want=("${build_pkgs[@]}") ;;
  fuzz) want=(clang libclang-rt-14-dev) ;;
  desktop) want=("${desktop_pkgs[@]}") ;;
  *) want=("${build_pkgs[@]}" "${sanitizer_pkgs[@]}" "${desktop_pkgs[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

case "${1:-all}" in
  desktop | all) "$(dirname "$0")/desktop-deps.sh" >/dev/null ;;
esac
