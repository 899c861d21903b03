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
  if [ ${#missing[@]} -gt 0 ]; then qk_install "${missing[@]}"; fi
  qk_hardening_flags
}

qk_install() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y $*" >&2
    exit 1
  fi
  echo "Installing: $*" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >&2
}

# Debian's hardening flags, as dpkg-buildflags gives them to a package with
# every hardening feature on (fortified functions, stack protector, full
# RELRO with immediate binding): QK_HARDENING, the options of every build
# tree but the sanitizer's, so the tests run the programs the package ships.
# Paths stay absolute in the debug information (no -f*-prefix-map), for
# debuggers run in the build tree.
qk_hardening_flags() {
  local -x DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath"
  QK_HARDENING=("-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
                "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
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
