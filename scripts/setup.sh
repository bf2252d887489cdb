#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on a Debian 12 machine.
# Idempotent: a second run only checks. Needs root (or sudo) for the package steps.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps="$here/.deps"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

packages=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  # fuzz targets: clang with libFuzzer and the sanitizers' runtime
  clang libclang-rt-14-dev
  wine64 xvfb xauth x11-utils fonts-wine fonts-wqy-microhei locales imagemagick
  cmake ninja-build g++ libz-mingw-w64-dev googletest dpkg-dev python3
  # loopback peers of the online tests: aiosmtpd, smtp-sink (in postfix), openssl
  python3-aiosmtpd postfix openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# minizip is not packaged for MinGW: its Debian source package is compiled below.
need_src=0
[ -f "$deps/minizip-src/unzip.c" ] || need_src=1
if [ "$need_src" -eq 1 ] && ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "setup: adding a deb-src entry for Debian's main archive"
  $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  missing+=(__update__)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  real=()
  for p in "${missing[@]}"; do [ "$p" = __update__ ] || real+=("$p"); done
  if [ ${#real[@]} -gt 0 ]; then
    # postfix is only wanted for its smtp-sink: no mail system is set up.
    echo "postfix postfix/main_mailer_type select No configuration" | $SUDO debconf-set-selections
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${real[@]}" >/dev/null
  fi
fi

# zh_CN.UTF-8 makes Wine's ANSI code page 936; en_US.UTF-8 (code page 1252)
# is where a test checks the program's refusal of any other code page.
for loc in zh_CN en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8\$"; then
    echo "setup: generating the $loc.UTF-8 locale"
    $SUDO sed -i "s/^# *\($loc.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
  fi
done

# Debian's minizip source, with its security patches applied by dpkg-source.
if [ "$need_src" -eq 1 ]; then
  echo "setup: fetching Debian's minizip source"
  rm -rf "$deps/src" "$deps/minizip-src"
  mkdir -p "$deps/src"
  (cd "$deps/src" && apt-get source -qq minizip >/dev/null 2>&1)
  src=$(find "$deps/src" -maxdepth 4 -name unzip.c -path '*minizip*' | head -n 1)
  [ -n "$src" ] || { echo "setup: minizip source not found" >&2; exit 1; }
  mkdir -p "$deps/minizip-src"
  cp "$(dirname "$src")"/{unzip.c,unzip.h,zip.c,zip.h,ioapi.c,ioapi.h,crypt.h,iowin32.c,iowin32.h} "$deps/minizip-src/"
  rm -rf "$deps/src"
fi
# 32-bit programs: the release build and its tests run through Debian's 32-bit
# Wine under user-mode emulation, since this kernel runs no 32-bit code.
#  - wine32:i386 (multiarch i386), the loader and DLLs of 32-bit Wine;
#  - qemu-i386 from qemu-user of bookworm-backports: bookworm's own 7.2 ignores
#    Wine's fixed-address reservations and starts Wine about 30 times slower.
#    Only the one binary is taken out of the package; nothing is installed;
#  - a private copy of Wine's loader folder: Wine starts every 32-bit program
#    through "wine" beside its real wine64 binary, so there "wine" is a script
#    that runs the i386 loader under qemu-i386 (scripts/wine-env.sh uses it).
root32=${MUMIAN_WINE32_ROOT:-/opt/mumian-wine32}
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: adding the i386 architecture"
  $SUDO dpkg --add-architecture i386
fi
if ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
  echo "setup: installing wine32:i386"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends wine32:i386 >/dev/null
fi

qemu="$root32/bin/qemu-i386"
if [ ! -x "$qemu" ]; then
  # The backports suite of the machine's own Debian archive.
  debian_uri() {
    apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 2>/dev/null \
      | awk '$2 == "bookworm" { print $1; exit }'
  }
  uri=$(debian_uri)
  if [ -z "$uri" ]; then $SUDO apt-get update -qq; uri=$(debian_uri); fi
  [ -n "$uri" ] || { echo "setup: no Debian bookworm source in the apt configuration" >&2; exit 1; }
  list=/etc/apt/sources.list.d/bookworm-backports.sources
  if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "setup: adding bookworm-backports from $uri"
    $SUDO tee "$list" >/dev/null <<SRC
Types: deb
URIs: $uri
Suites: bookworm-backports
Components: main
Architectures: amd64
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  $SUDO apt-get update -qq
  echo "setup: taking qemu-i386 out of qemu-user of bookworm-backports"
  tmp=$(mktemp -d)
  chmod 755 "$tmp"  # apt downloads as its own user
  (cd "$tmp" && apt-get download -qq qemu-user/bookworm-backports >/dev/null)
  $SUDO mkdir -p "$root32/bin"
  dpkg-deb --fsys-tarfile "$tmp"/qemu-user_*.deb | tar -x -O ./usr/bin/qemu-i386 >"$tmp/qemu-i386"
  $SUDO install -m 755 "$tmp/qemu-i386" "$qemu"
  rm -rf "$tmp"
fi

# The loader folder: copies of the loaders (Wine finds its DLLs relative to
# its own binary), links to the rest. Copies are renewed when Wine is updated.
loader="$root32/usr/lib/wine"
if ! cmp -s "$loader/wine64" /usr/lib/wine/wine64 || ! cmp -s "$loader/wine32.i386" /usr/lib/wine/wine \
   || [ ! -x "$loader/wine" ] || [ ! -e "$root32/usr/lib/i386-linux-gnu" ]; then
  echo "setup: preparing the 32-bit Wine loader folder $root32"
  $SUDO mkdir -p "$loader" "$root32/usr/share" "$root32/usr/lib"
  $SUDO cp /usr/lib/wine/wine64 "$loader/wine64"
  $SUDO cp /usr/lib/wine/wine "$loader/wine32.i386"
  $SUDO ln -sfn /usr/lib/wine/wineserver "$loader/wineserver"
  $SUDO ln -sfn /usr/lib/wine/wineserver64 "$loader/wineserver64"
  $SUDO ln -sfn /usr/lib/x86_64-linux-gnu "$root32/usr/lib/x86_64-linux-gnu"
  $SUDO ln -sfn /usr/lib/i386-linux-gnu "$root32/usr/lib/i386-linux-gnu"
  $SUDO ln -sfn /usr/share/wine "$root32/usr/share/wine"
  $SUDO tee "$loader/wine" >/dev/null <<'WINE'
#!/bin/sh
# Wine starts 32-bit programs through this file: the i386 loader under emulation.
exec "${0%/usr/lib/wine/wine}/bin/qemu-i386" -0 "$0" "${0%/*}/wine32.i386" "$@"
WINE
  $SUDO chmod 755 "$loader/wine"
fi
echo "setup: ready"
