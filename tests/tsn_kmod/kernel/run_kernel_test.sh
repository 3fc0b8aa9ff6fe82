#!/usr/bin/env bash
# Loads tsn_kmod.ko into a real Linux kernel under emulation, with a test
# host driver built beside it, and runs every check in one boot.
#   run_kernel_test.sh <tsn_kmod build folder> <tsn_kmod sources> <this folder> <work folder>
# The kernel is Debian's image of the same release as the headers the module
# was built against. Where the emulator, the image, busybox or the module
# cannot be had, the test is skipped with a message saying which.
set -euo pipefail
module_dir=$(realpath -- "$1") tsn_src=$(realpath -- "$2") here=$(realpath -- "$3") work=$(realpath -m -- "$4")
started=$(date +%s)
skip() { echo "tsn_kmod kernel test skipped: $*"; exit 0; }

hdr=$(ls -d /usr/src/linux-headers-*-amd64 2>/dev/null | sort -V | tail -n 1 || true)
[ -n "$hdr" ] || skip "no amd64 kernel headers (scripts/setup.d/kernel.sh)"
release=${hdr#/usr/src/linux-headers-}
kernel=/boot/vmlinuz-$release
[ -r "$kernel" ] || skip "no kernel image $kernel (scripts/setup.d/qemu.sh installs linux-image-$release)"
qemu=$(command -v qemu-system-x86_64 || true)
[ -n "$qemu" ] || skip "qemu-system-x86_64 is not installed (scripts/setup.d/qemu.sh)"
[ -x /bin/busybox ] && file -L /bin/busybox | grep -q 'statically linked' ||
  skip "no static busybox (scripts/setup.d/qemu.sh installs busybox-static)"
command -v cpio >/dev/null || skip "cpio is not installed"
[ -f "$module_dir/tsn_kmod.ko" ] && [ -f "$module_dir/Module.symvers" ] ||
  skip "tsn_kmod.ko was not built (no kernel headers)"

rm -rf -- "$work"
mkdir -p "$work/host" "$work/root/bin"

# The test host driver, against the module's exported symbols.
cp -- "$here/qytsn_host.c" "$here/Kbuild" "$work/host/"
make -s -C "$hdr" M="$work/host" TSN_SRC="$tsn_src" \
     KBUILD_EXTRA_SYMBOLS="$module_dir/Module.symvers" modules
gcc -static -O2 -Wall -Wextra -Werror -o "$work/root/bin/tsn_user_test" "$here/tsn_user_test.c"

cp -- /bin/busybox "$work/root/bin/busybox"
cp -- "$here/init.sh" "$work/root/init"
chmod 0755 "$work/root/init"
cp -- "$module_dir/tsn_kmod.ko" "$work/host/qytsn_host.ko" "$work/root/"
(cd "$work/root" && find . -print0 | cpio --null -o -H newc --quiet) > "$work/initramfs.cpio"

accel=tcg
if [ -r /dev/kvm ] && [ -w /dev/kvm ]; then accel=kvm; fi
echo "booting $kernel under $accel"
set +e
timeout --kill-after=10 300 "$qemu" -accel "$accel" -machine q35 -cpu max -smp 2 -m 512 \
  -nographic -no-reboot -nodefaults -serial stdio -display none \
  -kernel "$kernel" -initrd "$work/initramfs.cpio" \
  -append "console=ttyS0 panic=-1 loglevel=3 rdinit=/init" > "$work/console.log" 2>&1
rc=$?
set -e
grep -a '^QYTSN\|^ok \|^not ok ' "$work/console.log" || true
echo "wall time: $(( $(date +%s) - started )) s (emulator exit $rc)"
if ! grep -aq '^QYTSN-RESULT: PASS' "$work/console.log"; then
  echo "tsn_kmod kernel test failed; console output in $work/console.log" >&2
  tail -n 60 "$work/console.log" >&2
  exit 1
fi
