#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages, built from a finished build tree: their files and
# control fields, the programs they install, the desktop entry, AppStream
# data and manual pages, the debug-symbol packages, lintian, and a plain
# `cmake --install` of the same tree.
#   package_test.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1 version=$2 id=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
arch=$(dpkg --print-architecture)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Builds the packages with CPack from the build tree into the scratch directory.
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb() { echo "$scratch/out/$1_${version}_$arch.deb"; }
for package in quiltkit-cli quiltkit quiltkit-cli-dbgsym quiltkit-dbgsym; do
  [ -f "$(deb $package)" ] || fail "no $(basename "$(deb $package)") in: $(ls "$scratch/out")"
done

# contains PACKAGE FILE...: each FILE is in the package.
contains() {
  local package=$1 file
  shift
  dpkg-deb --contents "$(deb "$package")" >"$scratch/contents"
  for file in "$@"; do
    grep " $file\( -> .*\)\?\$" "$scratch/contents" >/dev/null || fail "$file missing from $package"
  done
}

echo "== files"
contains quiltkit-cli ./usr/bin/quiltkit-cli ./usr/share/man/man1/quiltkit-cli.1.gz \
  ./usr/share/bash-completion/completions/quiltkit-cli \
  ./usr/share/doc/quiltkit-cli/copyright ./usr/share/doc/quiltkit-cli/changelog.gz
[ "$(grep -c ' ./usr/bin/[^/]' "$scratch/contents")" -eq 1 ] || fail "quiltkit-cli holds other programs"
contains quiltkit ./usr/bin/quiltkit ./usr/share/man/man1/quiltkit.1.gz \
  ./usr/share/bash-completion/completions/quiltkit \
  "./usr/share/applications/$id.desktop" "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
  "./usr/share/metainfo/$id.metainfo.xml" ./usr/share/doc/quiltkit/copyright ./usr/share/doc/quiltkit/changelog.gz
grep ' ./usr/share/bash-completion/completions/quiltkit -> quiltkit-cli$' "$scratch/contents" >/dev/null ||
  fail "quiltkit's completion is not quiltkit-cli's"
[ "$(grep -c ' ./usr/bin/[^/]' "$scratch/contents")" -eq 1 ] || fail "quiltkit holds other programs"

echo "== control"
for package in quiltkit-cli quiltkit; do
  dpkg-deb --field "$(deb $package)" Package Version Depends | tee "$scratch/$package.control"
  grep "^Version: $version\$" "$scratch/$package.control" >/dev/null || fail "$package: version is not $version"
done
! grep -i 'qt' "$scratch/quiltkit-cli.control" >/dev/null || fail "quiltkit-cli depends on Qt"
grep "^Depends: .*quiltkit-cli (= $version)" "$scratch/quiltkit.control" >/dev/null || fail "quiltkit lacks quiltkit-cli"
grep '^Depends: .*libqt6widgets6' "$scratch/quiltkit.control" >/dev/null || fail "quiltkit lacks the Qt libraries"

echo "== installed programs"
root=$scratch/root
for package in quiltkit-cli quiltkit quiltkit-cli-dbgsym quiltkit-dbgsym; do dpkg -x "$(deb $package)" "$root"; done
for program in quiltkit-cli quiltkit; do
  # The whole output is read (grep -q would stop at the first match and, with
  # pipefail, a program still writing would die of SIGPIPE and fail the check).
  "$root/usr/bin/$program" --version >"$scratch/version"
  [ "$(head -n 1 "$scratch/version")" = "$program $version" ] || fail "$program --version: $(head -n 1 "$scratch/version")"
  grep '^License MIT' "$scratch/version" >/dev/null || fail "$program --version names no licence"
  "$root/usr/bin/$program" --help | grep "^usage: $program" >/dev/null || fail "$program --help"
  # Stripped, without the compiler's .comment, hardened; its debug information
  # in the -dbgsym package under its build ID.
  readelf --sections --wide "$root/usr/bin/$program" >"$scratch/sections"
  ! grep -E ' \.(comment|symtab|debug_info) ' "$scratch/sections" >/dev/null || fail "$program is not stripped"
  readelf --dynamic "$root/usr/bin/$program" | grep 'FLAGS.*BIND_NOW' >/dev/null || fail "$program binds lazily"
  readelf --dyn-syms --wide "$root/usr/bin/$program" | grep '__[a-z]*_chk@' >/dev/null || fail "$program not fortified"
  build_id=$(readelf --notes "$root/usr/bin/$program" | sed -n 's/.*Build ID: //p')
  debug=$root/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
  readelf --sections --wide "$debug" 2>/dev/null | grep ' \.debug_info ' >/dev/null || fail "no debug information of $program"
done
mkdir -m 0700 "$scratch/runtime"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$scratch/runtime" \
  "$root/usr/bin/quiltkit" "$root/no.jpg" >"$scratch/nodisplay" 2>&1 || true
grep 'xvfb-run .*quiltkit' "$scratch/nodisplay" >/dev/null || fail "no-display message: $(cat "$scratch/nodisplay")"
! grep 'scripts/' "$scratch/nodisplay" >/dev/null || fail "the installed program names a script of the source tree"

echo "== desktop entry, AppStream data and manual pages"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --pedantic --no-net --explain "$root/usr/share/metainfo/$id.metainfo.xml" >"$scratch/appstream" ||
  { cat "$scratch/appstream"; fail "appstreamcli validate"; }
if grep -v '^✔ Validation was successful.$' "$scratch/appstream"; then fail "appstreamcli: hints above"; fi
for page in quiltkit quiltkit-cli; do
  warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page $page: $warnings"
done

echo "== lintian"
# All four packages in one run, so that lintian sees the -dbgsym packages'
# documentation links reach their own packages. Any tag fails, however minor.
status=0
# (lintian leaves a file of man-db's in TMPDIR: the scratch directory takes it.)
TMPDIR=$scratch lintian --pedantic -EI --display-info --fail-on error,warning,info,pedantic,experimental \
  "$(deb quiltkit-cli)" "$(deb quiltkit)" "$(deb quiltkit-cli-dbgsym)" "$(deb quiltkit-dbgsym)" \
  >"$scratch/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$scratch/lintian" >"$scratch/tags" || true
cat "$scratch/tags"
[ "$status" -eq 0 ] && [ ! -s "$scratch/tags" ] || fail "lintian"

echo "== cmake --install"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null || fail "cmake --install"
(cd "$scratch/prefix" && find . -type f -o -type l | sort) >"$scratch/installed"
cat "$scratch/installed"
grep '^./bin/quiltkit-cli$' "$scratch/installed" >/dev/null || fail "cmake --install: no quiltkit-cli"
grep '^./share/man/man1/quiltkit-cli.1.gz$' "$scratch/installed" >/dev/null || fail "cmake --install: no manual page"
! grep '/debug/\|dbgsym' "$scratch/installed" >/dev/null || fail "cmake --install: debug files outside a package"
echo "package ok"
