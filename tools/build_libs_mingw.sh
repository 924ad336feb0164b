#!/usr/bin/env bash
# Cross-builds expat and OpenSSL's libcrypto for 64-bit Windows with
# MinGW-w64, statically, from the Debian source packages of the versions
# the native build links (tools/debian_source.sh), and prints the folder
# that holds their include/ and lib/. The folder is named by both Debian
# versions, so a build folder keeps it until a version changes; a folder
# already built is reused at once.
#
#   tools/build_libs_mingw.sh CACHE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 CACHE" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
cache=$(mkdir -p "$1" && cd "$1" && pwd)

expat_version=$(dpkg-query -W -f='${Version}' libexpat1-dev)
openssl_version=$(dpkg-query -W -f='${Version}' libssl-dev)
prefix=$cache/mingw-w64-expat-$expat_version-openssl-$openssl_version
if [ -f "$prefix/built" ]; then
  echo "$prefix"
  exit 0
fi

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
host=x86_64-w64-mingw32
mapfile -t trees < <("$here/debian_source.sh" "$cache/sources" expat openssl)
expat_tree=${trees[0]}
openssl_tree=${trees[1]}
rm -rf "$prefix"
mkdir -p "$prefix"

# The time stamps the libraries carry are the source packages' own dates,
# so the same versions build the same bytes on every machine.
changelog_date() { date -d "$(dpkg-parsechangelog -l "$1/debian/changelog" -S Date)" +%s; }

# expat: Debian's patches test XML_GE, XML_DTD and XML_NS as numbers, as
# its autotools configuration defines them, where expat's CMake defines the
# last two empty: all three come from the command line instead, on as in
# Debian's own build.
build=$cache/build-expat
rm -rf "$build"
SOURCE_DATE_EPOCH=$(changelog_date "$expat_tree") \
  cmake -S "$expat_tree/expat" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/../cmake/mingw_w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="-DXML_GE=1 -DXML_DTD=1 -DXML_NS=1" \
  -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF \
  -DEXPAT_DTD=OFF -DEXPAT_NS=OFF -DEXPAT_MSVC_STATIC_CRT=OFF >&2
cmake --build "$build" --parallel "$jobs" >&2
cmake --install "$build" >&2
rm -rf "$build"

# libcrypto alone, no DLL, no engines or providers loaded from files. The
# folders it would read a configuration from are fixed Windows ones that
# only an administrator writes, never this machine's build folder: the
# same on every build, and none a user could plant a file in.
build=$cache/build-openssl
rm -rf "$build"
cp -a "$openssl_tree" "$build"
(
  cd "$build"
  export SOURCE_DATE_EPOCH
  SOURCE_DATE_EPOCH=$(changelog_date "$openssl_tree")
  CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib RC=$host-windres \
    ./Configure mingw64 no-shared no-module no-dso no-engine no-tests \
    --prefix=/unused >&2
  windows_dirs=(OPENSSLDIR="C:/Program Files/Common Files/SSL"
                ENGINESDIR="C:/Program Files/OpenSSL/lib/engines-3"
                MODULESDIR="C:/Program Files/OpenSSL/lib/ossl-modules")
  make -j"$jobs" "${windows_dirs[@]}" build_generated >&2
  make -j"$jobs" "${windows_dirs[@]}" libcrypto.a >&2
  mkdir -p "$prefix/include" "$prefix/lib"
  cp -r include/openssl "$prefix/include/"
  cp libcrypto.a "$prefix/lib/"
)
rm -rf "$build"
: >"$prefix/built"
echo "$prefix"
