// Register access messages and the regsmem|devmem command.
#include "qytool_regs.h"

#include "qytool_cmds.h"
#include "qytool_mts.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Lets unique_ptr own calloc'd memory, so every early return below frees it with free.
struct free_deleter {
    void operator()(void *p) const { free(p); }
};
template <typename T> using c_ptr = std::unique_ptr<T, free_deleter>;

// Returns one zero-filled T, or null when calloc fails. The zeroing is what leaves reserved
// fields, unused target bytes and a read's value at 0.
template <typename T> c_ptr<T> zalloc() { return c_ptr<T>(static_cast<T *>(calloc(1, sizeof(T)))); }

// Wraps the request in a tools message and waits for the answer.
// 0 answered; 3 no tools message; 4 the send failed; 5 the answer was short.
int regsmem_exchange(qytool_cmd_ctx *ctx, const regsmem_info *req, regsmem_reps *reps)
{
    // The payload holds the whole request: REGSMEM_BODY_LEN (224) plus the message head gives 236,
    // the size regsmem_info is asserted to have.
    jvqy_tools_msg_ptr msg(jvqy_tools_alloc_msg(REGSMEM_BODY_LEN + sizeof(mts_msg_head)));
    if (!msg) {
        printf("qytools_err: [%s][%d] Failed to malloc regsmem req!\n", __func__, __LINE__);
        return QYTOOL_REG_NO_MSG;
    }
    // The header is zeroed before mts_ioctl_para_chk and the fields set below, so no header byte
    // is left over from the allocation.
    memset(msg.get(), 0, JVQY_TOOLS_MSG_HDR_LEN);
    mts_ioctl_para_chk(msg.get());
    // The answer lands directly in the caller's reps, at most 20 bytes; received reports how many
    // arrived.
    msg->reply = reps;
    msg->reply_len = sizeof *reps;
    msg->payload_len = sizeof *req;
    memcpy(msg->payload, req, sizeof *req);
    uint16_t received = 0;
    int ret = jvqy_tools_send_msg_rx(ctx, msg.get(), &received);
    if (ret != 0) {
        printf("mts_err: [%s][%d]jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, ret);
        return QYTOOL_REG_SEND_FAIL;
    }
    // A short answer holds no status: it is not taken as a success.
    if (received < sizeof *reps) {
        printf("mts_err: [%s][%d]regsmem sync reps error..., reps len %u!!!\n", __func__, __LINE__,
               unsigned(received));
        return QYTOOL_REG_STATUS;
    }
    return QYTOOL_REG_OK;
}

// Sets only the head; every other field keeps the zero from zalloc until the caller fills it.
void regsmem_req_init(regsmem_info *req, uint32_t mod_id)
{
    req->head.type = REGSMEM_REQ_TYPE;
    req->head.module_id = mod_id;
    req->head.zero8 = 0;
    req->head.body_len = REGSMEM_BODY_LEN;
}

// Mode 1 keeps the 64-bit address in host order in target's first 8 bytes; regsmem_get_addr reads
// it back the same way.
void regsmem_set_addr(regsmem_info *req, uint64_t addr)
{
    req->mode = REGSMEM_MODE_ADDR;
    memcpy(req->target, &addr, sizeof addr);
}

uint64_t regsmem_get_addr(const regsmem_info *req)
{
    uint64_t addr;
    memcpy(&addr, req->target, sizeof addr);
    return addr;
}

// One access by address; the read's value is stored only on success.
int regsmem_access(qytool_cmd_ctx *ctx, uint32_t op, uint32_t mod_id, uint64_t addr, uint32_t *value)
{
    // reps is allocated before req, so a failure of the first gives 1 and of the second gives 2;
    // both are freed on every return.
    auto reps = zalloc<regsmem_reps>();
    if (!reps) {
        printf("mts_err: [%s][%d]Failed to alloc reps.\n", __func__, __LINE__);
        return QYTOOL_REG_NO_REPS;
    }
    auto req = zalloc<regsmem_info>();
    if (!req) {
        printf("mts_err: [%s][%d]Failed to alloc regsmem_info.\n", __func__, __LINE__);
        return QYTOOL_REG_NO_REQ;
    }
    regsmem_req_init(req.get(), mod_id);
    req->op = op;
    regsmem_set_addr(req.get(), addr);
    // Only a write carries a value; a read sends the zeroed field.
    if (op == REGSMEM_OP_WRITE)
        req->value = *value;
    int ret = regsmem_exchange(ctx, req.get(), reps.get());
    if (ret != QYTOOL_REG_OK)
        return ret;
    // The status is looked at only after a full 20-byte answer, since regsmem_exchange returned 0.
    if (reps->status != 0) {
        printf("mts_err: [%s][%d]regsmem sync reps error...!!!\n", __func__, __LINE__);
        return QYTOOL_REG_STATUS;
    }
    // On every failure path *value is left as the caller had it.
    if (op == REGSMEM_OP_READ)
        *value = reps->value;
    return QYTOOL_REG_OK;
}

// Base from the prefix (0x hex, 0 octal, else decimal); the whole word must be the number.
bool regsmem_parse_u64(const char *word, uint64_t *out)
{
    if (!word || !*word)
        return false;
    char *end = nullptr;
    errno = 0;
    // Base 0 picks the base from the prefix: "0x10" is 16 and "010" is 8. "12ab" fails because end
    // stops at 'a'.
    unsigned long long v = strtoull(word, &end, 0);
    if (errno == ERANGE || end == word || *end != '\0')
        return false;
    *out = v;
    return true;
}

// Prints the usage on stderr, then releases the lock before the process exits with 1.
[[noreturn]] void regsmem_exit_bad_args(void)
{
    int ret = fprintf(stderr,
                      "qytool: bad command line argument(s)\n"
                      "   Do a register read/write.\n"
                      "   Usage: qytool regsmem DEVNAME [vqm | np | dtp | pcsmac | rdma | sda | drs | pcie | "
                      "eserdes] [name regsName | addr regsAddr] [regsValue]\n"
                      "\n"
                      "   Example :\n"
                      "            qytool regsmem eth0 pcsmac [name regsName | addr regsAddr]\n"
                      "            qytool regsmem eth0 pcsmac [name regsName | addr regsAddr] regsValue\n"
                      "            name regsName : regs name to read | write\n"
                      "            addr regsAddr : regs addr to read | write\n"
                      "            regsValue: data to be written\n");
    if (ret < 0)
        printf("mts_err: [%s][%d]fprintf error!\n", __func__, __LINE__);
    qytool_release_fd_lock();
    exit(1);
}

// The command's words into the request: module, then name or addr, then an optional value.
void regsmem_args_parse(qytool_cmd_ctx *ctx, regsmem_info *req)
{
    if (ctx->argc < 1 || !ctx->argv[0])
        regsmem_exit_bad_args();
    // The first word names the module. "all" and unknown names are refused, since one register
    // access targets one module.
    uint32_t id = mts_pub_mod_id_trans(ctx->argv[0]);
    if (id == MTS_MOD_ALL) {
        printf("mts_err: [%s][%d]module id [all] not valid.\n", __func__, __LINE__);
        regsmem_exit_bad_args();
    }
    if (id == MTS_MOD_UNKNOWN) {
        printf("mts_info:[%s][%d]Unknown module name, %s.\n", __func__, __LINE__, ctx->argv[0]);
        regsmem_exit_bad_args();
    }
    req->head.module_id = id;
    // Counts the words after the module: "pcsmac addr 0x100" leaves 2, a read; "pcsmac addr 0x100
    // 5" leaves 3, a write of 5.
    int left = ctx->argc - 1;
    if (left != 2 && left != 3)
        regsmem_exit_bad_args();

    const char *how = ctx->argv[1], *target = ctx->argv[2];
    if (strcmp(how, "name") == 0) {
        req->mode = REGSMEM_MODE_NAME;
        // At most 200 bytes are copied with no terminator. A 200-byte name fills target, so it is
        // printed later with a length bound.
        memcpy(req->target, target, strnlen(target, REGSMEM_TARGET_LEN));
    } else if (strcmp(how, "addr") == 0) {
        uint64_t addr;
        if (!regsmem_parse_u64(target, &addr)) {
            printf("Invalid regs address/offset: %s\n", target);
            qytool_release_fd_lock();
            // An unparsable number exits with 2, unlike the usage errors, which exit with 1.
            exit(2);
        }
        if (is_4_aligned(addr)) {
            printf("regs address/offset 0x%" PRIx64 " is not 4 aligned.\n", addr);
            regsmem_exit_bad_args();
        }
        regsmem_set_addr(req, addr);
    }
    req->op = REGSMEM_OP_READ;
    if (left == 3) {
        uint64_t value;
        if (!regsmem_parse_u64(ctx->argv[3], &value)) {
            printf("Invalid regs value: %s\n", ctx->argv[3]);
            qytool_release_fd_lock();
            exit(2);
        }
        req->op = REGSMEM_OP_WRITE;
        // The value is parsed as 64 bits, then cut to the 32-bit register: 0x100000005 is written
        // as 5.
        req->value = uint32_t(value);
    }
}

} // namespace

int qytool_hwread_msg_send(qytool_cmd_ctx *ctx, uint32_t mod_id, uint64_t addr, uint32_t *value)
{
    return regsmem_access(ctx, REGSMEM_OP_READ, mod_id, addr, value);
}

// The value is copied because regsmem_access takes a non-const pointer, which it only reads for a
// write.
int qytool_hwwrite_msg_send(qytool_cmd_ctx *ctx, uint32_t mod_id, uint64_t addr, const uint32_t *value)
{
    uint32_t v = *value;
    return regsmem_access(ctx, REGSMEM_OP_WRITE, mod_id, addr, &v);
}

int qytool_read_reg(uint32_t mod_id, uint64_t addr, uint32_t *value)
{
    // Uses the process-wide command context, so register drivers need no context of their own.
    return qytool_hwread_msg_send(qytool_get_cmd_ctx(), mod_id, addr, value);
}

int qytool_write_reg(uint32_t mod_id, uint64_t addr, const uint32_t *value)
{
    return qytool_hwwrite_msg_send(qytool_get_cmd_ctx(), mod_id, addr, value);
}

// Ends the process: 0 when the card performed the access, 1 when the send
// failed or the card refused it, 2 for a number that does not parse.
int qytool_do_regsmem(qytool_cmd_ctx *ctx)
{
    auto req = zalloc<regsmem_info>();
    if (!req) {
        printf("mts_err: [%s][%d]Failed to alloc mem got regsmem_info.\n", __func__, __LINE__);
        qytool_release_fd_lock();
        exit(1);
    }
    regsmem_req_init(req.get(), 0);
    // The parse fills module, mode, target, op and value, and exits the process on any bad word,
    // so past here the request is complete.
    regsmem_args_parse(ctx, req.get());

    auto reps = zalloc<regsmem_reps>();
    // -1 marks a failed answer buffer. Only that and a failed message allocation stop before the
    // request is printed; the latter is reported as ret 1.
    int ret = reps ? regsmem_exchange(ctx, req.get(), reps.get()) : -1;
    if (ret == -1 || ret == QYTOOL_REG_NO_MSG) {
        if (ret == -1)
            printf("mts_info:[%s][%d]invalid pointer\n", __func__, __LINE__);
        printf("Failed to send regsmem msg, ret = %d.\n", ret == -1 ? -1 : 1);
        qytool_release_fd_lock();
        exit(1);
    }

    const char *name = mts_get_mod_name_by_mod_id(req->head.module_id);
    if (name)
        printf("****** REGSMEM module %s ******\n", name);
    if (req->op == REGSMEM_OP_READ) {
        printf("*****[REGS READ]*****\n");
    } else {
        printf("*****[REGS WRITE]*****\n");
        printf("regs write value: 0x%x.\n", req->value);
    }
    if (req->mode == REGSMEM_MODE_NAME)
        printf("regs name is %.*s.\n", REGSMEM_TARGET_LEN, reinterpret_cast<const char *>(req->target));
    else
        printf("regs addr is 0x%" PRIx64 ".\n", regsmem_get_addr(req.get()));

    // A failed send or a short answer still prints the request, then exits with 1. Status 0 needs
    // both a successful exchange and a card status of 0.
    int status = ret == QYTOOL_REG_OK ? 0 : 1;
    if (ret == QYTOOL_REG_OK) {
        const mts_mod_ops *ops = mts_get_dev_by_mod_id(req->head.module_id);
        if (ops && ops->reg_print_cb) {
            // A module printer gets the 4-byte value; without one, the value is printed as 8 hex
            // digits. The value is printed before the status check, so a refused access prints
            // too.
            int pret = ops->reg_print_cb(req->head.module_id, &reps->value, sizeof reps->value);
            if (pret != 0)
                printf("mts_err: [%s][%d]ret= %d \n", __func__, __LINE__, pret);
        } else {
            printf("0x%08x\n", reps->value);
        }
        if (reps->status != 0) {
            printf("mts_err: [%s][%d]regsmem sync reps error..., ret=%d!!!\n", __func__, __LINE__, ret);
            status = 1;
        }
    }
    fflush(stdout);
    qytool_release_fd_lock();
    exit(status);
}

// Prints 16 bytes per row after a hex offset, padding a short last row with blanks. Returns len
// rounded up to 16: a len of 20 prints rows 00 and 10 and returns 32. A null buf prints only the
// title and returns 0.
int hexregsmem_print_type_uint8(const uint8_t *buf, int len)
{
    int off = 0;
    printf("*****REGS VALUE*****\n");
    for (; buf && off < len; off += 16) {
        printf("%02x: ", off);
        for (int i = 0; i < 16; ++i) {
            if (off + i < len)
                printf("%02x ", buf[off + i]);
            else
                printf("   ");
        }
        printf("\n");
    }
    return off;
}
