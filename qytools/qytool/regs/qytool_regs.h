// Card register access: every 32-bit register read or write is one
// synchronous "regsmem" request to the card firmware. The register drivers
// of the port library reach the card only through qytool_read_reg and
// qytool_write_reg.
#pragma once

#include "qytool.h"
#include "qytool_msg.h"

#include <cstdint>

#define REGSMEM_REQ_TYPE 5
#define REGSMEM_BODY_LEN 224
#define REGSMEM_TARGET_LEN 200

enum regsmem_op : uint32_t {
    REGSMEM_OP_READ = 0,
    REGSMEM_OP_WRITE = 1,
};

enum regsmem_mode : uint32_t {
    REGSMEM_MODE_NAME = 0,
    REGSMEM_MODE_ADDR = 1,
};

// The request; the address of mode 1 is the first 8 bytes of target.
struct regsmem_info {
    mts_msg_head head;
    uint32_t op;
    uint32_t rsv16;
    uint32_t mode;
    uint32_t rsv24;
    uint8_t target[REGSMEM_TARGET_LEN];
    uint32_t value;
    uint32_t rsv232;
};
static_assert(sizeof(regsmem_info) == 236, "register request layout");

struct regsmem_reps {
    uint8_t rsv[12];
    uint32_t status;
    uint32_t value;
};
static_assert(sizeof(regsmem_reps) == 20, "register answer layout");

// Results of the register accesses.
enum qytool_reg_result : int {
    QYTOOL_REG_OK = 0,
    QYTOOL_REG_NO_REPS = 1,      // answer buffer not allocated
    QYTOOL_REG_NO_REQ = 2,       // request not allocated
    QYTOOL_REG_NO_MSG = 3,       // tools message not allocated
    QYTOOL_REG_SEND_FAIL = 4,    // the send failed
    QYTOOL_REG_STATUS = 5,       // the card answered a non-zero status
};

// A read stores the register's value only when the result is 0.
int qytool_read_reg(uint32_t mod_id, uint64_t addr, uint32_t *value);
int qytool_write_reg(uint32_t mod_id, uint64_t addr, const uint32_t *value);
int qytool_hwread_msg_send(qytool_cmd_ctx *ctx, uint32_t mod_id, uint64_t addr, uint32_t *value);
int qytool_hwwrite_msg_send(qytool_cmd_ctx *ctx, uint32_t mod_id, uint64_t addr, const uint32_t *value);

int qytool_do_regsmem(qytool_cmd_ctx *ctx);
int hexregsmem_print_type_uint8(const uint8_t *buf, int len);
