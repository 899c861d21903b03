#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The packages in a fresh Debian 12 root: each installs with apt (which
# fetches its dependencies), runs, and is removed again without a trace.
#   chroot_test.sh CACHE_DIR CLI_DEB GUI_DEB JPEG
# JPEG is a small image for a real crop. CACHE_DIR keeps the root that
# debootstrap made, with its package lists, and the packages apt fetched, so
# a second run needs no network and downloads nothing. Each run works on an
# overlay of that root in a mount namespace of its own: the cached root never
# changes, and nothing stays mounted when the run ends however it ends.
# Exit status 77 (printed with its reason) when the test cannot run here:
# not root, no debootstrap, no overlay mounts, or no network for a first run.
set -euo pipefail
cache=$1 cli_deb=$2 gui_deb=$3 jpeg=$4
suite=bookworm

skip() {
  echo "SKIP: $*"
  exit 77
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || skip "the Debian 12 root needs root (chroot and mounts); run as root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed (apt-get install debootstrap)"
command -v unshare >/dev/null || skip "unshare is not installed"
unshare -m true 2>/dev/null || skip "no mount namespaces here"
grep -qw overlay /proc/filesystems || skip "no overlay file system in this kernel"

base=$cache/$suite  # the pristine root
archives=$cache/archives  # the packages apt fetched, kept between runs
mkdir -p "$cache" "$archives/partial"

# Makes the pristine root once: a minimal Debian 12 (debootstrap's minbase)
# from the Debian mirror this machine's apt uses, with its package lists.
if [ ! -f "$base.ok" ]; then
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' "Release: $suite" 'Origin: Debian' |
    head -n 1)
  [ -n "$mirror" ] || skip "no Debian $suite mirror in this machine's apt sources"
  wget -q -T 20 -t 2 -O /dev/null "${mirror%/}/dists/$suite/Release" ||
    skip "no network: the Debian mirror ${mirror%/} cannot be reached"
  echo "== making a Debian 12 root in $base (once; later runs reuse it)"
  rm -rf "$base" "$base.tmp"
  unshare -m --propagation private bash -c '
    set -e
    debootstrap --variant=minbase '"$suite"' "$1" "$2" >"$1.log" 2>&1 || { tail -n 20 "$1.log" >&2; exit 1; }
    mount --rbind /dev "$1/dev"; mount -t proc proc "$1/proc"
    chroot "$1" apt-get update -qq
    chroot "$1" apt-get clean' _ "$base.tmp" "$mirror" || fail "debootstrap of $suite"
  rm -f "$base.tmp.log"
  mv "$base.tmp" "$base"
  touch "$base.ok"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/upper" "$scratch/work" "$scratch/root"

# The test proper, run in the overlaid root (as root inside it).
cat >"$scratch/inside.sh" <<'EOF'
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
fail() { echo "FAIL: $*" >&2; exit 1; }
cli_deb=/tmp/$(basename "$1") gui_deb=/tmp/$(basename "$2") jpeg=/tmp/$(basename "$3")
# Every file of the root outside the places that change by themselves.
snapshot() {
  find / -xdev \( -path /tmp -o -path /var/cache -o -path /var/log -o -path /var/lib/apt \
    -o -path /root \) -prune -o -print | sort
}
# apt-get without questions; dpkg skips its fsync calls (this root is thrown away).
apt_get() {
  apt-get -y -q -o Dpkg::Options::=--force-unsafe-io "$@" >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; fail "apt-get $*"; }
}
installed() { dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null | grep -c ' installed$' || true; }
snapshot >/tmp/before

echo "== apt-get install quiltkit-cli"
apt_get install --no-install-recommends "$cli_deb"
dpkg-query -W -f='${Depends}\n' quiltkit-cli
[ "$(installed 'libqt6*' 'qt6*')" -eq 0 ] || fail "quiltkit-cli brought Qt"
quiltkit-cli --version | tee /tmp/version
[ "$(head -n 1 /tmp/version)" = "quiltkit-cli $(dpkg-query -W -f='${Version}' quiltkit-cli)" ] || fail "version line"
grep -q '^License MIT' /tmp/version || fail "no licence in --version"
quiltkit-cli --help >/tmp/help
grep '^usage: quiltkit-cli' /tmp/help >/dev/null || fail "quiltkit-cli --help"
quiltkit-cli crop "$jpeg" /tmp/frame.jpg 48x32+16+16 || fail "crop"
quiltkit-cli info /tmp/frame.jpg | tee /tmp/info
grep -q '^image size: *48 x 32$' /tmp/info || fail "the cropped image is not 48 x 32"
[ -f /usr/share/bash-completion/completions/quiltkit-cli ] || fail "no completion of quiltkit-cli"
[ -f /usr/share/man/man1/quiltkit-cli.1.gz ] || fail "no manual page of quiltkit-cli"

echo "== apt-get install quiltkit ($SECONDS s)"
apt_get install --no-install-recommends "$gui_deb"
dpkg-query -W -f='${Depends}\n' quiltkit
quiltkit --version | tee /tmp/version
[ "$(head -n 1 /tmp/version)" = "quiltkit $(dpkg-query -W -f='${Version}' quiltkit)" ] || fail "version line"
QT_QPA_PLATFORM=offscreen quiltkit --version >/dev/null || fail "quiltkit --version (offscreen)"
# Without a display the program says how to run it, naming no script of a source tree.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM quiltkit "$jpeg" >/tmp/nodisplay 2>&1 || status=$?
cat /tmp/nodisplay
[ "$status" -eq 1 ] && grep -q 'xvfb-run quiltkit' /tmp/nodisplay || fail "no-display message"
! grep -q 'scripts/' /tmp/nodisplay || fail "the no-display message names a script of the source tree"
# The desktop program starts on the offscreen platform with a photo (its Qt
# libraries and platform plugin are all there): still running after 3 s.
status=0
mkdir -m 0700 /tmp/runtime
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime timeout 3 quiltkit "$jpeg" >/tmp/run.log 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat /tmp/run.log; fail "quiltkit on the offscreen platform ended with $status"; }
[ -L /usr/share/bash-completion/completions/quiltkit ] && [ -r /usr/share/bash-completion/completions/quiltkit ] ||
  fail "the completion of quiltkit does not reach quiltkit-cli's"

echo "== apt-get purge quiltkit, then quiltkit-cli, then what they brought ($SECONDS s)"
apt_get purge quiltkit
[ ! -e /usr/share/bash-completion/completions/quiltkit ] || fail "quiltkit's completion left"
quiltkit-cli --version >/dev/null || fail "quiltkit-cli broken by the removal of quiltkit"
apt_get purge quiltkit-cli
apt_get autoremove --purge
[ "$(installed quiltkit quiltkit-cli)" -eq 0 ] || fail "a package is still installed"
snapshot >/tmp/after
if ! diff /tmp/before /tmp/after >/tmp/left; then
  cat /tmp/left
  fail "the root differs after the removal"
fi
echo "nothing left ($SECONDS s)"
EOF

unshare -m --propagation private bash -c '
  set -e
  root=$1/root
  mount -t overlay overlay -o "lowerdir=$2,upperdir=$1/upper,workdir=$1/work" "$root"
  mount --rbind /dev "$root/dev"
  mount -t proc proc "$root/proc"
  mount --bind "$3" "$root/var/cache/apt/archives"
  cp "$1/inside.sh" "$4" "$5" "$6" "$root/tmp/"
  chroot "$root" bash /tmp/inside.sh "$5" "$6" "$4"' _ \
  "$scratch" "$base" "$archives" "$jpeg" "$cli_deb" "$gui_deb" || fail "the packages in a fresh root"
echo "chroot ok"
