/*
 * Reads a JSON array of register descriptions, reads each register from the card and prints one
 * table row per register, with each bit field shown in binary beside its description.
 * qytool_do_hwread parses the optional --offset and reads the whole file through read_file. It
 * then parses the text with cJSON and, for each array item, fills one reused regs_desc_info
 * through get_regsDesc_info. It adds the offset to the address, sends one read message for the
 * item's module and prints the row. A bad description or a failed read stops the process with exit
 * code 1; a full pass ends with exit code 0.
 */
#include "qytool_hwread.h"

#include "qytool_mts.h"
#include "qytool_regs.h"

#include <cerrno>
#include <cjson/cJSON.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Prints the usage and releases the fd lock before exiting 1, so a failed command line does not
// leave the lock held.
[[noreturn]] void hwread_exit_bad_args()
{
    if (fprintf(stderr, "qytool: bad command line argument(s)\n"
                        "   Do batch hardware regs read and analysis.\n"
                        "    Usage: qytool hwread eth0 <file_path> [--offset OFFSET]/****.json\n") < 0)
        printf("qytools_err: [%s][%d] fprintf error!\n", __func__, __LINE__);
    qytool_release_fd_lock();
    exit(1);
}

// Copies a JSON string into a fixed field, cut to the field and terminated.
void copy_text(char *dst, size_t cap, const char *src)
{
    // Bounded by cap - 1 so the terminator always fits: a 20-character module name copied into the
    // 16-byte field keeps 15 characters, and dst[15] becomes the terminator.
    size_t n = strnlen(src, cap - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// Yields the member only when it is a string with non-null text, so a missing key and a non-string
// value look the same to callers.
const cJSON *string_item(const cJSON *obj, const char *key)
{
    const cJSON *it = cJSON_GetObjectItem(obj, key);
    return cJSON_IsString(it) && it->valuestring ? it : nullptr;
}

bool parse_address(const char *text, uint64_t *out)
{
    // A leading '-' is refused here because strtoull would otherwise wrap a negative number into a
    // huge address.
    if (!*text || *text == '-')
        return false;
    errno = 0;
    char *end = nullptr;
    // Base 0 accepts "0x1000" as hex, "010" as octal and "4096" as decimal; the *end check rejects
    // any trailing characters.
    unsigned long long v = strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0')
        return false;
    *out = v;
    return true;
}

struct cjson_delete {
    void operator()(cJSON *p) const { cJSON_Delete(p); }
};

// The whole file as text; exits 1 on any failure, as the command has nothing to do then.
std::unique_ptr<char[]> read_file(const char *path)
{
    FILE *fp = fopen(path, "re");
    if (!fp) {
        fprintf(stderr, "Failed to open %s file\n", path);
        exit(1);
    }
    // Any failure after the open closes the file and exits 1, so the caller only ever receives a
    // complete text.
    auto fail = [fp](const char *msg) {
        if (msg)
            printf(msg, "read_file", __LINE__);
        if (fclose(fp) != 0)
            printf("qytools_err: [%s][%d] fclose failed!\n", "read_file", __LINE__);
        exit(1);
    };
    if (fseek(fp, 0, SEEK_END) != 0)
        fail("qytools_err: [%s][%d] fseek failed!\n");
    long size = ftell(fp);
    if (size < 0)
        fail("qytools_err: [%s][%d] ftell failed!\n");
    if (fseek(fp, 0, SEEK_SET) != 0)
        fail("qytools_err: [%s][%d] fseek failed!\n");
    // One extra byte for the terminator that cJSON_Parse needs; nothrow turns an allocation
    // failure into the null check below.
    std::unique_ptr<char[]> text(new (std::nothrow) char[size_t(size) + 1]);
    if (!text) {
        fprintf(stderr, "Failed to malloc json data.\n");
        fail(nullptr);
    }
    // An empty file skips the read and yields the text "\0".
    if (size > 0 && fread(text.get(), 1, size_t(size), fp) != size_t(size))
        fail("qytools_err: [%s][%d] fread failed!\n");
    text[size] = '\0';
    if (fclose(fp) != 0)
        printf("qytools_err: [%s][%d] fclose failed!\n", __func__, __LINE__);
    return text;
}

} // namespace

int get_regsDesc_info(const cJSON *item, regs_desc_info *info)
{
    // Both keys are optional; an absent one keeps whatever text the reused record already holds.
    if (const cJSON *m = string_item(item, "module"))
        copy_text(info->module, sizeof info->module, m->valuestring);
    if (const cJSON *r = string_item(item, "register"))
        copy_text(info->reg, sizeof info->reg, r->valuestring);
    const cJSON *addr = string_item(item, "address");
    const cJSON *fields = cJSON_GetObjectItem(item, "bit_fields");
    // Returns -1 for a missing address or bit_fields and 1 for an address that does not parse; the
    // caller prints either code and exits.
    if (!addr || !fields)
        return -1;
    if (!parse_address(addr->valuestring, &info->addr)) {
        printf("Invalid regs address/offset: %s\n", addr->valuestring);
        return 1;
    }
    int n = cJSON_GetArraySize(fields);
    // The record holds 32 fields; a longer list is refused rather than
    // shown in part as if it were the whole register.
    if (n > HWREAD_MAX_FIELDS) {
        printf("qytools_err: [%s][%d] %d bit fields, at most %d are supported!\n", __func__, __LINE__, n,
               HWREAD_MAX_FIELDS);
        return -1;
    }
    for (int i = 0; i < n; ++i) {
        const cJSON *f = cJSON_GetArrayItem(fields, i);
        const cJSON *name = string_item(f, "name"), *desc = string_item(f, "desc");
        const cJSON *start = cJSON_GetObjectItem(f, "start"), *end = cJSON_GetObjectItem(f, "end");
        // On a malformed field the earlier fields are already overwritten, but field_num keeps its
        // old value.
        if (!name || !desc || !cJSON_IsNumber(start) || !cJSON_IsNumber(end))
            return -1;
        regs_bit_field &bf = info->fields[i];
        copy_text(bf.name, sizeof bf.name, name->valuestring);
        copy_text(bf.desc, sizeof bf.desc, desc->valuestring);
        bf.start = start->valueint;
        bf.end = end->valueint;
    }
    // Set only after every field is copied, so the count never covers half-filled entries.
    info->field_num = n;
    return 0;
}

void show_msg_head(void)
{
    printf("%-8s%-20s%-20s%-16s%-40s%-36s%-10s\n", "MODULE", "REGISTER", "OFFSET/ADDRESS", "VALUE",
           "BITS FIELD DESC", "BITS FIELD VALUE(BINARY)", "DESC");
}

// For example, value 0xABCD with start 4 and end 11 gives span 7, mask 0xFF0 and bits 0xBC,
// printed as "10111100". An out-of-range pair prints an error instead of the 36-wide column.
void extract_and_print_bits(uint32_t value, int32_t start_bit, int32_t end_bit)
{
    if (start_bit < 0 || start_bit > 31 || end_bit < 0 || end_bit > 31) {
        printf("qytools_err: [%s][%d] start_bit and end_bit should be 0 ~ 31, error!\n", __func__, __LINE__);
        return;
    }
    int32_t span = end_bit - start_bit;
    if (span < 0 || span > 31) {
        printf("qytools_err: [%s][%d] the range of (end_bit - start_bit) should be 0 ~ 31, error!\n", __func__,
               __LINE__);
        return;
    }
    // Widened so a 32-bit field's mask needs no shift by 32.
    uint64_t mask = ((uint64_t(1) << (span + 1)) - 1) << start_bit;
    uint32_t bits = uint32_t((value & mask) >> start_bit);
    char text[33];
    // Most significant bit first; span is at most 31, so 32 digits plus the terminator fill text
    // exactly.
    for (int32_t i = 0; i <= span; ++i)
        text[i] = (bits >> (span - i)) & 1u ? '1' : '0';
    text[span + 1] = '\0';
    printf("%-36s", text);
}

// strtok_r writes terminators into desc in place. The first line follows the bits column; later
// lines are indented 140 columns, the sum 8+20+20+16+40+36 of the columns before the description.
// An empty description still ends the row.
void print_bit_field_desc(char *desc)
{
    char *save = nullptr;
    bool first = true;
    for (char *piece = strtok_r(desc, "\n", &save); piece; piece = strtok_r(nullptr, "\n", &save)) {
        if (!first)
            printf("%-140s", " ");
        printf("%s\n", piece);
        first = false;
    }
    if (first)
        printf("\n");
}

void show_regsDesc_info(regs_desc_info *info, uint32_t value)
{
    printf("%-8s", info->module);
    printf("%-20s", info->reg);
    printf("0x%-18lx", (unsigned long)info->addr);
    printf("0x%-14x", value);
    for (int32_t i = 0; i < info->field_num; ++i) {
        regs_bit_field &f = info->fields[i];
        // 64 columns is 8+20+20+16, which puts each later field under the first field's label.
        if (i > 0)
            printf("%-64s", " ");
        char label[100];
        // Prints the high bit first, for example "EN[11:4]".
        int n = snprintf(label, sizeof label, "%s[%d:%d]", f.name, f.end, f.start);
        if (n < 0) {
            printf("qytools_err: [%s][%d] snprintf error!\n", __func__, __LINE__);
            return;
        }
        printf("%-40s", label);
        extract_and_print_bits(value, f.start, f.end);
        print_bit_field_desc(f.desc);
    }
    if (info->field_num == 0)
        printf("\n");
}

int qytool_do_hwread(qytool_cmd_ctx *ctx)
{
    if (ctx->argc < 1)
        hwread_exit_bad_args();
    uint32_t offset = 0;
    int changed = 0;
    const generic_cmdline_option opts[] = {{"--offset", 5, &offset, nullptr, 0, nullptr}};
    parse_generic_cmdline(ctx, &changed, opts, 1);

    const char *path = ctx->argv[0];
    if (access(path, F_OK) != 0) {
        printf("File %s can not be accessed!.\n", path);
        exit(1);
    }
    std::unique_ptr<char[]> text = read_file(path);
    std::unique_ptr<cJSON, cjson_delete> root(cJSON_Parse(text.get()));
    // A parse error with a known position exits 1; otherwise root stays null and only the heading
    // is printed.
    if (!root) {
        const char *at = cJSON_GetErrorPtr();
        if (at) {
            fprintf(stderr, "Error before: %s\n", at);
            exit(1);
        }
    }
    int count = root ? cJSON_GetArraySize(root.get()) : 0;
    show_msg_head();
    // The record is about 18 KB; it is zeroed once and reused for every item.
    auto info = std::make_unique<regs_desc_info>();
    memset(info.get(), 0, sizeof *info);
    for (int i = 0; i < count; ++i) {
        int ret = get_regsDesc_info(cJSON_GetArrayItem(root.get(), i), info.get());
        if (ret != 0) {
            printf("get idx[%d] regs desc failed, ret = %d.\n", i, ret);
            exit(1);
        }
        // The 32-bit offset is added after parsing, so every address in the file is taken relative
        // to it.
        info->addr += offset;
        uint32_t mod = mts_pub_mod_id_trans(info->module);
        uint32_t value = 0;
        ret = qytool_hwread_msg_send(ctx, mod, info->addr, &value);
        if (ret != 0) {
            printf("Get idx[%d] regs item regs value failed. ret = %d\n", i, ret);
            exit(1);
        }
        show_regsDesc_info(info.get(), value);
    }
    fflush(stdout);
    exit(0);
}
