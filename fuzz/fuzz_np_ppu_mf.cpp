// The PPU diagnostics' readers of a stopped micro-engine's state: packet and
// key memory, registers and the message frame, as the debug register map
// hands them over (any words, any reported count), and the by-bit reader.
// Input: [u16 reported count][u16 high bit][u16 low bit][u8 type] then the
// words of every register group 32..36 in turn.
#include "fuzz_input.h"

#include <vector>

#include "dpp_dbg_internal.h"
#include "dpp_ppu_diag.h"
#include "npsdk_ppu_sim.h"
#include "npsdk_sim.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    npsdk::reset();
    npsdk::capture_begin();
    dpp_mcode::reset_state();
    const u32 count = in.take<uint16_t>();
    const u32 high = in.take<uint16_t>();
    const u32 low = in.take<uint16_t>();
    const u32 type = in.take<uint8_t>() & 3u;
    for (u32 reg = 32; reg <= 36; ++reg) {
        npsdk::regmap_set_count(0, reg, count);
        std::vector<u32> words;
        while (in.left() >= 4 && words.size() < DPP_DBG_REGMAP_MAX_WORDS)
            words.push_back(in.take<uint32_t>());
        npsdk::regmap_poke(0, 0, 0, reg, words);
    }
    dpp_softdbg_mf_prt(0);
    dpp_dbg_dyna_mf_prt(0, 0, 0);
    dpp_dbg_dyna_mf_prt_by_bit(0, high, low);
    dpp_dbg_dyna_mem_prt(0, 0, 0, type);
    dpp_softdbg_reg_prt(0);
    dpp_dbg_dyna_reg_prt(0, 0, 0);
    npsdk::reset();
    return 0;
}
