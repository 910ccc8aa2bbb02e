#!/usr/bin/env bash
# Makes the ARM64 tier's machine: an arm64 Debian 12 root with Debian's arm64
# Wine, whose programs this x86-64 machine runs under qemu-aarch64 user
# emulation (registered with binfmt_misc, "F" flag, so that it works inside the
# root). Kept outside the clone and made once (about 10 minutes); later runs
# find it ready. Needs root, debootstrap and qemu-user-static
# (scripts/install-deps.sh with VARKEL_WITH_WINE_ARM64=1).
#
# Prints the root's path on its last line and ends with 0 when the tier can
# run; otherwise says why in its first line and ends with 1.
set -uo pipefail

root=${VARKEL_ARM64_ROOT:-/var/cache/varkel/arm64-root}
binfmt=/proc/sys/fs/binfmt_misc
entry=qemu-aarch64
qemu=/usr/bin/qemu-aarch64-static
ready=$root/.varkel-ready
# The aarch64 ELF header and which bits of it count.
magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

say() { echo "enable-wine-arm64: $*"; }
fail() { say "$*"; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and binfmt_misc)"
[ -x "$qemu" ] || fail "qemu-user-static is missing (VARKEL_WITH_WINE_ARM64=1 scripts/install-deps.sh)"
command -v debootstrap >/dev/null || fail "debootstrap is missing (VARKEL_WITH_WINE_ARM64=1 scripts/install-deps.sh)"

if [ ! -e "$binfmt/register" ]; then
  mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || fail "cannot mount binfmt_misc on $binfmt"
fi
if [ ! -e "$binfmt/$entry" ]; then
  echo ":$entry:M::$magic:$mask:$qemu:F" >"$binfmt/register" 2>/dev/null || fail "cannot register qemu-aarch64 with binfmt_misc"
fi

# The mirror this machine's own packages come from.
mirror=$(sed -n 's/^URIs: *\([^ ]*debian\)\/\?$/\1/p; s/^deb \(http[^ ]*debian\)\/\? .*/\1/p' \
  /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null | head -n1)
mirror=${mirror:-http://deb.debian.org/debian}

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

if [ ! -e "$ready" ]; then
  if [ ! -x "$root/usr/bin/apt-get" ]; then
    rm -rf "$root.partial"
    mkdir -p "$(dirname "$root")"
    debootstrap --arch=arm64 --variant=minbase bookworm "$root.partial" "$mirror" >"$root.log" 2>&1 ||
      fail "debootstrap of an arm64 Debian 12 root failed (see $root.log)"
    rm -rf "$root" && mv "$root.partial" "$root"
  fi
  in_root apt-get -qq update >>"$root.log" 2>&1
  DEBIAN_FRONTEND=noninteractive in_root apt-get -y -qq --no-install-recommends install wine64 >>"$root.log" 2>&1 ||
    fail "apt-get install wine64 in the arm64 root failed (see $root.log)"
  in_root apt-get -qq clean
  mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
  mkdir -p "$root/varkel"
  in_root env WINEPREFIX=/varkel/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    /usr/lib/wine/wine64 wineboot -i >>"$root.log" 2>&1 || fail "wineboot in the arm64 root failed (see $root.log)"
  in_root /usr/lib/wine/wine64 --version >"$ready" 2>/dev/null || fail "the arm64 Wine does not run (see $root.log)"
fi
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc" || fail "cannot mount /proc in $root"
say "arm64 Wine ready: $(cat "$ready")"
echo "$root"
