#!/usr/bin/env bash
# Unpacks the Debian source package of each library the native build links,
# at the version installed here, into CACHE/NAME-VERSION, and prints each
# folder on a line. The machine's own apt entries are copied with source
# types added, into a private list under CACHE: the system's files are not
# touched and no host is named here. A folder already unpacked is reused.
#
#   tools/debian_source.sh CACHE PACKAGE...     e.g. CACHE expat openssl
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 CACHE PACKAGE..." >&2; exit 2; }
cache=$(mkdir -p "$1" && cd "$1" && pwd)
shift

# The binary package whose installed version names the source to fetch.
installed_version() {
  case "$1" in
    expat) dpkg-query -W -f='${Version}' libexpat1-dev ;;
    openssl) dpkg-query -W -f='${Version}' libssl-dev ;;
    *) apt-cache policy "$1" | awk '/Installed:/ {print $2}' ;;
  esac
}

apt_dir=$cache/apt
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1")
apt_ready=0
prepare_apt() {
  [ "$apt_ready" = 1 ] && return
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  # One-line entries gain a deb-src twin; deb822 stanzas gain the source type.
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb \1\ndeb-src \1/p' /etc/apt/sources.list >>"$apt_dir/sources.list"
  fi
  for list in /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^deb \(.*\)/deb \1\ndeb-src \1/p' "$list" >>"$apt_dir/sources.list"
  done
  for stanza in /etc/apt/sources.list.d/*.sources; do
    [ -f "$stanza" ] && sed 's/^Types:.*/Types: deb deb-src/' "$stanza" >"$apt_dir/parts/$(basename "$stanza")"
  done
  apt-get "${apt_opts[@]}" update -q >&2
  apt_ready=1
}

for package in "$@"; do
  version=$(installed_version "$package")
  [ -n "$version" ] || { echo "$0: $package is not installed here" >&2; exit 1; }
  upstream=${version#*:}
  upstream=${upstream%-*}
  folder=$cache/$package-$upstream
  stamp=$cache/$package-$version.unpacked
  if [ ! -f "$stamp" ]; then
    prepare_apt
    work=$(mktemp -d "$cache/fetch.XXXXXX")
    (cd "$work" && apt-get "${apt_opts[@]}" source -q --only-source "$package=$version" >&2)
    rm -rf "$folder"
    mv "$work/$package-$upstream" "$folder"
    rm -rf "$work"
    : >"$stamp"
  fi
  echo "$folder"
done
