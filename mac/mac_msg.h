// The two messages every MAC layer prints: a failed parameter check quoting
// the condition as written, and a failed call quoting the call and its code.
#pragma once

#include <cstdio>

#define MAC_PARM_ERR_PRINT(text) printf("[%s-%d] Parm Check Error, [%s]\n", __func__, __LINE__, text)

// Refuses the call when cond holds; the condition's own text is printed.
#define MAC_PARM_CHECK(cond)                                                                                           \
    do {                                                                                                               \
        if (cond) {                                                                                                    \
            MAC_PARM_ERR_PRINT(#cond);                                                                                 \
            return L2SS_PARM_ERR;                                                                                      \
        }                                                                                                              \
    } while (0)

// Runs a call; a non-zero code is printed with the call's text and passed up.
#define MAC_CALL(call)                                                                                                 \
    do {                                                                                                               \
        uint32_t udMacCallRet_ = (call);                                                                               \
        if (udMacCallRet_ != 0) {                                                                                      \
            printf("[%s-%d] Func Call Error, [Call %s, Ret:0x%x]\n", __func__, __LINE__, #call, udMacCallRet_);     \
            return udMacCallRet_;                                                                                      \
        }                                                                                                              \
    } while (0)

#include <cstdint>

// A register read that says whether the message went through (the result of
// qytool_read_reg); read-modify-writes use it so that a failed read is never
// written back as if it were the register's value.
int MacReadReg32Checked(uint64_t uddAddr, uint32_t *pudValue);
