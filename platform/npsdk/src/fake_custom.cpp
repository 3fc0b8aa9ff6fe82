// Hand-written bodies of the NP_FAKE_CUSTOM rows: still a store, a log entry
// and an injectable failure each, but shaped by what the block keeps.
#include <algorithm>

#include "core_state.h"
#include "dpp_blk_drv.h"
#include "fake_drv.h"
#include "npsdk_core.h"

using npsdk::fake::detail::enter;
using npsdk::fake::detail::load;
using npsdk::fake::detail::store;

namespace {

constexpr u32 kTcamEntries = 512;
constexpr u32 kTcamKeyWords = 5;

// Entries 0..255 in key RAM 3 / result RAM 5, 256..511 in 4 / 6; a key row r
// holds Y, row r | 0x100 holds X.
struct TcamPlace {
  u32 key_ram, result_ram, row;
};
TcamPlace tcam_place(u32 index) {
  return index > 255 ? TcamPlace{4, 6, index - 256} : TcamPlace{3, 5, index};
}

// A PKTRX RAM row as the memory faults name it.
npsdk::detail::FaultCell pktrx_cell(u32 dev, u32 ram, u32 row) {
  return npsdk::detail::mem_cell(dev, npsdk::MemPktrxRam + ram, row);
}

std::vector<u32> words_of(const std::vector<u32> &v, size_t n) {
  std::vector<u32> out(n, 0);
  for (size_t i = 0; i < n && i < v.size(); ++i) out[i] = v[i];
  return out;
}

}  // namespace

extern "C" u32 dpp_pktrx_ind_wrt(u32 dev_id, u32 row, u32 ram, u32 byte_len, const u32 *data) {
  const u32 words = (byte_len + 3) / 4;
  std::vector<u32> in;
  if (data != nullptr) in.assign(data, data + words);
  if (u32 rc = enter(__func__, dev_id, {row, ram, byte_len}, in)) return rc;
  if (data == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  const npsdk::detail::FaultCell cell = pktrx_cell(dev_id, ram, row);
  if (npsdk::detail::write_lost(cell)) return 0;
  npsdk::detail::force_stuck(cell, in.data(), in.size());
  store("pktrx.ram", dev_id, {ram, row}, in);
  return 0;
}

extern "C" u32 dpp_pktrx_ind_rd(u32 dev_id, u32 row, u32 ram, u32 byte_len, u32 *data) {
  if (u32 rc = enter(__func__, dev_id, {row, ram, byte_len})) return rc;
  if (data == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  const u32 words = (byte_len + 3) / 4;
  constexpr u32 kCapTable = 7, kCapAddr = 4, kCapData = 5;
  if (ram == kCapTable && row == kCapData && words > 0) {
    const u32 addr = words_of(load("pktrx.ram", dev_id, {kCapTable, kCapAddr}), 1)[0];
    const u32 word = (addr >> 4) & 0xFFFu;
    const std::vector<u32> slice = load("pktrx.cap", dev_id, {addr >> 16});
    data[0] = word < slice.size() ? slice[word] : 0;
    for (u32 i = 1; i < words; ++i) data[i] = 0;
    return 0;
  }
  const std::vector<u32> v = words_of(load("pktrx.ram", dev_id, {ram, row}), words);
  std::copy(v.begin(), v.end(), data);
  return 0;
}

// Register 416 holds a TCAM result {PC or COS, flow number, table type, valid};
// its write lands in the row the indirect command points at, packed as the
// TCAM read-back unpacks it.
void npsdk::detail::pktrx_reg_written(u32 dev, u32 reg, const std::vector<u32> &fields) {
  if (reg != 416 || fields.size() < 4) return;
  const std::vector<u32> cmd = words_of(load("pktrx.ind_cmd", dev, {}), 2);
  u32 word = (fields[1] & 0xFF) << 18 | (fields[3] & 1) << 17 | (fields[2] & 1) << 16 | (fields[0] & 0x7FFF);
  const npsdk::detail::FaultCell cell = pktrx_cell(dev, cmd[1], cmd[0]);
  if (npsdk::detail::write_lost(cell)) return;
  npsdk::detail::force_stuck(cell, &word, 1);
  store("pktrx.ram", dev, {cmd[1], cmd[0]}, {word});
}

// Record: X words 0..4, Y words 0..4, flow number, valid, table type, PC or COS.
extern "C" u32 dpp_pktrx_tcam_table_get_to_xydata(u32 dev_id, u32 index, u32 *record) {
  if (u32 rc = enter(__func__, dev_id, {index})) return rc;
  if (record == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (index >= kTcamEntries) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  const TcamPlace p = tcam_place(index);
  const std::vector<u32> x = words_of(load("pktrx.ram", dev_id, {p.key_ram, p.row | 0x100}), kTcamKeyWords);
  const std::vector<u32> y = words_of(load("pktrx.ram", dev_id, {p.key_ram, p.row}), kTcamKeyWords);
  const u32 result = words_of(load("pktrx.ram", dev_id, {p.result_ram, p.row}), 1)[0];
  for (u32 i = 0; i < kTcamKeyWords; ++i) {
    record[i] = x[i];
    record[kTcamKeyWords + i] = y[i];
  }
  const u32 type = (result >> 16) & 1;
  record[10] = (result >> 18) & 0xFF;
  record[11] = (result >> 17) & 1;
  record[12] = type;
  record[13] = type != 0 ? (result & 7) : (result & 0x7FFF);
  return 0;
}

// The record lists the analog ports from the highest: word i is port 5 - i, so
// the OAM test port 3 is word 2 and the OAM transmit port 2 is word 3.
extern "C" u32 dpp_pktrx_analogport_en_get(u32 dev_id, u32 *record) {
  if (u32 rc = enter(__func__, dev_id, {})) return rc;
  if (record == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  for (u32 i = 0; i < 4; ++i) record[i] = words_of(load("pktrx.analogport_en", dev_id, {5 - i}), 1)[0];
  return 0;
}

// {cycle offset, cycle value} from the credit registers.
extern "C" u32 dpp_isu_crdt_get(u32 dev_id, u32 *record) {
  if (u32 rc = enter(__func__, dev_id, {})) return rc;
  if (record == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = dpp_reg_read(dev_id, 1744, 0, 0, &record[0])) return rc;
  return dpp_reg_read(dev_id, 1745, 0, 0, &record[1]);
}

extern "C" u32 dpp_trpg_port_num2ram_num(u32 dev_id, u32 port_no, u32 *ram_num) {
  if (u32 rc = enter(__func__, dev_id, {port_no})) return rc;
  if (ram_num == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  static constexpr u32 kInternal[] = {16, 24, 25, 26};
  if (port_no <= 9) {
    *ram_num = port_no;
    return 0;
  }
  for (u32 i = 0; i < 4; ++i) {
    if (kInternal[i] != port_no) continue;
    *ram_num = 10 + i;
    return 0;
  }
  return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
}

namespace {
u32 trpg_counter(const char *name, const char *store_name, u32 dev_id, u32 port_no, u64 *value) {
  if (u32 rc = enter(name, dev_id, {port_no})) return rc;
  if (value == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  const std::vector<u32> w = words_of(load(store_name, dev_id, {port_no}), 3);
  const u64 seconds = static_cast<u64>(plix_comm_get_ticks_ms() / 1000.0);
  *value = (u64{w[1]} << 32 | w[0]) + u64{w[2]} * seconds;
  return 0;
}
}  // namespace

extern "C" u32 dpp_trpg_rx_port_pkt_num_get(u32 dev_id, u32 port_no, u64 *value) {
  return trpg_counter(__func__, "trpg.rx_pkt_num", dev_id, port_no, value);
}
extern "C" u32 dpp_trpg_rx_port_pkt_byte_num_get(u32 dev_id, u32 port_no, u64 *value) {
  return trpg_counter(__func__, "trpg.rx_byte_num", dev_id, port_no, value);
}
extern "C" u32 dpp_trpg_tx_port_pkt_num_get(u32 dev_id, u32 port_no, u64 *value) {
  return trpg_counter(__func__, "trpg.tx_pkt_num", dev_id, port_no, value);
}
extern "C" u32 dpp_trpg_tx_port_pkt_byte_num_get(u32 dev_id, u32 port_no, u64 *value) {
  return trpg_counter(__func__, "trpg.tx_byte_num", dev_id, port_no, value);
}
