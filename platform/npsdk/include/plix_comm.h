// Common library of the NP SDK core: traces and prints, argument checks,
// memory, virtual time, random numbers, byte and bit helpers, mutexes.
#ifndef NPSDK_PLIX_COMM_H
#define NPSDK_PLIX_COMM_H

#include <time.h>

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PLIX_FMT(f, a) __attribute__((format(printf, f, a)))

// Texts every module traces in the same shape.
#define PLIX_COMM_RANGE_FMT "\n %s:%d[Error:VALUE[0x%x] INVALID] [min=0x%x,max=0x%x] ! FUNCTION :%s !\n"
#define PLIX_COMM_VAL2_FMT "\n %s:%d[Error:VALUE[val0=0x%x] INVALID] [val1=0x%x] ! FUNCTION :%s !\n"
#define PLIX_COMM_MIN_FMT "\n %s:%d[Error:VALUE[0x%x] INVALID] [min=0x%x] ! FUNCTION :%s !\n"
#define PLIX_COMM_NULL_FMT "\n PLIX %s:%d[Error:POINT NULL] ! FUNCTION : %s!\n"
#define PLIX_COMM_CALL_FAIL_FMT "\n PLIX  %s:%d [ErrorCode:0x%x] !-- %s Call %s Fail!\n"
#define PLIX_COMM_UNLOCK_FAIL_FMT "File: [%s],Function:[%s],Line:%u mutex unlock failed!-->Return ERROR\n"

// Trace levels, most severe first.
#define PLIX_TRACE_LEVEL_ERROR 1u
#define PLIX_TRACE_LEVEL_INFO 2u
#define PLIX_TRACE_LEVEL_DEBUG 3u

void PLIX_COMM_PRINT(const char *fmt, ...) PLIX_FMT(1, 2);
void PLIX_COMM_TRACE_ERROR(const char *fmt, ...) PLIX_FMT(1, 2);
void PLIX_COMM_TRACE_INFO(const char *fmt, ...) PLIX_FMT(1, 2);
void PLIX_COMM_TRACE_DEBUG(const char *fmt, ...) PLIX_FMT(1, 2);
void PLIX_COMM_TRACE_DEV_ERROR(u32 dev_id, const char *fmt, ...) PLIX_FMT(2, 3);
void PLIX_COMM_TRACE_DEV_INFO(u32 dev_id, const char *fmt, ...) PLIX_FMT(2, 3);
void PLIX_COMM_TRACE_DEV_DEBUG(u32 dev_id, const char *fmt, ...) PLIX_FMT(2, 3);
void PLIX_COMM_TRACE_LOG(u32 level, const char *fmt, ...) PLIX_FMT(2, 3);
void PLIX_COMM_DBGCNT32_PRINT(const char *label, u32 value);
void PLIX_COMM_DBGCNT64_PRINT(const char *label, u64 value);
// label holds one %d for the index.
void PLIX_COMM_DBGCNT32_PAR_PRINT(const char *label, u32 index, u32 value);

// 0 inside [min, max], 0x1205 below, 0x1206 above; the caller traces.
u32 plix_comm_index_check(u32 value, u32 min, u32 max);
u32 plix_comm_dev_index_check(u32 dev_id, u32 value, u32 min, u32 max);

// Memory. A block from ic_comm_malloc_memory is released through the free hook
// of the OS callback record when one is set, else ic_comm_free_record() then free().
typedef struct plix_comm_os_callback {
  void *reserved;
  void (*free_hook)(void *block);
} PLIX_COMM_OS_CALLBACK;

PLIX_COMM_OS_CALLBACK *plix_comm_get_os_callback(void);
void *ic_comm_malloc_memory(size_t size);
void ic_comm_free_record(void);
// The release rule above in one call; null is ignored.
void ic_comm_free_memory(void *block);
void *ic_comm_memcpy(void *dst, const void *src, size_t len);
u32 ic_comm_memset_s(void *dst, size_t dst_size, int value, size_t count);
int ic_comm_memcmp(const void *a, const void *b, size_t len);

// Virtual time: sleeps advance a clock and return at once.
void plix_comm_sleep(u32 ms);
void plix_comm_usleep(u32 us);
double plix_comm_get_ticks_ms(void);
// The system library of the NP objects on the same virtual clock: the wall
// clock (seconds), its broken-down form (time zone ignored: UTC), sleeps in
// seconds, and the core's report of its threads (arguments as the shell gave).
time_t plix_comm_time(time_t *out);
struct tm *plix_comm_localtime(const time_t *t, struct tm *out);
u32 plix_comm_sleep_s(u32 seconds);
u32 plix_comm_thread_info_print(u32 a0, u32 a1, u32 a2, u32 a3);

u32 plix_comm_random(void);

// Reverses the bytes of every 32-bit word; a length of 2 swaps the two bytes.
// Trailing bytes beyond the last whole word are left as they are.
u32 plix_comm_swap(u8 *buffer, u32 len);
u32 plix_comm_is_big_endian(void);

// Reads field_width bits (1..32) whose highest bit is top_bit from a buffer of
// width bits. plix_comm_read_bits_ex sees the buffer as 32-bit words in host
// order, word 0 holding the top bits: bit b is bit b mod 32 of word
// (width - 1 - b) / 32 (width a multiple of 32). plix_comm_read_bits numbers by
// byte: bit width-1 is the top bit of byte 0, bit 0 the low bit of the last byte.
u32 plix_comm_read_bits_ex(const u8 *buffer, u32 width, u32 *out, u32 top_bit, u32 field_width);
u32 plix_comm_read_bits(const u8 *buffer, u32 width, u32 *out, u32 top_bit, u32 field_width);

// Word 0 of a counter pair is the high word.
u64 PLIX_COMM_COUNTER64_BUILD(u32 high, u32 low);
// The top n of width (at most 32) bits set.
u32 PLIX_COMM_GET_MASK_VALUE(u32 width, u32 n);

// Device-operation mutexes (see dpp_dev_opr_mutex_get).
typedef struct plix_comm_mutex PLIX_COMM_MUTEX_T;
u32 plix_comm_mutex_lock(PLIX_COMM_MUTEX_T *mutex);
u32 plix_comm_mutex_unlock(PLIX_COMM_MUTEX_T *mutex);

#ifdef __cplusplus
}
#endif

#endif
