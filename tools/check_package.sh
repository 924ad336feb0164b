#!/usr/bin/env bash
# Checks the packages that `cmake --workflow --preset package` made: the
# Debian package's metadata and contents, lintian, and the packaged program
# run from the extracted package; the .tar.gz's contents.
set -euo pipefail
build=${1:-build/release}
deb=$(ls "$build"/velmorantis_*.deb)
tgz=$(ls "$build"/velmorantis-*.tar.gz)
passed=0
failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); echo "ok   $1"; else failed=$((failed + 1)); echo "FAIL $1"; fi
}

info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb")
check "deb: name, version, section" \
  'grep -q "Package: velmorantis" <<<"$info" && grep -q "Version: 1.0.0" <<<"$info" && grep -q "Section: utils" <<<"$info"'
check "deb: library dependencies found" 'grep -q "Depends: .*libc6" <<<"$info" && grep -q "libstdc++6" <<<"$info"'
check "deb: depends on expat and libcrypto" 'grep -q "Depends: .*libexpat1" <<<"$info" && grep -q "Depends: .*libssl3" <<<"$info"'
for file in usr/bin/velmorantis usr/share/man/man1/velmorantis.1.gz usr/share/doc/velmorantis/copyright \
            usr/share/doc/velmorantis/changelog.gz usr/share/velmorantis/velmorantis.html; do
  check "deb: holds /$file" 'grep -q " ./$file\$" <<<"$contents"'
done
check "deb: lintian finds no error" 'lintian --fail-on error "$deb" >/dev/null 2>&1'

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
check "deb: the packaged program's --version" '[ "$("$root/usr/bin/velmorantis" --version)" = "velmorantis 1.0.0" ]'
check "deb: the packaged program computes" \
  '"$root/usr/bin/velmorantis" --totale 122 --aliquota 22 --euro | grep -q "^Imponibile  E\.         100,00$"'
check "deb: the packaged program checks an invoice" \
  '[ "$(echo "<a:FatturaElettronicaSemplificata versione=\"FSM10\" xmlns:a=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.0\"/>" |
       "$root/usr/bin/velmorantis" --fattura -)" = "(ingresso): fattura semplificata (FSM10), fuori dai controlli" ]'
check "deb: the man page is gzip" 'gzip -t "$root/usr/share/man/man1/velmorantis.1.gz"'
check "deb: the page holds its module and asks for nothing" \
  'page=$root/usr/share/velmorantis/velmorantis.html &&
   grep -q "data:application/octet-stream;base64," "$page" && ! grep -Eq "(src|href)=\"(https?:)?//" "$page"'

listing=$(tar tzf "$tgz")
check "tar.gz: program and man page" \
  'grep -q "/bin/velmorantis$" <<<"$listing" && grep -q "/share/man/man1/velmorantis.1.gz$" <<<"$listing"'

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
