// The lane microcontroller: image load, restart, revision and CRC checks,
// SRAM test and dump, and the mailbox every firmware command goes through.
#include "sds_pexa.h"

#include "qy_platform.h"

#include <atomic>

namespace {

// Per chip and lane, g_fwifErr holds the outcome of the latest mailbox command and g_fwifLost
// counts every outcome other than SDS_FWIF_OK. Out-of-range ids are ignored on write and read back
// as 0.
std::atomic<uint32_t> g_fwifErr[SDS_CHIP_NUM][SDS_LANE_NUM];
std::atomic<uint32_t> g_fwifLost[SDS_CHIP_NUM][SDS_LANE_NUM];

void set_fwif_err(uint32_t chip, uint32_t lane, uint32_t v)
{
    if (chip < SDS_CHIP_NUM && lane < SDS_LANE_NUM) {
        g_fwifErr[chip][lane].store(v);
        if (v != SDS_FWIF_OK)
            g_fwifLost[chip][lane].fetch_add(1);
    }
}

// Busy wait: up to 100 polls 250 us apart, about 25 ms. Acknowledge wait: polls 2 us apart, a
// microcontroller restart at poll 5000 and giving up after 10000, about 20 ms in all.
constexpr uint32_t kBusyPollUs = 250;
constexpr uint32_t kBusyPollMax = 100;
constexpr uint32_t kAckPollUs = 2;
constexpr uint32_t kAckRestartPoll = 5000;
constexpr uint32_t kAckPollMax = 10000;
constexpr uint32_t kSramErrLines = 20;

} // namespace

// The value is shifted into place in 64 bits and masked, so bits beyond the field are dropped
// rather than reaching neighbouring fields; only the masked bits change.
void sds_fld_wr(uint32_t chip, uint32_t lane, uint32_t off, uint32_t hi, uint32_t lo, uint32_t value)
{
    uint32_t mask = sds_field_mask(hi, lo);
    SdsRegRMW(chip, lane, off, uint32_t(uint64_t(value) << lo) & mask, mask);
}

uint32_t sds_fld_rd(uint32_t chip, uint32_t lane, uint32_t off, uint32_t hi, uint32_t lo)
{
    return (SdsRegRd(chip, lane, off) & sds_field_mask(hi, lo)) >> lo;
}

// Values above 2^(width-1) have 2^width taken off: with width 6, 60 becomes -4.
int32_t sds_sext(uint32_t value, uint32_t width)
{
    int64_t v = value;
    if (v > (int64_t(1) << (width - 1)))
        v -= int64_t(1) << width;
    return int32_t(v);
}

uint32_t hal_pexa_getFwifError(uint32_t udChipId, uint32_t udLaneId)
{
    return udChipId < SDS_CHIP_NUM && udLaneId < SDS_LANE_NUM ? g_fwifErr[udChipId][udLaneId].load() : 0;
}

uint32_t sds_fwif_lost(uint32_t chip, uint32_t lane)
{
    return chip < SDS_CHIP_NUM && lane < SDS_LANE_NUM ? g_fwifLost[chip][lane].load() : 0;
}

bool sds_fw_image_refused(uint32_t, uint32_t lane)
{
    // The simulated card runs any image; a real lane must never be stopped
    // for one that cannot run.
    if (!g_sdsFwCodeIsPlaceholder || qyp_ops() != qyp_system_ops())
        return false;
    SDS_PR(2, "serdesLane%u: the firmware image is a placeholder; build with QY_SDS_FW_IMAGE set to the lane "
              "firmware image to load a card's lanes.\n",
           lane);
    return true;
}

void hal_pexa_cfgFwifRestart(uint32_t udChipId, uint32_t udLaneId)
{
    sds_fld_wr(udChipId, udLaneId, SDS_REG_UC_CTRL, 8, 8, 0);
    sds_fld_wr(udChipId, udLaneId, SDS_REG_UC_CTRL, 9, 9, 0);
    sds_fld_wr(udChipId, udLaneId, SDS_REG_UC_RESET, 0, 0, 1);
    hal_pipe_dly(2);
    sds_fld_wr(udChipId, udLaneId, SDS_REG_UC_RESET, 0, 0, 0);
    SDS_PR(0, "#INFO: Lane%d uC restarted\n", int(udLaneId));
}

void hal_pexa_cfgLaneUcRestart(uint32_t udChipId, uint32_t udLaneId)
{
    // Holds the controller in reset with control bit 8 set for 1000 us, the same state
    // hal_pexa_cfgFwifLoadPre leaves, before the release sequence of hal_pexa_cfgFwifRestart.
    sds_fld_wr(udChipId, udLaneId, SDS_REG_UC_RESET, 0, 0, 1);
    sds_fld_wr(udChipId, udLaneId, SDS_REG_UC_CTRL, 8, 8, 1);
    hal_pipe_dly(1000);
    hal_pexa_cfgFwifRestart(udChipId, udLaneId);
    hal_pipe_dly(1000);
}

void hal_pexa_cfgFwifLoadPre(uint32_t udChipId, uint32_t udLaneId)
{
    sds_fld_wr(udChipId, udLaneId, SDS_REG_UC_RESET, 0, 0, 1);
    sds_fld_wr(udChipId, udLaneId, SDS_REG_UC_CTRL, 8, 8, 1);
}

int32_t hal_pexa_cfgFwifLoad(uint32_t udChipId, uint32_t udLaneId)
{
    // A refused image returns -1 before any SRAM word is written; otherwise each word goes to its
    // own 4-byte slot.
    if (sds_fw_image_refused(udChipId, udLaneId))
        return -1;
    for (uint32_t i = 0; i < SDS_FW_CODE_WORDS; ++i)
        SdsRegWr(udChipId, udLaneId, SDS_REG_SRAM + 4 * i, fw_code[i]);
    SDS_PR(0, "#INFO: Lane%d uC firmware loaded\n", int(udLaneId));
    return 0;
}

void hal_pexa_cfgFwifRdrev(uint32_t udChipId, uint32_t udLaneId)
{
    sds_fld_wr(udChipId, udLaneId, SDS_REG_RESULT, 15, 0, 0);
    hal_pexa_cfgFwifSendCmd(udChipId, udLaneId, 2, 10000);
    uint32_t rev = SdsRegRd(udChipId, udLaneId, SDS_REG_RESULT);
    // The revision comes back in two 16-bit halves: the low half from SDS_REG_RESULT and the high
    // half from the next word.
    rev |= SdsRegRd(udChipId, udLaneId, SDS_REG_RESULT + 4) << 16;
    if (rev == SDS_FW_REV)
        SDS_PR(0, "#INFO: fw.rev: %u\n", rev);
    else
        SDS_PR(2, "#ERROR: pexa fw.rev : %u, expected fwrev: %u.\n", rev, SDS_FW_REV);
}

int32_t hal_pexa_cfgFwifChkCrc(uint32_t udChipId, uint32_t udLaneId)
{
    // Opcode 1 runs with parameter SDS_FW_CRC_PARAM and an 80000 us time-out; success needs both
    // the expected low 16 bits and an OK mailbox outcome.
    sds_fld_wr(udChipId, udLaneId, SDS_REG_RESULT, 15, 0, 0);
    sds_fld_wr(udChipId, udLaneId, SDS_REG_PARAM_VALID, 15, 0, 1);
    sds_fld_wr(udChipId, udLaneId, SDS_REG_PARAM, 15, 0, SDS_FW_CRC_PARAM);
    hal_pexa_cfgFwifSendCmd(udChipId, udLaneId, 1, 80000);
    uint32_t r = SdsRegRd(udChipId, udLaneId, SDS_REG_RESULT);
    // An unanswered command leaves an older answer in the result word.
    if ((r & 0xFFFF) == SDS_FW_CRC_OK && hal_pexa_getFwifError(udChipId, udLaneId) == SDS_FWIF_OK) {
        SDS_PR(0, "#INFO: fw.crc_res: %x\n", r);
        return 0;
    }
    SDS_PR(2, "fw.crc_res ERROR.(0x%x != 0x%x)\n", r, SDS_FW_CRC_OK);
    return -1;
}

int32_t hal_pexa_cfgFwSramChk(uint32_t udChipId, uint32_t udLaneId)
{
    // Each pattern is written over the whole firmware area before being read back, so the test
    // leaves 0xAAAA in every word in place of the loaded image. After more than 20 mismatches, a
    // pattern's read-back stops and the next pattern begins; any mismatch makes the result -1.
    static const uint32_t patterns[] = {0x0000, 0xFFFF, 0x5555, 0xAAAA};
    int32_t result = 0;
    for (uint32_t pattern : patterns) {
        for (uint32_t i = 0; i < SDS_FW_CODE_WORDS; ++i)
            SdsRegWr(udChipId, udLaneId, SDS_REG_SRAM + 4 * i, pattern);
        uint32_t errors = 0;
        for (uint32_t i = 0; i < SDS_FW_CODE_WORDS; ++i) {
            uint32_t v = SdsRegRd(udChipId, udLaneId, SDS_REG_SRAM + 4 * i);
            if (v == pattern)
                continue;
            result = -1;
            if (++errors > kSramErrLines)
                break;
            SDS_PR(2, "SDS Chip%u Lane%u Sram off:0x%x Check err(0x%x != 0x%x):\n", udChipId, udLaneId, 4 * i, v,
                   pattern);
        }
    }
    SDS_PR(0, "#INFO: Chip%u Lane%d sram check end: %u(0:ok).\n", udChipId, int(udLaneId), uint32_t(result));
    return result;
}

void hal_pexa_cfgFwifDumpSram(uint32_t udChipId, uint32_t udLaneId, uint32_t compare)
{
    for (uint32_t i = 0; i < SDS_FW_CODE_WORDS; ++i) {
        uint32_t v = SdsRegRd(udChipId, udLaneId, SDS_REG_SRAM + 4 * i);
        if (compare && v != fw_code[i])
            SDS_PR(0, "#INFO: Lane%d uC Sram Chk Fail(offset:%u, ramdata:0x%x, fwcode:0x%x)\n", int(udLaneId), i, v,
                   fw_code[i]);
        // Rows hold four words headed by the byte offset, while a mismatch line gives the word
        // index.
        if (i % 4 == 0)
            SDS_PR(0, "\n%08x:", 4 * i);
        SDS_PR(0, "%08x ", v);
    }
}

// Waits for the low status byte to read 0, going on anyway after the busy limit, then writes the
// opcode. Next it waits for status bits 15:8 to echo the opcode, then waits while the low byte
// still shows it. The outcome goes to g_fwifErr and the command register is cleared. The
// SDS_REG_CMD_RESULT value is returned whatever the outcome, so callers check
// hal_pexa_getFwifError.
uint32_t hal_pexa_cfgFwifSendCmd(uint32_t udChipId, uint32_t udLaneId, uint32_t opcode, uint32_t timeout_us)
{
    uint32_t status = 0;
    uint32_t nBusy = 0;
    for (;;) {
        hal_pipe_dly(kBusyPollUs);
        status = SdsRegRd(udChipId, udLaneId, SDS_REG_STATUS);
        if (++nBusy > kBusyPollMax) {
            SDS_PR(1, "#WARNING: lane_%u op_%u HOKU_FWIF_STATUS_FW_BUSY(0x%x)\n", udLaneId, opcode, status);
            break;
        }
        if ((status & 0xFF) == 0)
            break;
    }

    sds_fld_wr(udChipId, udLaneId, SDS_REG_CMD, 7, 0, opcode);
    uint32_t nAck = 0;
    uint32_t err = SDS_FWIF_OK;
    for (;;) {
        hal_pipe_dly(kAckPollUs);
        ++nAck;
        if (nAck > kAckPollMax) {
            sds_fld_wr(udChipId, udLaneId, SDS_REG_CMD, 7, 0, 0);
            SDS_PR(2, "#ERROR: HOKU_FWIF_STATUS_FW_ERROR(lane_%u op_%u wait ack timeout,op:0x%x)\n", udLaneId, opcode,
                   status);
            err = SDS_FWIF_NO_ACK;
            break;
        }
        // Halfway through the acknowledge wait, the microcontroller is restarted and the opcode
        // written again before polling goes on.
        if (nAck == kAckRestartPoll) {
            SDS_PR(2, "#WARNING: chip%u_lane%u opcode:%u, ack timeout, wait:(%uus, %uus) try UcRestart...\n", udChipId,
                   udLaneId, opcode, nBusy * kBusyPollUs, nAck * kAckPollUs);
            hal_pexa_cfgLaneUcRestart(udChipId, udLaneId);
            sds_fld_wr(udChipId, udLaneId, SDS_REG_CMD, 7, 0, opcode);
        }
        status = SdsRegRd(udChipId, udLaneId, SDS_REG_STATUS);
        if (((status >> 8) & 0xFF) == opcode)
            break;
    }

    // A time-out below 20 us would make a step of 0 and a wait that never
    // grows: the step is at least 1 us.
    uint32_t step = timeout_us / 20;
    if (timeout_us != 0 && step == 0)
        step = 1;
    // A time-out of 10000 us gives 500 us steps and at most 20 polls; a time-out of 0 polls once
    // without waiting.
    uint32_t waited = 0;
    do {
        hal_pipe_dly(step);
        status = SdsRegRd(udChipId, udLaneId, SDS_REG_STATUS);
        waited += step;
    } while ((status & 0xFF) == opcode && waited < timeout_us);
    if (waited >= timeout_us && timeout_us != 0)
        SDS_PR(1, "#WARNING: HOKU_FWIF_STATUS_FW_TIMEOUT(lane_%u op_%u wait for CMD completion timeout,rdata:0x%x)\n",
               udLaneId, opcode, status);
    // Still executing at the end of the wait: the result register holds an
    // older command's answer.
    if (err == SDS_FWIF_OK && (status & 0xFF) == opcode)
        err = SDS_FWIF_NOT_DONE;
    set_fwif_err(udChipId, udLaneId, err);

    uint32_t result = SdsRegRd(udChipId, udLaneId, SDS_REG_CMD_RESULT);
    SDS_PR(0, "#INFO: chip%u_lane%u opcode:%u, fw.status:%0d, wait:(%uus, %uus, %uus).\n", udChipId, udLaneId, opcode,
           int(result), nBusy * kBusyPollUs, nAck * kAckPollUs, waited);
    sds_fld_wr(udChipId, udLaneId, SDS_REG_CMD, 7, 0, 0);
    return result;
}

// Packs two bytes per 16-bit parameter word, low byte first: 0x11, 0x22, 0x33 write 0x2211 and
// then 0x0033. An odd last byte is written alone, and the valid flag is set even when count is 0.
void hal_pexa_cfgFwifWriteParams(uint32_t udChipId, uint32_t udLaneId, const uint8_t *bytes, uint32_t count)
{
    uint32_t word = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (i % 2 == 0)
            word = bytes[i];
        else
            word |= uint32_t(bytes[i]) << 8;
        if (i % 2 == 1 || i == count - 1)
            SdsRegWr(udChipId, udLaneId, SDS_REG_PARAM + 4 * (i / 2), word);
    }
    sds_fld_wr(udChipId, udLaneId, SDS_REG_PARAM_VALID, 15, 0, 1);
}

// Reverses that packing, taking the low then the high byte of each result word. With an odd count
// only the low byte of the last word is used, and a count of 0 reads nothing.
void hal_pexa_cfgFwifReadResults(uint32_t udChipId, uint32_t udLaneId, uint8_t *bytes, uint32_t count)
{
    uint32_t taken = 0;
    for (uint32_t k = 0; taken < count; ++k) {
        uint32_t w = SdsRegRd(udChipId, udLaneId, SDS_REG_RESULT + 4 * k);
        bytes[taken++] = uint8_t(w);
        if (taken < count)
            bytes[taken++] = uint8_t(w >> 8);
    }
}

// One count sizes both the parameters written and the results read; either pointer may be null to
// skip that side.
void hal_pexa_cfgFwifEcho(uint32_t udChipId, uint32_t udLaneId, uint32_t opcode, const uint8_t *params,
                          uint8_t *results, uint32_t count)
{
    if (params)
        hal_pexa_cfgFwifWriteParams(udChipId, udLaneId, params, count);
    hal_pexa_cfgFwifSendCmd(udChipId, udLaneId, opcode, 10000);
    if (results)
        hal_pexa_cfgFwifReadResults(udChipId, udLaneId, results, count);
}
