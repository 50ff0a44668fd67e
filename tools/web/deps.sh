#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, freetype, SDL2_ttf, SDL2_mixer with WAV only,
# SQLite) for Emscripten from Debian's source packages, into a cache outside the clone keyed by
# their versions. Nothing is rebuilt while the cache for these versions is complete.
# Usage: tools/web/deps.sh            builds when missing, prints the cache folder last
# Env:   UPDRAFT_WEB_CACHE            cache root (default /var/cache/updraft-web when writable,
#                                     else ${XDG_CACHE_HOME:-$HOME/.cache}/updraft-web)
set -euo pipefail

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

need_pkgs=(emscripten dpkg-dev cmake ninja-build node-acorn xz-utils)
missing=()
for p in "${need_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# Source packages come from the same Debian mirror apt already uses for binaries.
src_list=/etc/apt/sources.list.d/updraft-web-src.sources
src_pkgs=(libsdl2 freetype libsdl2-ttf libsdl2-mixer sqlite3)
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

src_version() { apt-cache showsrc "$1" | awk '/^Version:/ {print $2}' | sort -V | tail -1; }
key="emcc-$(emcc -dumpversion)"
for p in "${src_pkgs[@]}"; do key+="_${p}-$(src_version "$p")"; done
key=$(echo "$key" | tr -c 'A-Za-z0-9._+\n-' '_')

if [ -n "${UPDRAFT_WEB_CACHE:-}" ]; then
  root=$UPDRAFT_WEB_CACHE
elif mkdir -p /var/cache/updraft-web 2>/dev/null && [ -w /var/cache/updraft-web ]; then
  root=/var/cache/updraft-web
else
  root=${XDG_CACHE_HOME:-$HOME/.cache}/updraft-web
fi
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

work=$root/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix"
echo "Building the web libraries into $prefix" >&2
(cd "$work/src" && apt-get source -qq --download-only "${src_pkgs[@]}" >&2)

unpack() { # unpack <source package>: prints the unpacked folder
  local dsc
  dsc=$(ls "$work/src/$1"_*.dsc | head -1)
  (cd "$work/src" && dpkg-source --no-check -x "$dsc" "$work/src/$1" >&2)
  echo "$work/src/$1"
}

export NODE_PATH=/usr/share/nodejs
jobs=${UPDRAFT_WEB_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-6}}
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POLICY_DEFAULT_CMP0077=NEW)

build() { # build <name> <source folder> <cmake options...>
  local name=$1 srcdir=$2
  shift 2
  echo "== $name" >&2
  emcmake cmake -S "$srcdir" -B "$work/build-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { tail -40 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j"$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -40 "$work/$name.log" >&2; exit 1; }
}

build sdl2 "$(unpack libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF
build freetype "$(unpack freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build sdl2_ttf "$(unpack libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_INSTALL=ON
build sdl2_mixer "$(unpack libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_GME=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_INSTALL=ON

# SQLite: one translation unit, compiled into a static library.
sqlite_src=$(unpack sqlite3)
amalg=$(find "$sqlite_src" -name sqlite3.c -path '*amalg*' | head -1)
if [ -z "$amalg" ]; then
  # The source tree generates its single-file form with tclsh.
  (mkdir -p "$work/sqlite-gen" && cd "$work/sqlite-gen" && "$sqlite_src/configure" >/dev/null &&
    make -j"$jobs" sqlite3.c >"$work/sqlite.log" 2>&1) || { tail -40 "$work/sqlite.log" >&2; exit 1; }
  amalg=$work/sqlite-gen/sqlite3.c
fi
echo "== sqlite3" >&2
mkdir -p "$prefix/include" "$prefix/lib"
cp "$(dirname "$amalg")/sqlite3.h" "$prefix/include/"
emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL \
  -c "$amalg" -o "$work/sqlite3.o"
emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"

touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
