#!/usr/bin/env bash
# tools/windows/deps.sh: the libraries entrybox links, built for 64-bit Windows from Debian's own
# sources into the prefix DEPS (include/, lib/, share/licenses/): SDL2, libspng and giflib from
# their Debian source packages, GoogleTest from the sources libgtest-dev installs, and zlib from
# libz-mingw-w64-dev. The source packages come through apt-get source, which checks them as apt
# checks every download (the Sources index against the signed Release file, each file against
# the index), on an apt state of DEPS's own whose deb-src entries are the system's deb entries
# (mirror, suites, components, key). A prefix built from the same versions, compiler and recipe
# is kept as it is. Usage: tools/windows/deps.sh DEPS (needs mingw-w64's -posix gcc and g++,
# cmake, make, dpkg-dev, libz-mingw-w64-dev and libgtest-dev: tools/dev windows installs them)
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: tools/windows/deps.sh DEPS" >&2; exit 2; }
HERE=$(cd "$(dirname "$0")" && pwd)
TOOLCHAIN=$HERE/mingw-w64.cmake
mkdir -p "$1"
DEPS=$(cd "$1" && pwd)
JOBS=$(nproc)
SOURCES=(libsdl2 libspng giflib)
GTEST_SOURCE=/usr/src/googletest
MINGW=x86_64-w64-mingw32
CC=$MINGW-gcc-posix

say() { echo "tools/windows/deps.sh: $*"; }
# Runs a build step quietly into its log; on failure shows the log's end.
logged() {
  local log=$DEPS/logs/$1.log
  shift
  if ! "$@" >>"$log" 2>&1; then
    echo "tools/windows/deps.sh: failed: $*; the end of $log:" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}

# The deb-src entries: every enabled deb entry of the system's lists, one-line (sources.list)
# and deb822 (.sources) alike, with all its fields but the type.
deb_src_entries() {
  local list parts f
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  for f in "$list" "$parts"*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
  done >"$APT_DIR/sources.list"
  for f in "$parts"*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (stanza != "" && deb && !disabled) print "Types: deb-src" stanza "\n"
        stanza = ""; deb = 0; disabled = 0
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1; next }
      tolower($1) == "enabled:" { if (tolower($2) == "no") disabled = 1 }
      { stanza = stanza "\n" $0 }
      END { flush() }' "$f"
  done >"$APT_DIR/sources.list.d/deb-src.sources"
}

APT_DIR=$DEPS/apt
APT=(-o "Dir::Etc::SourceList=$APT_DIR/sources.list" -o "Dir::Etc::SourceParts=$APT_DIR/sources.list.d"
  -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache")
mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial" "$DEPS/logs"
: >"$DEPS/logs/apt.log"
deb_src_entries
if ! [ -s "$APT_DIR/sources.list" ] && ! [ -s "$APT_DIR/sources.list.d/deb-src.sources" ]; then
  echo "tools/windows/deps.sh: no deb entry in the system's apt sources to take deb-src from" >&2
  exit 1
fi
logged apt apt-get "${APT[@]}" update

# What this prefix is built from: the source packages' .dsc names (name and version), the
# GoogleTest package's version, the compiler, this recipe with its toolchain file, and the
# prefix's own place: its .pc files name it, so a prefix copied elsewhere is built again there
# (a copy's -lz would find mingw-w64's import library of zlib1.dll instead of the static one).
# (Asked in a folder without them, as one that holds the files is told they need no download.)
DSC_LINES=$(cd "$APT_DIR" && apt-get "${APT[@]}" source --only-source --print-uris "${SOURCES[@]}" \
  2>>"$DEPS/logs/apt.log" | awk '$2 ~ /\.dsc$/ { print $2, $4 }')
DSCS=$(echo "$DSC_LINES" | cut -d' ' -f1)
[ "$(echo "$DSCS" | wc -w)" -eq ${#SOURCES[@]} ] ||
  { echo "tools/windows/deps.sh: apt-get source did not find all of ${SOURCES[*]}" >&2; exit 1; }
GTEST_VERSION=$(dpkg-query -W -f='${Version}' libgtest-dev)
WANTED="$DSC_LINES
googletest $GTEST_VERSION
prefix $DEPS
$($CC --version | head -n 1)
$(cat "$0" "$TOOLCHAIN" | sha256sum | cut -d' ' -f1)"
if [ -f "$DEPS/VERSIONS" ] && [ "$(cat "$DEPS/VERSIONS")" = "$WANTED" ]; then
  say "kept $DEPS, built from" $DSCS
  exit 0
fi

rm -rf "$DEPS/VERSIONS" "$DEPS/include" "$DEPS/lib" "$DEPS/share" "$DEPS/work"
mkdir -p "$DEPS/include" "$DEPS/lib/pkgconfig" "$DEPS/work"
cd "$DEPS/work"
start=$SECONDS
logged apt apt-get "${APT[@]}" source --only-source "${SOURCES[@]}"
say "fetched and unpacked" $DSCS "in $((SECONDS - start)) s"

# CMake projects, cross-built with the toolchain file, Release.
cross_cmake() {
  local name=$1 source=$2
  shift 2
  logged "$name" cmake -S "$source" -B "build-$name" --toolchain "$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" -DENTRYBOX_WINDOWS_DEPS="$DEPS" "$@"
}
licence() {
  mkdir -p "$DEPS/share/licenses/$1"
  cp "${@:2}" "$DEPS/share/licenses/$1/"
}

# SDL2 as a static library (SDL2::SDL2 in its CMake package then stands for it): the program
# needs no SDL2.dll beside it.
start=$SECONDS
src=$(echo libsdl2-*/)
cross_cmake sdl2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
logged sdl2 cmake --build build-sdl2 -j "$JOBS"
logged sdl2 cmake --install build-sdl2
licence SDL2 "$src/LICENSE.txt" "$src/debian/copyright"
say "built SDL2 in $((SECONDS - start)) s"

# libspng: its CMake file cannot configure without the shared library (the static one's
# settings name the shared target), so it configures both and builds the static one alone. As
# Debian's build, without the processor-specific paths. Its own .pc file names the shared
# library; the one written here names the static library with its define, and zlib: the static
# library of libz-mingw-w64-dev, copied in alone (so that -lz finds it here first, where
# mingw-w64's own folder would give the import library of zlib1.dll).
start=$SECONDS
src=$(echo libspng-*/)
cross_cmake spng "$src" -DSPNG_SHARED=ON -DSPNG_STATIC=ON -DENABLE_OPT=OFF -DBUILD_EXAMPLES=OFF
logged spng cmake --build build-spng -j "$JOBS" --target spng_static
cp build-spng/libspng_static.a "/usr/$MINGW/lib/libz.a" "$DEPS/lib/"
cp "$src/spng/spng.h" "$DEPS/include/"
version=${src#libspng-}
version=${version%/}
cat >"$DEPS/lib/pkgconfig/spng.pc" <<EOF
prefix=$DEPS
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: spng
Description: PNG decoding and encoding library (static, for Windows)
Version: $version
Libs: -L\${libdir} -lspng_static -lz
Cflags: -I\${includedir} -DSPNG_STATIC
EOF
licence libspng "$src/LICENSE" "$src/debian/copyright"
licence zlib /usr/share/doc/libz-mingw-w64-dev/copyright
say "built libspng $version in $((SECONDS - start)) s"

# giflib: its Makefile builds for Unix only (shared objects, utilities); the library is its
# SOURCES, compiled here as the Makefile compiles them.
start=$SECONDS
src=$(echo giflib-*/)
files=$(make -s -C "$src" --no-print-directory --eval 'print-sources: ; @echo $(SOURCES)' print-sources)
mkdir -p build-giflib
for f in $files; do
  logged giflib "$CC" -std=gnu99 -O2 -Wall -c "$src/$f" -o "build-giflib/${f%.c}.o"
done
logged giflib "$MINGW-ar" rcs "$DEPS/lib/libgif.a" build-giflib/*.o
cp "$src/gif_lib.h" "$DEPS/include/"
licence giflib "$src/COPYING" "$src/debian/copyright"
say "built giflib in $((SECONDS - start)) s"

# GoogleTest, for the test suites, from the sources Debian's libgtest-dev ships.
start=$SECONDS
cross_cmake gtest "$GTEST_SOURCE" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
logged gtest cmake --build build-gtest -j "$JOBS"
logged gtest cmake --install build-gtest
licence googletest /usr/share/doc/libgtest-dev/copyright
say "built GoogleTest $GTEST_VERSION in $((SECONDS - start)) s"

cd "$DEPS"
rm -rf work
echo "$WANTED" >VERSIONS.new
mv VERSIONS.new VERSIONS
say "built $DEPS ($(du -sh --exclude=apt --exclude=logs . | cut -f1), apt lists aside)"
