#!/usr/bin/env bash
# Inputs of the tests that load tsn_kmod.ko into a real kernel under
# emulation, for each architecture the module is built for:
#  - amd64: the system emulator, the Debian kernel image that matches the
#    installed amd64 headers (the module is built against those) and a static
#    busybox for the test's tiny initramfs, all installed;
#  - arm64: the arm64 system emulator, installed; Debian's arm64 kernel image
#    of the same version as the arm64 headers that kernel.sh unpacked, and the
#    arm64 static busybox, fetched with apt into kernel.sh's private index
#    (signed index and package hashes checked) and only unpacked under
#    build/kernel-arm64/boot: the image is never installed as a host kernel
#    and dpkg's architecture list is left alone.
# Failures here only make those tests skip with a message.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

install_missing() {   # what the packages are for, packages...
  local what=$1; shift
  local missing=() p
  for p in "$@"; do
    case "$p" in
      *=*) dpkg-query -W -f='${Status} ${Version}' "${p%%=*}" 2>/dev/null |
             grep -q "ok installed ${p#*=}\$" || missing+=("$p") ;;
      *)   dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p") ;;
    esac
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "qemu.sh: installing ${missing[*]}"
  if ! { $SUDO apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
           -- "${missing[@]}" >/dev/null; }; then
    echo "qemu.sh: could not install ${missing[*]}; $what will be skipped" >&2
    return 1
  fi
}

amd64() {
  local hdr abi ver
  hdr=$(ls -d /usr/src/linux-headers-*-amd64 2>/dev/null | sort -V | tail -n 1 || true)
  if [ -z "$hdr" ]; then
    echo "qemu.sh: no amd64 kernel headers; the amd64 tsn_kmod kernel test will be skipped" >&2
    return 0
  fi
  abi=${hdr#/usr/src/linux-headers-}
  ver=$(dpkg-query -W -f='${Version}' "linux-headers-$abi")
  install_missing "the amd64 tsn_kmod kernel test" \
    qemu-system-x86 busybox-static cpio "linux-image-$abi=$ver" || true
}

arm64() {
  local dest=$top/build/kernel-arm64 hdr abi ver boot apt_dir deb member
  hdr=$(ls -d "$dest"/root/usr/src/linux-headers-*-arm64 2>/dev/null | sort -V | tail -n 1 || true)
  if [ -z "$hdr" ] || [ ! -f "$dest/version" ]; then
    echo "qemu.sh: no arm64 kernel headers (kernel.sh); the arm64 tsn_kmod kernel test will be skipped" >&2
    return 0
  fi
  install_missing "the arm64 tsn_kmod kernel test" qemu-system-arm cpio || return 0
  abi=${hdr##*/linux-headers-}
  ver=$(cat "$dest/version")
  boot=$dest/boot
  if [ -f "$boot/vmlinuz-$abi" ] && [ -x "$boot/busybox" ] &&
     [ "$(cat "$boot/version" 2>/dev/null)" = "$ver" ]; then
    return 0
  fi
  apt_dir=$dest/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
  local apt_opts=(-o APT::Architectures=arm64 -o APT::Architecture=arm64
                  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives"
                  -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o Acquire::Languages=none
                  -o APT::Sandbox::User=root)
  local img="linux-image-$abi"
  echo "qemu.sh: fetching $img $ver and busybox-static for arm64"
  rm -f -- "$apt_dir"/*_arm64.deb
  if ! apt-get -qq "${apt_opts[@]}" update ||
     ! (cd "$apt_dir" && apt-get -qq "${apt_opts[@]}" download -- "$img:arm64=$ver" busybox-static:arm64); then
    echo "qemu.sh: could not fetch $img $ver or busybox-static for arm64; the arm64 tsn_kmod kernel test will be skipped" >&2
    return 0
  fi
  rm -rf -- "$boot"
  mkdir -p "$boot"
  # Only the kernel itself and busybox are unpacked; the image's modules are
  # not needed, since the test loads nothing but its own two.
  for deb in "$apt_dir"/*_arm64.deb; do
    case "${deb##*/}" in
      linux-image-*) member=./boot/vmlinuz-$abi ;;
      busybox-static_*) member=./bin/busybox ;;
      *) continue ;;
    esac
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$boot" --no-same-owner --strip-components=2 -- "$member"
    rm -f -- "$deb"
  done
  if [ ! -f "$boot/vmlinuz-$abi" ] || [ ! -x "$boot/busybox" ]; then
    echo "qemu.sh: the arm64 packages lacked the kernel or busybox; the arm64 tsn_kmod kernel test will be skipped" >&2
    return 0
  fi
  (set -C; echo "$ver" > "$boot/version")
  echo "qemu.sh: arm64 kernel $abi and busybox unpacked in $boot"
}

amd64
arm64
exit 0
