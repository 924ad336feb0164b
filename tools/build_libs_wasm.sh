#!/usr/bin/env bash
# Builds expat and OpenSSL's libcrypto for WebAssembly with emscripten, from
# the Debian source packages of the versions the native build links, into
# CACHE/wasm/NAME-VERSION/{include,lib}, VERSION the
# Debian one. A library already built at that
# version is reused, so a machine builds each once. Prints the prefix of
# each library on a line.
#
#   tools/build_libs_wasm.sh CACHE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 CACHE" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
cache=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
# Debian's emscripten keeps acorn where the preinstalled node does not look.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

mapfile -t sources < <("$here/debian_source.sh" "$cache/sources" expat openssl)
expat_src=${sources[0]}  # the library is in its expat/ folder
openssl_src=${sources[1]}

# expat with CMake. Debian's patches expect the autotools configuration,
# which defines XML_DTD and XML_NS as 1 where CMake's header leaves them
# empty; XML_GE as Debian's own rules give it.
# Keyed by the Debian version, whose revision carries the security patches.
expat_prefix=$cache/wasm/expat-$(dpkg-query -W -f='${Version}' libexpat1-dev)
if [ ! -f "$expat_prefix/lib/libexpat.a" ]; then
  work=$cache/wasm/build-$(basename "$expat_src")
  rm -rf "$work"
  emcmake cmake -S "$expat_src/expat" -B "$work" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$expat_prefix" -DCMAKE_C_FLAGS=-Oz \
    -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF -DXML_GE=1 >&2
  sed -i 's/^#define \(XML_DTD\|XML_NS\) *$/#define \1 1/' "$work/expat_config.h"
  cmake --build "$work" -j "$jobs" >&2
  cmake --install "$work" >&2
  rm -rf "$work"
fi

# libcrypto alone: no threads, sockets, engines or assembly, which a page
# has no use for. The generated Makefile would prefix the compiler again.
openssl_prefix=$cache/wasm/openssl-$(dpkg-query -W -f='${Version}' libssl-dev)
if [ ! -f "$openssl_prefix/lib/libcrypto.a" ]; then
  work=$cache/wasm/build-$(basename "$openssl_src")
  rm -rf "$work"
  cp -a "$openssl_src" "$work"
  (cd "$work" &&
    emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine \
      no-sock no-tests no-ui-console no-afalgeng no-async no-secure-memory -Oz \
      --prefix="$openssl_prefix" --libdir=lib >&2 &&
    emmake make CROSS_COMPILE= -j "$jobs" build_generated libcrypto.a >&2 &&
    mkdir -p "$openssl_prefix/lib" "$openssl_prefix/include" &&
    cp -r include/openssl "$openssl_prefix/include/" &&
    cp libcrypto.a "$openssl_prefix/lib/")
  rm -rf "$work"
fi

echo "$expat_prefix"
echo "$openssl_prefix"
