#!/usr/bin/env bash
# Loads tsn_kmod.ko into a real Linux kernel under emulation, with a test
# host driver built beside it, and runs every check in one boot.
#   run_kernel_test.sh amd64 <tsn_kmod build folder> <tsn_kmod sources> <this folder> <work folder>
#   run_kernel_test.sh arm64 <...the same...> <arm64 kernel folder>
# The kernel is Debian's image of the same release as the headers the module
# was built against: for amd64 the installed one; for arm64 the one
# scripts/setup.d/qemu.sh unpacked beside the arm64 headers (the arm64 kernel
# folder is build/kernel-arm64). Where the emulator, the image, busybox or the
# module cannot be had, the test is skipped with a message saying which.
set -euo pipefail
arch=$1
module_dir=$(realpath -- "$2") tsn_src=$(realpath -- "$3") here=$(realpath -- "$4") work=$(realpath -m -- "$5")
started=$(date +%s)
skip() { echo "tsn_kmod kernel test skipped ($arch): $*"; exit 0; }

case "$arch" in
  amd64)
    hdr=$(ls -d /usr/src/linux-headers-*-amd64 2>/dev/null | sort -V | tail -n 1 || true)
    [ -n "$hdr" ] || skip "no amd64 kernel headers (scripts/setup.d/kernel.sh)"
    release=${hdr#/usr/src/linux-headers-}
    kernel=/boot/vmlinuz-$release
    [ -r "$kernel" ] || skip "no kernel image $kernel (scripts/setup.d/qemu.sh installs linux-image-$release)"
    qemu_name=qemu-system-x86_64 qemu_pkg=qemu-system-x86
    busybox=/bin/busybox
    cc=gcc make_args=()
    accel=tcg
    if [ -r /dev/kvm ] && [ -w /dev/kvm ]; then accel=kvm; fi
    machine=(-accel "$accel" -machine q35 -cpu max)
    console=ttyS0 ;;
  arm64)
    kroot=$(realpath -m -- "${6:?the arm64 kernel folder}")
    hdr=$(ls -d "$kroot"/root/usr/src/linux-headers-*-arm64 2>/dev/null | sort -V | tail -n 1 || true)
    [ -n "$hdr" ] || skip "no arm64 kernel headers in $kroot (scripts/setup.d/kernel.sh)"
    release=${hdr##*/linux-headers-}
    kernel=$kroot/boot/vmlinuz-$release
    [ -r "$kernel" ] || skip "no kernel image $kernel (scripts/setup.d/qemu.sh unpacks linux-image-$release)"
    qemu_name=qemu-system-aarch64 qemu_pkg=qemu-system-arm
    busybox=$kroot/boot/busybox
    cc=aarch64-linux-gnu-gcc make_args=(ARCH=arm64 CROSS_COMPILE=aarch64-linux-gnu-)
    command -v "$cc" >/dev/null || skip "$cc is not installed (scripts/setup.d/kernel.sh)"
    accel=tcg
    # A plain 64-bit core: the emulated pointer authentication of "max" only
    # slows the software emulation down.
    machine=(-accel tcg -machine virt -cpu cortex-a57)
    console=ttyAMA0 ;;
  *) echo "run_kernel_test.sh: architecture must be amd64 or arm64, not '$arch'" >&2; exit 2 ;;
esac
qemu=$(command -v "$qemu_name" || true)
[ -n "$qemu" ] || skip "$qemu_name is not installed (scripts/setup.d/qemu.sh installs $qemu_pkg)"
[ -x "$busybox" ] && file -L "$busybox" | grep -q 'statically linked' ||
  skip "no static busybox $busybox (scripts/setup.d/qemu.sh)"
command -v cpio >/dev/null || skip "cpio is not installed"
[ -f "$module_dir/tsn_kmod.ko" ] && [ -f "$module_dir/Module.symvers" ] ||
  skip "tsn_kmod.ko was not built (no kernel headers)"

rm -rf -- "$work"
mkdir -p "$work/host" "$work/root/bin"

# The test host driver, against the module's exported symbols.
cp -- "$here/qytsn_host.c" "$here/Kbuild" "$work/host/"
make -s -C "$hdr" M="$work/host" TSN_SRC="$tsn_src" "${make_args[@]}" \
     KBUILD_EXTRA_SYMBOLS="$module_dir/Module.symvers" modules
"$cc" -static -O2 -Wall -Wextra -Werror -o "$work/root/bin/tsn_user_test" "$here/tsn_user_test.c"

cp -- "$busybox" "$work/root/bin/busybox"
cp -- "$here/init.sh" "$work/root/init"
chmod 0755 "$work/root/init"
cp -- "$module_dir/tsn_kmod.ko" "$work/host/qytsn_host.ko" "$work/root/"
(cd "$work/root" && find . -print0 | cpio --null -o -H newc --quiet) > "$work/initramfs.cpio"

echo "booting $kernel under $accel"
set +e
timeout --kill-after=10 300 "$qemu" "${machine[@]}" -smp 2 -m 512 \
  -nographic -no-reboot -nodefaults -serial stdio -display none \
  -kernel "$kernel" -initrd "$work/initramfs.cpio" \
  -append "console=$console panic=-1 loglevel=3 rdinit=/init" > "$work/console.log" 2>&1
rc=$?
set -e
grep -a '^QYTSN\|^ok \|^not ok ' "$work/console.log" || true
echo "wall time: $(( $(date +%s) - started )) s (emulator exit $rc)"
if ! grep -aq '^QYTSN-RESULT: PASS' "$work/console.log"; then
  echo "tsn_kmod kernel test failed ($arch); console output in $work/console.log" >&2
  tail -n 60 "$work/console.log" >&2
  exit 1
fi
