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
echo "setup: ready"
