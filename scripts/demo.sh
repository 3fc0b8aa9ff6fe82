#!/usr/bin/env bash
# Sets up the machine, builds qytool, and runs its main job against the
# built-in simulated card (host driver and card firmware simulated in-process).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup.sh
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/plain --target qytool qytool_sim >/dev/null

qy="$top/build/plain/qytools/qytool/app/qytool_sim"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
cd "$work"

step() { printf '\n\033[1m$ %s\033[m\n' "$*"; }
run() {   # the shell's input comes from the here-strings below
  local rc=0
  "$@" || rc=$?
  printf '[exit status %d]\n' "$rc"
}

step "qytool -h   (first lines of the full help)"
# Whole output to a file first: a pipe into head would end qytool with
# SIGPIPE when head stops reading, and pipefail would fail the demo.
"$qy" -h >"$work/help.txt"
head -n 24 "$work/help.txt"
step "qytool -v"
run "$qy" -v
step "qytool diag -h"
run "$qy" diag -h
step "qytool shell eth0   (registration, OS-type query, event thread, then the shell)"
run "$qy" shell eth0 <<'IN'
help
   /not a command
NoSuchCommand 1 2
dbg_spm_port_valid_set 8
SerdesLaneCfgValid 0 8
spm_port_flow_ctrl_get_tiny 8
SdsDbgLaneShowAllStat 0 8
exit
IN
step "cat history.txt"
cat history.txt
step "qytool diag eth0 all   (answers arrive as card events; the 5-second silence ends the run)"
run "$qy" diag eth0 all </dev/null
step "qytool stat eth0 pcsmac"
run "$qy" stat eth0 pcsmac </dev/null
step "qytool regsmem eth0 pcsmac addr 0x100000 0x1234   (write one card register)"
run "$qy" regsmem eth0 pcsmac addr 0x100000 0x1234 </dev/null
step "qytool devmem eth0 pcsmac addr 0x100000   (read it back)"
run "$qy" devmem eth0 pcsmac addr 0x100000 </dev/null
step "qytool mac_info eth0 mac_info   (the card's MAC addresses)"
run "$qy" mac_info eth0 mac_info </dev/null
step "qytool temp_info eth0 chip_temp"
run "$qy" temp_info eth0 chip_temp </dev/null
step "qytool log eth0 all   (card logs as events, host logs copied, one archive)"
run "$qy" log eth0 all </dev/null
step "tar -tzf jvqy_log/*.tar.gz   (the archive's file list)"
tar -tzf jvqy_log/*.tar.gz
step "qytool diag 0000:81:00.0 all   (a PCI address is for the firmware commands only)"
run "$qy" diag 0000:81:00.0 all
# A firmware package for the simulated (Rumo) card: sparse, its header at 256,
# two images (uboot, riscv_fs) and one skipped entry.
python3 - "$work/JVQY-FW-QYV2200-1.0.bin" <<'PY'
import struct, sys
entries = [(0x1000, 300000, 4), (0xFFFFFFFF, 0, 5), (0x60000, 150000, 17)]
hdr = struct.pack('<I', 0x1234abcd) + b'JVQY-FW-QYV2200-1.0.0'.ljust(64, b'\0') + struct.pack('<I', len(entries))
hdr += b''.join(struct.pack('<III', *e) for e in entries)
with open(sys.argv[1], 'wb') as f:
    f.truncate(0x13C0100 + 0x100000)
    f.seek(256); f.write(hdr.ljust(2000, b'\0'))
    for i, (off, size, _) in enumerate(entries):
        if off != 0xFFFFFFFF:
            f.seek(256 + off); f.write(bytes((j * 31 + i) & 0xff for j in range(size)))
PY
step "qytool fwupdate eth0 JVQY-FW-QYV2200-1.0.bin   (a firmware update on the driver road, with its progress bar)"
run "$qy" fwupdate eth0 JVQY-FW-QYV2200-1.0.bin </dev/null
step "qytool fwupdate 0000:81:00.0 JVQY-FW-QYV2200-1.0.bin   (the same on the PCI road: BAR 0 message channel)"
run "$qy" fwupdate 0000:81:00.0 JVQY-FW-QYV2200-1.0.bin </dev/null
step "qytool fwupdate eth0 version"
run "$qy" fwupdate eth0 version </dev/null
