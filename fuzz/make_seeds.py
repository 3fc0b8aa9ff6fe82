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
