#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by test.sh and run.sh; prints the exact command and fails when it cannot install.
FORMWRIGHT_PACKAGES=(cmake g++ ninja-build dpkg-dev pkg-config ccache qt6-base-dev libxlsxwriter-dev libzip-dev
  zipcmp zipmerge ziptool libpugixml-dev libsimpleini-dev libcli11-dev libfmt-dev clang
  libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core util-linux
  qt6-translations-l10n libgettextpo-dev)
# What only the tests need: a real X server driven by key events for the desktop program,
# a real office suite that opens our workbooks, and gettext's and translate-toolkit's tools
# that judge our PO and XLIFF files, Qt's lconvert for .ts files, xmllint, patch and git, which
# must take convert's --diff, and jq for the JSON report.
FORMWRIGHT_TEST_PACKAGES=(xvfb xauth xdotool libreoffice-calc-nogui gettext translate-toolkit qt6-l10n-tools
  libxml2-utils patch git jq)
# What the package build (dpkg-shlibdeps) and scripts/package-test.sh need: the Debian
# package's checker, and a virtual X display photographed for the installed desktop program.
FORMWRIGHT_PACKAGE_PACKAGES=(dpkg-dev lintian xvfb xauth xdotool imagemagick)
# What scripts/check-format.sh and scripts/clang-tidy.sh need.
FORMWRIGHT_LINT_PACKAGES=(clang-format clang-tidy)
# The desktop program under Wine: Wine's own faces (the forms' "MS Sans Serif" among them;
# without them Wine draws in a wider face) and a window manager, which draws the title bars
# of the screenshots and answers Wine's window changes at once.
FORMWRIGHT_TEST_PACKAGES+=(fonts-wine openbox)

# formwright_install_deps [--tests|--package|--lint]: the build's packages, and with an
# option those of the tests, of the package test or of the format and lint checks.
formwright_install_deps() {
  local missing=()
  local p
  local wanted=("${FORMWRIGHT_PACKAGES[@]}")
  case "${1:-}" in
    --tests) wanted+=("${FORMWRIGHT_TEST_PACKAGES[@]}") ;;
    --package) wanted+=("${FORMWRIGHT_PACKAGE_PACKAGES[@]}") ;;
    --lint) wanted+=("${FORMWRIGHT_LINT_PACKAGES[@]}") ;;
  esac
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
  echo "Installing: ${missing[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then
    (apt-get update -qq || true) && DEBIAN_FRONTEND=noninteractive "${cmd[@]}" >/dev/null
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    (sudo apt-get update -qq || true) && sudo DEBIAN_FRONTEND=noninteractive "${cmd[@]}" >/dev/null
  else
    echo "Missing packages. Run as root: ${cmd[*]}" >&2
    return 1
  fi
}
