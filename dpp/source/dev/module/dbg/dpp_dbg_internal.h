// Shared by the downloader's and debugger's source files, and the settings
// tests redirect.
#ifndef DPP_DBG_INTERNAL_H
#define DPP_DBG_INTERNAL_H

#include <ctime>
#include <functional>
#include <string>

#include "dpp_dbg.h"
#include "dpp_download.h"
#include "dpp_module_comm.h"

#define DPP_DOWNLOAD_PATH "dpp/source/dev/module/dbg/dpp_downloader"
#define DPP_DEBUGGER_PATH "dpp/source/dev/module/dbg/dpp_debugger"

namespace dpp_mcode {

// Where the L2D loader maps its window from: a device path and the byte
// offset of the window in it (the physical address on the card).
struct L2dSource {
  std::string path;
  unsigned long long offset;
};
void set_l2d_source(L2dSource source);
L2dSource l2d_source();

// Directory of the instruction-memory dump files, and the clock naming them
// (returns false when the time cannot be read).
void set_dump_dir(std::string dir);
using Clock = std::function<bool(std::time_t *now)>;
void set_dump_clock(Clock clock);

// Back to the built-in settings and a fresh program: download state, the
// simulator buffer, the download settings and the debugger's state (its
// containers released).
void reset_settings();
void reset_state();
void reset_debugger();

// A record or instruction needing word `needed` of a chunk whose last word is
// `last`: traces and returns 0x1205 when it lies beyond the chunk.
u32 chunk_word_check(u32 dev_id, int line, const char *func, u32 needed, u32 last);

// Ends the chip's debug mode when a download of this device switched it on
// and has not switched it off; 0 or the stop's code (banner traced).
u32 chip_download_leave(u32 dev_id);

}  // namespace dpp_mcode

// Checks one argument of the enclosing function (dev_id in scope) and returns
// the range code on failure.
#define DPP_MCODE_CHECK(path, value, min, max)                                                 \
  do {                                                                                         \
    if (u32 rc_ = dpp_comm::check_dev_index(path, __LINE__, __func__, dev_id, value, min, max)) \
      return rc_;                                                                              \
  } while (0)

// Runs a call; on failure traces the banner naming callee and returns its code.
#define DPP_MCODE_CALL(path, callee, expr)                                              \
  do {                                                                                  \
    if (u32 rc_ = (expr)) return dpp_comm::call_fail(path, __LINE__, __func__, callee, dev_id, rc_); \
  } while (0)

#define DPP_MCODE_NULL(path, ptr)                                                           \
  do {                                                                                      \
    if ((ptr) == nullptr) return dpp_comm::null_point(path, __LINE__, __func__, dev_id);    \
  } while (0)

#endif
