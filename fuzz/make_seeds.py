#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target (fuzz/seeds/<target>/) from
valid messages laid out byte by byte, so a run starts deep in each parser.
Run it again after a message layout changes; the files are checked in."""
import json
import os
import struct
import sys

top = os.path.dirname(os.path.abspath(__file__))
seeds = {}


def seed(target, name, data):
    seeds.setdefault(target, {})[name] = bytes(data)


def chunk(b):
    return struct.pack('<H', len(b)) + b


# ---- generic netlink: family answer, then card events -----------------------
FAMILY_ID = 0x1e


def nla(t, payload):
    n = 4 + len(payload)
    return struct.pack('<HH', n, t) + payload + b'\0' * ((4 - n % 4) % 4)


def nlmsg(mtype, body):
    return struct.pack('<IHHII', 16 + len(body), mtype, 0, 1, 0) + body


def genl(cmd, attrs):
    return struct.pack('<BBH', cmd, 1, 0) + attrs


family_answer = nlmsg(16, genl(1, nla(2, b'tools_family\0') + nla(1, struct.pack('<H', FAMILY_ID))))


def event(op, module, body):
    return struct.pack('<IIHH', op, module, 0, len(body)) + body


def event_msg(ev):
    return nlmsg(FAMILY_ID, genl(0, nla(1, ev)))


def stream(msgs):
    out = b''
    for data, foreign in msgs:
        out += struct.pack('<HB', len(data), 1 if foreign else 0) + data
    return out


diag_row = b'pcs_lane0'.ljust(16, b'\0') + struct.pack('<I', 1) + b'link down'.ljust(64, b'\0')
stat_row = b'rx_frames'.ljust(32, b'\0') + struct.pack('<QQQ', 100, 2, 0)
events = {
    'diag': event(2, 0, diag_row),
    'stat': event(3, 0, stat_row * 2),
    'regsdump': event(4, 0, struct.pack('<QI', 0x100000, 8) + struct.pack('<II', 0x1234, 0x5678)),
    'log_finish': event(11, 0, b''),
    'unknown_op': event(99, 0, b'\1\2\3\4'),
}
for name, ev in events.items():
    seed('fuzz_genl_events', name, stream([(family_answer, False), (event_msg(ev), False)]))
seed('fuzz_genl_events', 'foreign_sender',
     stream([(family_answer, False), (event_msg(events['diag']), True), (event_msg(events['stat']), False)]))
seed('fuzz_genl_events', 'all_events',
     stream([(family_answer, False)] + [(event_msg(e), False) for e in events.values()]))


# ---- driver ioctl answers -----------------------------------------------------
def ioctl_answer(done, code, reply):
    return struct.pack('<bIi', 0, done, code) + chunk(reply)


PCIE_ID = 0x0100
registration = ioctl_answer(1, 0, struct.pack('<I', PCIE_ID))
os_type = ioctl_answer(1, 0, struct.pack('<HHI', 0, 1, PCIE_ID))
reg_read = ioctl_answer(1, 0, b'\0' * 12 + struct.pack('<II', 0, 0xdeadbeef))
reg_write = ioctl_answer(1, 0, b'\0' * 12 + struct.pack('<II', 0, 0))
seed('fuzz_ioctl_replies', 'all_ok', registration + os_type + reg_read + reg_write)
seed('fuzz_ioctl_replies', 'status_fail', registration + ioctl_answer(1, 0, struct.pack('<HHI', 1, 1, PCIE_ID))
     + ioctl_answer(1, 0, b'\0' * 12 + struct.pack('<II', 3, 0)) + ioctl_answer(1, 6, b''))
seed('fuzz_ioctl_replies', 'short_reply', registration + os_type + ioctl_answer(1, 0, b'\0' * 7))


# ---- BAR channel: a card message and the answer to a send ---------------------
def bar_msg(flags, event_id, payload, msg_id=0):
    return struct.pack('<BBHHHHH', flags, 0, event_id, len(payload), msg_id, 0, 0) + payload


card_event = bar_msg(0x01, 39, event(2, 0, diag_row))
card_other = bar_msg(0x03, 5, b'hello card')
card_no_answer = bar_msg(0x21, 39, event(3, 0, stat_row))
answer = bar_msg(0x08, 39, struct.pack('<HHI', 0, 1, 0))
for name, msg in (('event', card_event), ('reply_other', card_other), ('no_answer', card_no_answer)):
    seed('fuzz_bar_channel', name, b'\2' + chunk(msg) + chunk(answer))
seed('fuzz_bar_channel', 'low_window', b'\0' + chunk(card_event) + chunk(answer))
seed('fuzz_bar_channel', 'wrong_msg_id', b'\2' + chunk(b'') + chunk(bar_msg(0x08, 39, b'\0' * 8, msg_id=7)))

# ---- PCI sysfs files -----------------------------------------------------------
resource = b''.join(b'0x%016x 0x%016x 0x%016x\n' % r for r in
                    [(0xf0000000, 0xf000ffff, 0x140204)] + [(0, 0, 0)] * 5)
seed('fuzz_pci_sysfs', 'card', chunk(b'0x1e2b\n') + chunk(b'0x8041\n') + chunk(resource) + chunk(b'0000:81:00.0'))
seed('fuzz_pci_sysfs', 'bootrom', chunk(b'0xabcd\n') + chunk(b'0x8030\n')
     + chunk(b'0x00000000f0000000 0x00000000f000ffff 0x0000000000040200\n' * 6) + chunk(b'0000:01:00.1'))
seed('fuzz_pci_sysfs', 'no_newline', chunk(b'0x1e2b') + chunk(b'0x8040') + chunk(resource[:57]) + chunk(b'81:00.0'))

# ---- shell lines and history -------------------------------------------------
seed('fuzz_shell_line', 'help', chunk(b'help\r\nhelp -h\n') + b'help\n  help   -h \n/not a command\nNoSuchCommand 1 2\nexit\n')
# A full history whose newest line is typed again, then a line that pushes out the oldest.
seed('fuzz_shell_line', 'full_history', chunk(b''.join(b'h%d\n' % i for i in range(100))) + b'h99\nhelp\n')
seed('fuzz_shell_line', 'many_words', chunk(b'') + b' '.join(b'w%d' % i for i in range(14)) + b'\n\t-h\t\n')

# ---- line editor keys ----------------------------------------------------------
seed('fuzz_lineedit_keys', 'complete', b'\x50he\t\t\r')
seed('fuzz_lineedit_keys', 'history', b'\x50\x1b[A\x1b[A\x1b[B\r')
seed('fuzz_lineedit_keys', 'editing', b'\x28abc def\x01\x05\x02\x06\x0b\x17\x15xyz\x1b[D\x1b[3~\x1b[H\x1b[F\x08\x7f\r')
seed('fuzz_lineedit_keys', 'ctrl_c', b'\x50help\x03')

# ---- capture configuration ---------------------------------------------------
cfg = {}
for node in (0, 1):
    cfg['channel_select_node%d' % node] = '0x1'
    cfg['channel_open_node%d' % node] = '0x3'
    for name in ('compare_bit_en', 'compare_data'):
        for i in range(16):
            cfg['%s%d_node%d' % (name, i, node)] = 'ffffffff' if name == 'compare_bit_en' else '0x0'
tx = dict(cfg, node0_choose='0x1', node1_choose='0x2', rdmatx_time_wrl2d_node0='0x10', rdmatx_time_wrl2d_node1='0x20')
rx = dict(cfg, rdmarx_time_wrl2d_node0='0x10', rdmarx_time_wrl2d_node1='0x20')
seed('fuzz_cap_config', 'tx', b'\1' + json.dumps(tx, indent=1).encode())
seed('fuzz_cap_config', 'rx', b'\2' + json.dumps(rx).encode())
seed('fuzz_cap_config', 'number_not_string', b'\1' + json.dumps(dict(tx, node0_choose=1)).encode())


# ---- tsn_kmod ioctl messages ---------------------------------------------------
def tsn_msg(cmd, data, wait_ms=0):
    body = struct.pack('<II', cmd, len(data)) + data
    return chunk(body) + struct.pack('<H', wait_ms)


def qbv_set(base, cycle, gates):
    d = struct.pack('<I', 1) + b'\0' * 4 + struct.pack('<QQ', base, cycle)
    d += struct.pack('<8I', *([1500] * 8)) + struct.pack('<8I', *range(8))
    d += struct.pack('<I', len(gates)) + b''.join(struct.pack('<II', g, t) for g, t in gates)
    return d.ljust(2096, b'\0')


TOD0 = 1000 * 10**9
seed('fuzz_tsn_ioctl', 'bind_set_status',
     tsn_msg(0, struct.pack('<I', 0)) + tsn_msg(2, struct.pack('<I', 0))
     + tsn_msg(4, qbv_set(TOD0 + 10**9, 1000000, [(0xff, 500000), (0x01, 500000)]), 1500)
     + tsn_msg(5, b'', 0))
seed('fuzz_tsn_ioctl', 'replace_running',
     tsn_msg(0, struct.pack('<I', 1)) + tsn_msg(4, qbv_set(TOD0, 1000000, [(0xff, 1000000)]), 10)
     + tsn_msg(4, qbv_set(TOD0 + 5 * 10**8, 2000000, [(0x0f, 1000000), (0xf0, 1000000)]), 2000)
     + tsn_msg(5, b''))
seed('fuzz_tsn_ioctl', 'get_and_disable', tsn_msg(1, b'') + tsn_msg(3, b'') + tsn_msg(0, struct.pack('<I', 3))
     + tsn_msg(4, struct.pack('<I', 0).ljust(2096, b'\0')))


# ---- register dumps and engine diag answers as card events --------------------
dump_pcsmac = struct.pack('<QII', 0x100000, 8, 0) + struct.pack('<II', 1, 2)
dump_np = struct.pack('<II', 0x3000, 2) + struct.pack('<II', 3, 4)
dump_dtp = struct.pack('<QIIII', 0x5000, 1, 0, 0xd0, 0)
dump_rdma = struct.pack('<QII', 0x2000, 16, 0) + struct.pack('<4I', 1, 2, 3, 4)
trpg = struct.pack('<II', 0, 0) + struct.pack('<I', 3 << 11) + b'\0' * 252
dtb = struct.pack('<II', 1, 0) + b'\0' * 180 + struct.pack('<5I', 5, 0x80004, 0x20020, 1, 42)
pcie = bytearray(2000)
struct.pack_into('<I', pcie, 0, 1)
struct.pack_into('<I', pcie, 40 + 320, 1)
struct.pack_into('<I', pcie, 40 + 324, 3)
seed('fuzz_genl_events', 'regsdumps', stream([(family_answer, False)] + [
    (event_msg(event(4, m, b)), False) for m, b in ((0, dump_pcsmac), (1, dump_np), (2, dump_dtp), (4, dump_rdma),
                                                     (9, dump_pcsmac), (5, b'\1\2\3'))]))
seed('fuzz_genl_events', 'np_pcie_diag', stream([(family_answer, False)] + [
    (event_msg(event(2, m, b)), False) for m, b in ((1, trpg), (1, dtb), (7, bytes(pcie)))]))

# ---- card memory for the black-box commands ------------------------------------
def piece(place, data, at=0):
    # The harness takes the place as the whole selector modulo the number of
    # places and the offset from its upper bytes: pick the low byte that keeps both.
    sel = next(at << 8 | low for low in range(256) if (at << 8 | low) % len(PLACES) == place)
    return struct.pack('<I', sel) + chunk(data)

PLACES = [0x1C00, 0x100000, 0x10B000, 0x110000, 0x116000, 0x11D000, 0x11E000, 0x11F000, 0x120000, 0x140000,
          0x200000, 0x20F000, 0x3E0000, 0x7F0000]
def place(off):
    return PLACES.index(off)

rumo_ring = b'omur' + struct.pack('<HHB', 5, 0, 1) + b'\0' * 3 + b'log text ' * 8
np_box = struct.pack('<II', 0xF5F6F7F8, 3) + bytes([0x12, 0, 5, 4, 3, 2, 11, 124]) + b'\0' * 32 + b'np log'
rumo_rec = struct.pack('<IIII', 0xABCDABCD, 100, 1, 72) + bytes([4, 32, 20])
# One layout per OS: [OS magic selector] then pieces of card memory. An input
# runs one command line (the byte after the magic selector, an index into the
# harness's table in this order), so every command gets a seed over each layout.
BBOX_COMMANDS = [['rumo', sub, '0x4000'] for sub in ['zlog', 'thread_sched', 'bbox_data', 'irq_storm', 'irq_trace', 'np']] \
    + [['rumo', 'thread_sched'], ['rumo', 'irq_storm'], ['rumo', 'dump_os', '0x6dff00', '0x100']] \
    + [['taln', sub] for sub in ['bbox_data', 'np', 'pstore']] \
    + [['scp', 'bbox_log', variant] for variant in ['vorq', 'kazm', 'pyxl']] + [['status']]
console = b'DBGC' + struct.pack('<II', 4, 10) + b'console text'
bbox_layouts = {
    'rumo': (1, piece(place(0x100000), rumo_ring) + piece(place(0x1C00), np_box)
             + piece(place(0x110000), rumo_rec) + piece(place(0x11D000), struct.pack('<IIQQ', 7, 2, 0, 99))
             + piece(place(0x7F0000), bytes(range(256)), at=0xFF00)),   # what dump_os 0x6dff00 0x100 shows
    'taln': (0, piece(place(0x140000), console)
             + piece(place(0x200000), struct.pack('<IIII', 0xABCDABCD, 1, 1, 80) + struct.pack('<III', 4, 32, 20))),
    'scp': (2, piece(place(0x3E0000), b'omur' + struct.pack('<IIB', 0, 8, 0) + b'\0\0\0' + b'scp log!')
            + piece(place(0x10B000), b'omur' + struct.pack('<IIB', 3, 3, 1) + b'\0\0\0' + b'k' * 64)),
}
for layout, (magic, pieces) in bbox_layouts.items():
    for i, words in enumerate(BBOX_COMMANDS):
        seed('fuzz_bbox', '%s.%s' % (layout, '_'.join(words)), bytes([magic, i]) + pieces)

# ---- nvme tables and hwread descriptions ----------------------------------------
reg = {"address": "0x6215000100", "value": 0, "high_bit": 31, "low_bit": 0, "meaning": "m", "loop_len": 2,
       "loop_step": 4}
cnt_reg = {"address": "0x6215000000", "value": 0, "high_bit": 15, "low_bit": 0, "operator_flag": 1}
health_reg = dict(reg, expect=[{"address": "", "value": 1, "high_bit": 31, "low_bit": 0, "meaning": "u",
                                "operator_flag": 0}])
tables = {"TC": [{"label": "x", "regs": [reg, health_reg]}],
          "SQE_Quantity_Statistics": [{"name": "vd0", "count": [cnt_reg, dict(cnt_reg, operator_flag=-1)]}],
          "ENTRY_FABCMD_SQFC": [{"label": "y", "regs": [dict(health_reg, expect=[
              {"address": "0x6215000200", "value": 0, "high_bit": 31, "low_bit": 0, "meaning": "u", "operator_flag": 0},
              {"address": "0x6215000204", "value": 0, "high_bit": 31, "low_bit": 0, "meaning": "v", "operator_flag": 1}])]}]}
seed('fuzz_nvme_tables', 'tables', b'\3vd0' + json.dumps(tables).encode())
seed('fuzz_hwread_json', 'fields', struct.pack('<I', 0xA5) + json.dumps([
    {"module": "pcsmac", "register": "ctrl", "address": "0x100000",
     "bit_fields": [{"name": "mode", "start": 4, "end": 7, "desc": "a\nb"},
                    {"name": "all", "start": 0, "end": 31, "desc": "whole"}]}]).encode())

# ---- NP microcode agent messages ---------------------------------------------
def np_head(msg_type, body, cpu=0, me=0):
    return struct.pack('<IIIII', 0, cpu, me, msg_type, len(body)) + body


def np_down(sub, begin, end, words):
    data = struct.pack('<%dI' % len(words), *words)
    return np_head(0, struct.pack('<IIIIII', sub, 0x1000, begin, end, 0, len(data)) + data)


def np_dbg(sub, value=0):
    return np_head(1, struct.pack('<IIII', sub, value, 1, 0), cpu=1, me=2)


def np_stream(flags, msgs):
    return bytes([flags]) + b''.join(bytes([dev_type]) + chunk(m) for dev_type, m in msgs)


instrs = [w for pc in range(8) for w in (0x1000 | pc, 0xA0000000 | pc)]
tcam = [200, 0x81234567, 0xAABBCCDD, 0xEEF12345, 1, 2, 0x7F000001, 0x102, 0x03E00FFF, 3, 4, 0x01579234]
seed('fuzz_np_mcode_msgs', 'chip_chunks',
     np_stream(0, [(2, np_down(0, 1, 0, instrs)), (2, np_down(0, 0, 1, instrs)), (2, np_down(1, 0, 0, []))]))
seed('fuzz_np_mcode_msgs', 'sim_chunks',
     np_stream(0, [(0, np_down(0, 1, 0, instrs * 5)), (1, np_down(0, 0, 1, instrs))]))
seed('fuzz_np_mcode_msgs', 'trailer_records',
     np_stream(1, [(3, np_down(0, 0, 0, [0xCCCCCCCC, 0x03012301, 0xBBBBBBBB, 0x07000301,
                                         0xAAAAAAAA, 0x02031234, 0, 0x18070915, 0xEEEEEEEE, 3, 5, 6])),
                   (2, np_down(0, 0, 0, [0xDDDDDDDD] + tcam[:5])),
                   (2, np_down(0, 0, 1, tcam[5:] + [0xDDDDDDDD] + tcam))]))
def ppu_state(count, high, low, mtype, words):
    return struct.pack('<HHHB', count, high, low, mtype) + b''.join(struct.pack('<I', w) for w in words)


frame = [0] * 16 + [0xFFFC0001, 0xABCD, 0, 0, 0, 0, 0, 0, 0xA, 0x1234BEEF, 0, 0, 0, 0xA5000000,
                    0x1801, 0x80010000] + [0x11111111 * (i % 15) for i in range(80)]
seed('fuzz_np_ppu_mf', 'frame_128', ppu_state(128, 1535, 1504, 0, frame))
seed('fuzz_np_ppu_mf', 'frame_short_count', ppu_state(20, 40, 3, 2, frame[:64]))
seed('fuzz_np_mcode_msgs', 'debug_commands',
     np_stream(0, [(2, np_dbg(0)), (2, np_dbg(6, 17)), (2, np_dbg(9, 34)), (2, np_dbg(11)), (2, np_dbg(2)),
                   (2, np_dbg(7, 17)), (2, np_dbg(8)), (2, np_dbg(12)), (2, np_dbg(13)), (2, np_dbg(14)),
                   (2, np_dbg(15)), (2, np_dbg(4)), (2, np_dbg(1))]))


# ---- the route manager's 740-byte backup record ------------------------------
def route_record(flags, zblks, ddr, insts):
    r = bytearray(740)
    struct.pack_into('<HH', r, 0, flags, len(zblks))
    for i, z in enumerate(zblks):
        struct.pack_into('<I', r, 4 + 4 * i, z)
    for off, (items, base, lst) in zip((132, 272), ddr):
        struct.pack_into('<IIIII', r, off, 0, items, base, 1, len(lst))
        for i, v in enumerate(lst):
            struct.pack_into('<I', r, off + 20 + 4 * i, v)
    for off, (fun, idx, shift) in zip((412, 576), insts):
        struct.pack_into('<HH', r, off, fun, len(idx))
        for i, z in enumerate(idx):
            struct.pack_into('<I', r, off + 4 + 4 * i, z)
        struct.pack_into('<I', r, off + 132, shift)
    return bytes(r)


route_ddr = [(0x10000, 0x1000, []), (0x10000, 0x400000, [])]
seed('fuzz_np_route_backup', 'ddr_both',
     route_record(0x16, [0, 1], route_ddr, [(4, [2, 3, 4, 5], 2), (5, [6, 7, 8, 9], 2)]))
seed('fuzz_np_route_backup', 'ram_v4_only', route_record(0, [0, 1], route_ddr, [(4, [2, 3, 4, 5], 0)]))


# ---- card answers to the query and information commands, and an M7 image --------
def answer_ok(reply):
    return struct.pack('<bIi', 0, 1, 0) + chunk(reply)

macs = struct.pack('<B', 2) + bytes([0, 0x1e, 0x2b, 1, 2, 3]) + bytes([0, 0x1e, 0x2b, 1, 2, 4])
link = bytearray(1196)
link[0] = 1
seed('fuzz_card_replies', 'all_ok', chunk(b'') + answer_ok(macs.ljust(64, b'\0'))
     + answer_ok(b'\0' + b'QY-DPU-100G'.ljust(31, b'\0')) + answer_ok(struct.pack('<I', 3))
     + answer_ok(bytes(link)) + answer_ok(b'\0' + b'SN0123456789'.ljust(28, b'\0'))
     + answer_ok(struct.pack('<bxxxi', 0, 45)) + answer_ok(b'\0' + b'JVQY-FW-QYDPU100G'.ljust(63, b'\0')))
seed('fuzz_card_replies', 'refusals', chunk(b'\xff' * 64) + struct.pack('<bIi', 0, 1, 6) + chunk(b'')
     + struct.pack('<bIi', -1, 0, 0) + answer_ok(b'\x05' * 40))


# ---- fput, flash and reset: driver answers and card events -------------------------
def fz_head(mode, name=b'0000:81:00.0', setpci=b'2011\n'):
    return bytes([mode]) + chunk(name) + chunk(setpci)


def fz_event(op, ev):
    return bytes([op]) + chunk(ev)


ok140 = answer_ok(b'\0' * 140)
seed('fuzz_flash_cmds', 'flash_put', fz_head(0) + ok140 + fz_event(0, event(10, 0, b'\x01\x01'))
     + ok140 + ok140 + fz_event(0, event(10, 0, b'\x01\x03')) + ok140
     + fz_event(0, event(10, 0, bytes([2]) + b'\0' * 11 + struct.pack('<II', 0xb9a4, 0xb9a4))))
seed('fuzz_flash_cmds', 'fs_put', fz_head(1, b'10000:81:00.7', b'zz') + fz_event(2, event(17, 8, b'\x05'))
     + ok140 + fz_event(2, event(17, 9, struct.pack('<III', 9, 1, 0xb9a4))))
seed('fuzz_flash_cmds', 'raw_read', fz_head(2) + ok140 + fz_event(1, event(14, 5, bytes(range(16)))))
seed('fuzz_flash_cmds', 'raw_write', fz_head(3) + ok140 + fz_event(1, event(14, 6, struct.pack('<I', 3)))
     + fz_event(1, struct.pack('<IIHH', 14, 5, 0, 40) + b'\1' * 8))


# ---- firmware and BL1 updates: header, FIP heads, event 7, BL1 card messages ----------
def fip(payload):
    head = struct.pack('<IIQ', 0xAA640001, 0x00030201, 0)
    head += bytes.fromhex('5ff9ec0b4d223e4da544c39d81c73f0a') + struct.pack('<QQQ', 96, len(payload), 0)
    head += struct.pack('<I', sum(payload) & 0xffffffff)
    return head.ljust(96, b'\0') + payload

pkg_hdr = struct.pack('<I', 0x1234abcd) + b'JVQY-FW-QYV2200-1.0'.ljust(64, b'\0') + struct.pack('<I', 2)
pkg_hdr += struct.pack('<III', 0x1000, 5000, 4) + struct.pack('<III', 0xFFFFFFFF, 100, 5)
pkg_hdr = pkg_hdr.ljust(2000, b'\0')


def ev7(cmd, status, w16=0, org=0, cur=0):
    body = struct.pack('<BBxxIxxxxII', cmd, status, w16, org, cur)
    return struct.pack('<IIHH', 7, 27, 0, len(body)) + body


def xfer(sub, flag, seq, data):
    return struct.pack('<IBxxxHH', sub, flag, seq, len(data)) + data

events = b''.join(bytes([0]) + chunk(e) for e in
                  [ev7(4, 3), ev7(23, 1), ev7(23, 2), ev7(23, 4), ev7(2, 0, 0, 5, 5), ev7(2, 0, 0, 5, 6),
                   ev7(18, 0, 1), ev7(3, 0), ev7(23, 12)])
bl1_msgs = b''.join(bytes([1]) + chunk(m) for m in
                    [xfer(17, 1, 0, fip(b'ab' * 10)), xfer(17, 4, 1, b'x' * 10), struct.pack('<III', 19, 5, 5),
                     struct.pack('<III', 19, 5, 6), struct.pack('<IIIIHHH', 20, 0, 0, 0, 0, 0, 0)])
seed('fuzz_fw_images', 'update', chunk(pkg_hdr) + chunk(fip(b'\1\2\3' * 30)) + chunk(fip(b'q' * 500)) + events)
seed('fuzz_fw_images', 'bl1', chunk(b'') + chunk(b'') + chunk(fip(b'z' * 40)) + bl1_msgs)


# ---- qyrdma: what the provider hands back -------------------------------------------
qpc = bytes(range(184))
cc = struct.pack('<IHH', 3, 2, 1).ljust(64, b'\0')
obj_head = struct.pack('<IIH', 64, 16, 0)
for i, name in enumerate(['cc_basic_info', 'rx_read_qpc', 'tx_read_qpc', 'read_cqc', 'read_ceqc', 'read_aeqc',
                          'rx_read_srqc', 'read_mrte', 'addr_space_table_info', 'addr_space_queue_info']):
    seed('fuzz_qyrdma_objects', name, bytes([i]) + struct.pack('<I', 0x10) + chunk(qpc) + chunk(cc) + obj_head
         + bytes(range(64)))

out = os.path.join(top, 'seeds')
for target, files in sorted(seeds.items()):
    d = os.path.join(out, target)
    os.makedirs(d, exist_ok=True)
    for old in os.listdir(d):
        os.unlink(os.path.join(d, old))
    for name, data in sorted(files.items()):
        with open(os.path.join(d, name), 'wb') as f:
            f.write(data)
    print('%-22s %d seeds' % (target, len(files)), file=sys.stderr)
