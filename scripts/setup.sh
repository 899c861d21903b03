# SPDX-License-Identifier: MIT
# Sourced by scripts/run and scripts/test: installs missing Debian packages
# and configures a build tree.  Not meant to be run on its own.

QK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Everything the build, the tests, the benchmarks and the package need.
QK_PACKAGES=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev googletest libgtest-dev
             libgmock-dev libbenchmark-dev ffmpeg libstb-dev
             qt6-base-dev qt6-base-dev-tools qt6-svg-dev xvfb xauth
             dpkg-dev lintian appstream desktop-file-utils man-db jq)

qk_install_packages() {
  local missing=() p
  for p in "${QK_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
}

# Options of every build tree: warnings are errors in CI (CI=true).
if [ "${CI:-}" = "true" ]; then QK_OPTIONS=(-DQK_WERROR=ON); else QK_OPTIONS=(-DQK_WERROR=OFF); fi

# qk_configure BUILD_DIR [cmake options...]: configures on the first run and
# whenever the options change; otherwise leaves the tree to the incremental build.
qk_configure() {
  local dir=$1; shift
  local wanted="$*"
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/.qk-options" 2>/dev/null)" != "$wanted" ]; then
    cmake -S "$QK_ROOT" -B "$dir" -G Ninja "$@" >&2
    printf '%s' "$wanted" >"$dir/.qk-options"
  fi
}
