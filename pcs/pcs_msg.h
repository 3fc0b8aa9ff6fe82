// The messages every PCS layer prints, with the source path of the layer
// (each source file defines kPcsFile).
#pragma once

#include <cstdint>
#include <cstdio>

// Both values are cast to int for %d. __func__ and __LINE__ expand where the macro is used, so the
// message names the calling function and line. The expansion also names kPcsFile, so the macro
// compiles only where that name is in scope.
#define PCS_RANGE_ERR_PRINT(val, bound)                                                                                \
    printf(" ID %d <= %d check Err! Fuc:%s,Line:%d,File:%s\n", static_cast<int>(val), static_cast<int>(bound),      \
           __func__, __LINE__, kPcsFile)

// Refuses a value at or above its exclusive bound.
#define PCS_RANGE_CHECK(val, bound)                                                                                    \
    do {                                                                                                               \
        if ((val) >= (bound)) {                                                                                        \
            PCS_RANGE_ERR_PRINT(val, bound);                                                                           \
            return -1;                                                                                                 \
        }                                                                                                              \
    } while (0)

// Returns -1 from the calling function, so any function that uses it must return an integer type.
// The do-while wrapper lets it stand as one statement under an unbraced if.
#define PCS_NULL_CHECK(ptr)                                                                                            \
    do {                                                                                                               \
        if ((ptr) == nullptr) {                                                                                        \
            printf("Null Ptr Err! Fuc:%s,Line:%d,File:%s\n", __func__, __LINE__, kPcsFile);                            \
            return -1;                                                                                                 \
        }                                                                                                              \
    } while (0)

// The code is printed as the hex of its unsigned bits, so a -1 from a check shows as
// Ret:0xffffffff.
#define PCS_ERR_PRINT(ret) printf("%s Error,Line:%d,Ret:0x%x\n", __func__, __LINE__, static_cast<uint32_t>(ret))

// Runs a call; a non-zero code is reported and passed up unchanged.
#define PCS_CALL(call)                                                                                                 \
    do {                                                                                                               \
        int32_t dPcsRet_ = static_cast<int32_t>(call);                                                                 \
        if (dPcsRet_ != 0) {                                                                                           \
            PCS_ERR_PRINT(dPcsRet_);                                                                                   \
            return dPcsRet_;                                                                                           \
        }                                                                                                              \
    } while (0)

// Only chip 0 passes. The bound 1u matches kPcsChipNum in hal_pcs_base.cpp, whose own checks print
// the same message.
#define PCS_CHIP_CHECK(chip) PCS_RANGE_CHECK(chip, 1u)
