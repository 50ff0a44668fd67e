#!/usr/bin/env bash
# Builds the window's SDL2 and SDL2_ttf from Debian's own source packages (the versions of the
# installed libsdl2-2.0-0 and libsdl2-ttf-2.0-0) the way SDL's own build does by default: every
# backend SDL can open at run time (PulseAudio, PipeWire, ALSA, JACK, sndio, libsamplerate,
# Wayland, libdecor, KMS/DRM) is opened at run time, only when asked for, and X11 stays linked.
# SDL2_ttf is built without harfbuzz. Debian's own builds link all of those at start, ~40 more
# libraries for the dynamic loader to map before main (docs/engine.md, "The window's start").
# The libraries keep their sonames and go into a cache outside the clone keyed by the compiler,
# the source versions and this script; nothing is rebuilt while that cache is complete.
# Usage: tools/desktop-deps.sh            builds when missing, prints the cache folder last
#        tools/desktop-deps.sh --where    prints the cache folder when complete, else nothing
# Env:   UPDRAFT_NATIVE_CACHE             cache root (default /var/cache/updraft-native when
#                                         writable, else ${XDG_CACHE_HOME:-$HOME/.cache}/updraft-native)
#        UPDRAFT_NATIVE_JOBS              build jobs (default CMAKE_BUILD_PARALLEL_LEVEL, else 6)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
installed_version() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true; }
sdl_version=$(installed_version libsdl2-2.0-0)
ttf_version=$(installed_version libsdl2-ttf-2.0-0)
cc=${CC:-cc}

key_of() {
  local recipe
  recipe=$(sha256sum "$here/desktop-deps.sh" | cut -c1-12)
  echo "$("$cc" -dumpfullversion -dumpversion 2>/dev/null | head -1)_libsdl2-${sdl_version}_libsdl2-ttf-${ttf_version}_${recipe}" |
    sed 's/^/cc-/' | tr -c 'A-Za-z0-9._+\n-' '_'
}

root_of() {
  if [ -n "${UPDRAFT_NATIVE_CACHE:-}" ]; then
    echo "$UPDRAFT_NATIVE_CACHE"
  elif mkdir -p /var/cache/updraft-native 2>/dev/null && [ -w /var/cache/updraft-native ]; then
    echo /var/cache/updraft-native
  else
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/updraft-native"
  fi
}

if [ "${1:-}" = "--where" ]; then
  [ -n "$sdl_version" ] && [ -n "$ttf_version" ] || exit 0
  prefix=$(root_of)/$(key_of)
  [ -f "$prefix/.complete" ] && echo "$prefix"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

# What SDL's build needs to find each backend it opens at run time (their headers and sonames):
# most come with libsdl2-dev already.
need_pkgs=(dpkg-dev cmake ninja-build gcc libsdl2-dev libsdl2-ttf-dev libfreetype-dev
  libasound2-dev libpulse-dev libpipewire-0.3-dev libjack-dev libsndio-dev libsamplerate0-dev
  libwayland-dev libdecor-0-dev libxkbcommon-dev libdrm-dev libgbm-dev libudev-dev libdbus-1-dev
  libibus-1.0-dev libx11-dev libxext-dev libxcursor-dev libxi-dev libxfixes-dev libxrandr-dev
  libxss-dev libxxf86vm-dev libegl-dev libgl-dev libgles-dev)
missing=()
for p in "${need_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  sdl_version=$(installed_version libsdl2-2.0-0)
  ttf_version=$(installed_version libsdl2-ttf-2.0-0)
fi

key=$(key_of)
root=$(root_of)
prefix=$root/$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$root"
exec 9>"$root/.lock"
flock 9 # a second build waits for the first one and then finds the cache complete
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# Source packages come from the same Debian mirror apt already uses for binaries.
src_list=/etc/apt/sources.list.d/updraft-native-src.sources
if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then
  mirror=$(grep -h -m1 -E '^URIs:' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
    awk '{print $2}') || true
  mirror=${mirror:-http://deb.debian.org/debian}
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: %s\n' \
    "$mirror" "$suite" "$suite" /usr/share/keyrings/debian-archive-keyring.gpg |
    "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq >&2
fi

work=$root/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix"
echo "Building the window's SDL2 and SDL2_ttf into $prefix" >&2
(cd "$work/src" && apt-get source -qq --download-only "libsdl2=$sdl_version" \
  "libsdl2-ttf=$ttf_version" >&2)

unpack() { # unpack <source package>: prints the unpacked folder
  local dsc
  dsc=$(ls "$work/src/$1"_*.dsc | head -1)
  (cd "$work/src" && dpkg-source --no-check -x "$dsc" "$work/src/$1" >&2)
  echo "$work/src/$1"
}

jobs=${UPDRAFT_NATIVE_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-6}}
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER="$cc" -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_POLICY_DEFAULT_CMP0077=NEW)

build() { # build <name> <source folder> <cmake options...>
  local name=$1 srcdir=$2
  shift 2
  echo "== $name" >&2
  cmake -S "$srcdir" -B "$work/build-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { tail -40 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j"$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -40 "$work/$name.log" >&2; exit 1; }
}

# The *_SHARED options are SDL's defaults, spelled out: each backend is opened by its soname
# when SDL first tries it. X11 is linked: SDL's video start runs while a thread loads the GL
# driver, and the dynamic loader holds one lock for a whole load.
build sdl2 "$(unpack libsdl2)" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_RPATH=OFF \
  -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_X11_SHARED=OFF -DSDL_PULSEAUDIO_SHARED=ON \
  -DSDL_PIPEWIRE_SHARED=ON -DSDL_ALSA_SHARED=ON -DSDL_JACK_SHARED=ON -DSDL_SNDIO_SHARED=ON \
  -DSDL_LIBSAMPLERATE_SHARED=ON -DSDL_WAYLAND_SHARED=ON -DSDL_WAYLAND_LIBDECOR_SHARED=ON \
  -DSDL_KMSDRM_SHARED=ON -DSDL_VENDOR_INFO="Updraft ${sdl_version}"
build sdl2_ttf "$(unpack libsdl2-ttf)" -DBUILD_SHARED_LIBS=ON -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_INSTALL=ON

# The run-time backends must really be opened by name, never linked.
linked=$(LC_ALL=C readelf -d "$prefix/lib/libSDL2-2.0.so.0" | grep NEEDED |
  grep -E 'pulse|pipewire|asound|jack|sndio|samplerate|wayland|decor|drm|gbm' || true)
[ -z "$linked" ] || { echo "SDL2 links a run-time backend: $linked" >&2; exit 1; }

touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
