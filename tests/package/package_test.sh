#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package, built from a finished build tree: its files, the
# programs it installs, its desktop entry and AppStream data, and lintian.
#   package_test.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1 version=$2 id=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Builds the package with CPack from the build tree into the scratch directory.
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb=$scratch/out/quiltkit_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$scratch/out")"

echo "== files of $(basename "$deb")"
dpkg-deb --contents "$deb" | tee "$scratch/contents"
for file in ./usr/bin/quiltkit ./usr/bin/quiltkit-cli \
  ./usr/share/man/man1/quiltkit.1.gz ./usr/share/man/man1/quiltkit-cli.1.gz \
  ./usr/share/bash-completion/completions/quiltkit ./usr/share/bash-completion/completions/quiltkit-cli \
  "./usr/share/applications/$id.desktop" "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
  "./usr/share/metainfo/$id.metainfo.xml" \
  ./usr/share/doc/quiltkit/copyright ./usr/share/doc/quiltkit/changelog.gz; do
  grep -q " $file\$" "$scratch/contents" || fail "$file missing from the package"
done

echo "== control"
dpkg-deb --field "$deb" Package Version Architecture Depends | tee "$scratch/control"
grep -q "^Version: $version\$" "$scratch/control" || fail "package version is not $version"
grep -q "^Depends: .*libqt6widgets6" "$scratch/control" || fail "Depends lacks the Qt libraries"

echo "== installed programs"
root=$scratch/root
dpkg -x "$deb" "$root"
[ "$("$root/usr/bin/quiltkit-cli" --version)" = "quiltkit-cli $version" ] || fail "quiltkit-cli --version"
# The whole output is read (grep -q would stop at the first match and, with
# pipefail, a program still writing would die of SIGPIPE and fail the check).
"$root/usr/bin/quiltkit-cli" --help | grep "^usage: quiltkit-cli" >/dev/null || fail "quiltkit-cli --help"
"$root/usr/bin/quiltkit" --version | grep "$version" >/dev/null || fail "quiltkit --version"
"$root/usr/bin/quiltkit" --help | grep "^usage: quiltkit" >/dev/null || fail "quiltkit --help"

echo "== desktop entry and AppStream data"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
for page in quiltkit quiltkit-cli; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page $page: $warnings"
done

echo "== lintian"
# embedded-library: lintian takes one of the codec's own warning texts for a
# copy of another library; the codec is this project's own, and CI checks
# that no program links any image library of the system.
lintian --fail-on error,warning --suppress-tags embedded-library --display-info "$deb" || fail "lintian"
echo "package ok"
