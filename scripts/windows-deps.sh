#!/usr/bin/env bash
# Builds the libraries of the Windows cross build from Debian's source packages, static, for
# x86_64-w64-mingw32, into a prefix (default build-windows/deps). A prefix that holds the
# same versions is reused as it is.
#
#   scripts/windows-deps.sh [prefix]        JOBS=n sets the parallel jobs (default nproc)
#
# Installs the cross compilers, zlib for the target, Wine and NSIS when missing, and adds a
# deb-src entry for the machine's own suites so that `apt-get source` reaches the sources.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${1:-$root/build-windows/deps}"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
jobs="${JOBS:-$(nproc)}"

# Pinned: the versions of Debian 12's source packages.
SOURCES=(
  pugixml=1.13-0.2
  libzip=1.7.3-1
  libxlsxwriter=1.1.4-2
  googletest=1.12.1-0.2
  gettext=0.21-12
  cli11=2.1.2+ds-1
  libsimpleini=4.19+dfsg-1
)
PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 nsis dpkg-dev zip)
stamp="$prefix/.formwright-deps"
wanted="${SOURCES[*]}"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  echo "Windows libraries: $prefix (reused)"
  exit 0
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then sudo "$@"
  else echo "Run as root: $*" >&2; return 1
  fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  as_root apt-get update -qq || true
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

# The source packages: a deb-src entry beside the machine's deb entry, for the same suites.
srcdir="$prefix/src"
mkdir -p "$srcdir"
if ! apt-cache showsrc pugixml 2>/dev/null | grep -q '^Package:'; then
  list=/etc/apt/sources.list.d/debian.sources
  [ -f "$list" ] || { echo "No $list to take the suites from; add a deb-src entry by hand" >&2; exit 1; }
  sed 's/^Types: deb$/Types: deb-src/' "$list" | as_root tee /etc/apt/sources.list.d/formwright-src.sources >/dev/null
  as_root apt-get update -qq
fi
(
  cd "$srcdir"
  chmod 777 . 2>/dev/null || true  # apt fetches as _apt where it can
  for s in "${SOURCES[@]}"; do
    name="${s%%=*}"
    version="${s#*=}"
    upstream="${version%-*}"
    upstream="${upstream%+*}"
    if ! compgen -G "$name-$upstream*/" >/dev/null && ! compgen -G "${name#lib}-$upstream*/" >/dev/null; then
      apt-get source -qq "$s" >/dev/null 2>&1 || apt-get source -q "$s"
    fi
  done
)
srcof() {  # the unpacked folder of a source package
  local d
  for d in "$srcdir/$1"-[0-9]*/; do
    [ -d "$d" ] && { echo "${d%/}"; return; }
  done
  echo "No source of $1 in $srcdir" >&2
  exit 1
}

toolchain="$root/cmake/mingw-w64.cmake"
cmake_build() {  # cmake_build <source> <name> [options...]
  local src="$1" name="$2"
  shift 2
  local b="$prefix/build/$name"
  mkdir -p "$prefix/build"
  rm -rf "$b"
  cmake -S "$src" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DFORMWRIGHT_WINDOWS_DEPS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR= "$@" >"$b.log" 2>&1 || { tail -30 "$b.log"; exit 1; }
  cmake --build "$b" -j "$jobs" >>"$b.log" 2>&1 || { tail -30 "$b.log"; exit 1; }
  cmake --install "$b" >>"$b.log" 2>&1 || { tail -30 "$b.log"; exit 1; }
  echo "  $name"
}

echo "Windows libraries into $prefix"
cmake_build "$(srcof pugixml)" pugixml
cmake_build "$(srcof googletest)" googletest -Dgtest_force_shared_crt=OFF
cmake_build "$(srcof libzip)" libzip -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
cmake_build "$(srcof libxlsxwriter)" libxlsxwriter -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
cmake_build "$(srcof cli11)" cli11 -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF
install -D -m 644 "$(srcof libsimpleini)/SimpleIni.h" "$prefix/include/SimpleIni.h"

# libgettextpo alone, from gettext-tools.
gt="$(srcof gettext)/gettext-tools"
# Debian's patches leave some inputs of the generated files newer than them; one time stamp
# on every file keeps make from wanting automake.
find "$(srcof gettext)" -exec touch -h -d @1600000000 {} +
gb="$prefix/build/gettextpo"
rm -rf "$gb"
mkdir -p "$gb"
(
  cd "$gb"
  "$gt/configure" --host=x86_64-w64-mingw32 --disable-shared --enable-static --disable-java \
    --disable-csharp --disable-openmp --disable-curses --without-emacs --without-git --disable-nls \
    CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix >"$gb.log" 2>&1 \
    || { tail -30 "$gb.log"; exit 1; }
  make -j "$jobs" -C libgettextpo >>"$gb.log" 2>&1 || { tail -30 "$gb.log"; exit 1; }
)
install -D -m 644 "$gb/libgettextpo/.libs/libgettextpo.a" "$prefix/lib/libgettextpo.a"
install -D -m 644 "$gb/libgettextpo/gettext-po.h" "$prefix/include/gettext-po.h"
echo "  libgettextpo"

printf '%s' "$wanted" >"$stamp"
echo "Windows libraries: $prefix"
