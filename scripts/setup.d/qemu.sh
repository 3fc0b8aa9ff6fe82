#!/usr/bin/env bash
# Inputs of the test that loads tsn_kmod.ko into a real kernel under
# emulation: the system emulator, the Debian kernel image that matches the
# installed amd64 headers (the module is built against those), and a static
# busybox for the test's tiny initramfs.
# Failures here only make that test skip with a message.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

hdr=$(ls -d /usr/src/linux-headers-*-amd64 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$hdr" ]; then
  echo "qemu.sh: no amd64 kernel headers; the tsn_kmod kernel test will be skipped" >&2
  exit 0
fi
abi=${hdr#/usr/src/linux-headers-}
ver=$(dpkg-query -W -f='${Version}' "linux-headers-$abi")

pkgs=(qemu-system-x86 busybox-static cpio)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
img="linux-image-$abi"
if ! dpkg-query -W -f='${Status} ${Version}' "$img" 2>/dev/null | grep -q "ok installed $ver\$"; then
  missing+=("$img=$ver")
fi
[ ${#missing[@]} -eq 0 ] && exit 0
echo "qemu.sh: installing ${missing[*]}"
if ! { $SUDO apt-get update -qq &&
       DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
         -- "${missing[@]}" >/dev/null; }; then
  echo "qemu.sh: could not install ${missing[*]}; the tsn_kmod kernel test will be skipped" >&2
fi
exit 0
