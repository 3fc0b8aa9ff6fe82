#!/bin/busybox sh
# /init of the test's initramfs: loads tsn_kmod.ko and the test host driver,
# runs the user-space checks, unloads both and checks the kernel log, then
# powers the machine off. Result lines begin "QYTSN".
/bin/busybox mkdir -p /proc /sys /dev /tmp
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
echo 0 > /proc/sys/kernel/timer_migration 2>/dev/null
dmesg -n 1

fails=0
step() {   # what, command...
  what=$1; shift
  if "$@"; then echo "QYTSN ok - $what"; else echo "QYTSN not ok - $what"; fails=$((fails + 1)); fi
}
no_line() {   # pattern: the kernel log holds no such line
  ! dmesg | grep -E "$1"
}

step "insmod tsn_kmod.ko" insmod /tsn_kmod.ko
step "no unresolved symbols" no_line "Unknown symbol|disagrees about version"
step "insmod the test host driver" insmod /qytsn_host.ko
step "init on null, VF and PF" sh -c 'dmesg | grep -q "qytsn_host: init null -22 vf 0 pf-without-record -22 pf 0 state set"'
step "user-space checks" /bin/tsn_user_test
step "the change ran in the timer" sh -c 'dmesg | grep -q "is going to change in timer"'
step "no timer failure" no_line "jvqy_tsn_qbv_change_timer_callback\]\[[0-9]+\] \[ErrorCode"

# From here on the kernel log must stay below warning level.
dmesg -c > /tmp/before-unload
step "rmmod the test host driver" rmmod qytsn_host
step "exit freed the state" sh -c 'dmesg | grep -q "qytsn_host: exit state freed"'
step "rmmod tsn_kmod" rmmod tsn_kmod
dmesg -r > /tmp/unload
step "nothing at warning level or above while unloading" sh -c '! grep -E "^<[0-4]>" /tmp/unload'
cat /tmp/before-unload /tmp/unload > /tmp/all
step "no kernel warning, bug or oops" sh -c '! grep -E "WARNING:|BUG:|Oops|Call Trace|general protection" /tmp/all'

if [ "$fails" -ne 0 ]; then
  echo "QYTSN kernel log:"
  cat /tmp/all
fi
echo "QYTSN-RESULT: $([ "$fails" -eq 0 ] && echo PASS || echo FAIL)"
poweroff -f
