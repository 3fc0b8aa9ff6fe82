// The JSON tables of the nvme command: maintenance registers per sub-module
// (mod), counter sheets (cnt) and health rules (health), then the TC queue
// mapping check. Every register is read through qynvme_read_reg; values
// read are stored back into the tree, never into the file.
#include "qytool_nvme.h"

#include <cjson/cJSON.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Maps a command-line word to the JSON key of its table.
struct cmd_key {
    const char *word;
    const char *key;
};

// Also the order in which "mod all" prints the tables.
const cmd_key mod_commands[] = {
    {"tc", "TC"},           {"sqfc", "SQFC"},         {"entrypro", "ENTRYPRO"}, {"fabcmd", "FABCMD"},
    {"mapper", "MAPPER"},   {"datarw", "DATARW"},     {"tgtcq", "TGTCQ"},       {"cqdist", "CQDIST"},
    {"rqdist", "RQDIST"},   {"wqepro", "WQEPRO"},     {"nvmectrl", "NVMECTRL"}, {"tgtio", "TGTIO"},
    {"tgtrq", "TGTRQ"},     {"error", "ERRORPRO"},
};
// Also the order of "cnt all".
const cmd_key cnt_commands[] = {
    {"sqe", "SQE_Quantity_Statistics"},     {"cqe", "CQE_Quantity_Statistics"},
    {"pkt_rd", "Data_Read_Count_Statistics"}, {"pkt_wr", "Data_Write_Count_Statistics"},
    {"axi", "AXI_Cmd_Resp_Statistics"},     {"rdma", "RDMA_Cmd_Or_Data_Statistics"},
    {"err", "Error_Event_Statistics"},      {"itfc", "Interface_Ready_Statistics"},
    {"fsm", "FSM_Statistics"},
};
// Every row is checked by the health command, in this order.
const cmd_key health_commands[] = {
    {"tc", "TC"},         {"mapper", "MAPPER"},  {"entrypro", "ENTRY_FABCMD_SQFC"},
    {"nvmectrl", "NVMECTRL"}, {"wqepro", "WQEPRO_CQDIST_RQDIST_TGTCQ"}, {"tgtrq", "TGTRQ_TGTIO"},
    {"datarw", "DATARW"}, {"errpro", "ERRPRO"},
};

// Lets json_ptr free a whole parsed tree with cJSON_Delete.
struct cjson_delete {
    void operator()(cJSON *p) const { cJSON_Delete(p); }
};
using json_ptr = std::unique_ptr<cJSON, cjson_delete>;

const cJSON *member(const cJSON *obj, const char *key) { return cJSON_GetObjectItemCaseSensitive(obj, key); }

// A JSON number as a 32-bit register value: whole numbers wrap as the
// register would; a number no 64-bit integer can hold (or NaN) counts as 0.
uint32_t json_u32(double d)
{
    // The range check keeps the int64_t conversion defined; the cast to uint32_t then keeps the
    // low 32 bits, so -1 gives 0xFFFFFFFF and 4294967296 gives 0.
    if (!(d > -9.2e18 && d < 9.2e18))
        return 0;
    return uint32_t(int64_t(d));
}

// One register object of a table, checked key by key in the table's order.
struct reg_obj {
    cJSON *obj = nullptr;
    const char *address = nullptr;
    uint64_t addr = 0;
    // Defaults give the whole register when a table kind skips a field.
    uint32_t high = 31, low = 0;
    const char *meaning = "";
    // Defaults of one register with a 4-byte step for the cnt kind, which has no loop fields.
    int loop_len = 1, loop_step = 4;
    // operator_flag of cnt: 0 sets the cell, 1 adds, -1 subtracts; any other value leaves the cell
    // as it is.
    int op = 0;
    // Points into the tree; only the health kind sets it.
    const cJSON *expect = nullptr;
};

enum table_kind { KIND_MOD, KIND_CNT, KIND_HEALTH };

// Prints msg only when the check fails and passes the result through, so checks chain with || and
// only the first failure is printed.
bool need(bool ok, const char *msg)
{
    if (!ok)
        printf("%s\n", msg);
    return ok;
}

// Returns false at the first bad key, after its message. Address, value, high_bit and low_bit are
// checked for every kind. cnt then needs operator_flag. mod and health need meaning, loop_len and
// loop_step, and health also needs an expect array.
bool reg_obj_parse(cJSON *o, table_kind kind, reg_obj *r)
{
    r->obj = o;
    const cJSON *a = member(o, "address"), *v = member(o, "value"), *hb = member(o, "high_bit"),
                *lb = member(o, "low_bit");
    if (!need(cJSON_IsString(a) && a->valuestring, "address format err, need a string") ||
        !need(cJSON_IsNumber(v), "value format err, need a number") ||
        !need(cJSON_IsNumber(hb), "high_bit format err, need a number") ||
        !need(cJSON_IsNumber(lb), "low_bit format err, need a number"))
        return false;
    r->address = a->valuestring;
    // cnt objects are read once each, so loop fields are not required.
    if (kind == KIND_CNT) {
        const cJSON *op = member(o, "operator_flag");
        if (!need(cJSON_IsNumber(op), "operator_flag format err, need a number"))
            return false;
        r->op = op->valueint;
    } else {
        const cJSON *m = member(o, "meaning"), *ll = member(o, "loop_len"), *ls = member(o, "loop_step");
        if (!need(cJSON_IsString(m) && m->valuestring, "meaning format err, need a string") ||
            !need(cJSON_IsNumber(ll), "loop_len format err, need a number") ||
            !need(cJSON_IsNumber(ls), "loop_step format err, need a number"))
            return false;
        // The largest table of the window (the TC queue map) has 32,768 registers;
        // a longer repeat would read for hours.
        if (!need(ll->valuedouble >= 0 && ll->valuedouble <= 32768, "loop_len format err, need a number from 0 to 32768"))
            return false;
        r->meaning = m->valuestring;
        // valueint is taken only after valuedouble was checked, so a fraction such as 2.5 passes
        // the check and is truncated by cJSON to 2.
        r->loop_len = ll->valueint;
        r->loop_step = ls->valueint;
        // A step of 0 or less would repeat the same register for ever.
        if (!need(r->loop_step > 0, "loop_step format err, need a number above 0"))
            return false;
        if (kind == KIND_HEALTH) {
            r->expect = member(o, "expect");
            if (!need(cJSON_IsArray(r->expect), "expect format err, need a array"))
                return false;
        }
    }
    // Fields beyond bit 31 or upside down have no meaning in a 32-bit register.
    if (!need(lb->valuedouble >= 0 && lb->valuedouble <= hb->valuedouble && hb->valuedouble <= 31,
              "high_bit/low_bit err, need 0 <= low_bit <= high_bit <= 31"))
        return false;
    // The range check above was on the doubles; valueint truncates, so a fractional bit number
    // lands on the whole number below it.
    r->high = uint32_t(hb->valueint);
    r->low = uint32_t(lb->valueint);
    if (!qynvme_parse_hex(r->address, &r->addr))
        r->addr = 0;   // outside the window: the read reports it and gives the failure value
    return true;
}

// reg_obj_parse already proved "value" is a number; cJSON_SetNumberValue updates both valuedouble
// and valueint.
void store_value(cJSON *o, uint32_t v) { cJSON_SetNumberValue(cJSON_GetObjectItemCaseSensitive(o, "value"), double(v)); }

// The JSON text of a file, or nullptr after the message.
json_ptr read_json(const char *path, const char *alloc_msg)
{
    // The "e" mode flag is a glibc extension that opens the file close-on-exec.
    FILE *fp = fopen(path, "re");
    if (!fp) {
        printf("can not open json:%s\n", path);
        return nullptr;
    }
    // From here on every return closes the file.
    std::unique_ptr<FILE, int (*)(FILE *)> file(fp, fclose);
    long size = -1;
    if (fseek(fp, 0, SEEK_END) == 0)
        size = ftell(fp);
    if (size < 0 || fseek(fp, 0, SEEK_SET) != 0) {
        printf("Failed to get file size.\n");
        return nullptr;
    }
    // One extra byte for the terminator that cJSON_Parse needs.
    std::unique_ptr<char[]> text(new (std::nothrow) char[size_t(size) + 1]);
    if (!text) {
        printf("%s\n", alloc_msg);
        return nullptr;
    }
    // An empty file skips the read and fails later in the parse.
    if (size > 0 && fread(text.get(), 1, size_t(size), fp) != size_t(size)) {
        printf("Error: Failed to fread.\n");
        return nullptr;
    }
    text[size] = '\0';
    json_ptr root(cJSON_Parse(text.get()));
    if (!root)
        printf("Error: Failed to parse JSON.\n");
    return root;
}

// The table of a key: an array of line objects; false after the message.
const cJSON *table_of(const cJSON *root, const char *key)
{
    // Member lookup is case-sensitive, so keys must match the command tables exactly.
    const cJSON *t = member(root, key);
    if (!cJSON_IsArray(t)) {
        printf("Error: '%s' is not an array.\n", key);
        return nullptr;
    }
    return t;
}

// Calls fn(label, array member, object) for every register object of a table
// of line objects, the label being the line's last string member so far; a
// line that is not an object is reported and skipped. Stops with false as soon
// as fn returns false.
template <typename Fn>
bool for_each_reg_obj(const cJSON *table, Fn fn)
{
    // Declared outside the loops, so a line with no string member keeps the previous line's label.
    const char *label = nullptr;
    const cJSON *line;
    cJSON_ArrayForEach(line, table) {
        if (!cJSON_IsObject(line)) {
            printf("Error: line_obj item is not an object.\n");
            continue;
        }
        const cJSON *m;
        // The order of members matters: an array is labelled by the last string member before it.
        cJSON_ArrayForEach(m, line) {
            if (cJSON_IsString(m)) {
                label = m->valuestring;
                continue;
            }
            // Arrays before any string member, and members that are neither strings nor arrays,
            // are skipped.
            if (!cJSON_IsArray(m) || !label)
                continue;
            cJSON *o;
            cJSON_ArrayForEach(o, m) {
                if (!fn(label, m, o))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

// ---- mod ------------------------------------------------------------------

// Returns false when a register object was malformed (the table stopped).
bool parse_mod_json(const cJSON *root, const char *key, int mode)
{
    // A missing or non-array table prints an error and nothing else.
    const cJSON *table = table_of(root, key);
    if (!table)
        return false;
    fmt_print_sheet(key, 50);
    // Mode 0 prints address:value; any other mode adds the array's key, the line label and the
    // register's meaning.
    return for_each_reg_obj(table, [mode](const char *label, const cJSON *m, cJSON *o) {
        reg_obj r;
        if (!reg_obj_parse(o, KIND_MOD, &r))
            return false;
        // loop_len counts 4-byte registers, and loop_step is the byte distance between reads.
        // Example: loop_len 3 with step 4 reads offsets 0, 4 and 8, while step 8 reads only 0 and
        // 8.
        for (int64_t off = 0; off < int64_t(r.loop_len) * 4; off += r.loop_step) {
            uint64_t addr = r.addr + uint64_t(off);
            uint32_t v = qynvme_read_reg(addr, r.high, r.low);
            // Each read overwrites the same value member, so the tree keeps only the last register
            // of a repeat.
            store_value(o, v);
            if (mode == 0)
                printf("0x%lx:0x%08x\n", (unsigned long)addr, v);
            else
                printf("0x%lx:0x%08x[%s]%s,%s\n", (unsigned long)addr, v, m->string, label, r.meaning);
        }
        return true;
    });
}

// ---- cnt ------------------------------------------------------------------

bool parse_nvme_json(const cJSON *root, const char *key)
{
    const cJSON *table = table_of(root, key);
    if (!table)
        return false;
    fmt_print_sheet(key, 50);
    // The first object line's member names become the header row, printed once, arrays and strings
    // alike.
    bool header = false;
    const cJSON *line;
    cJSON_ArrayForEach(line, table) {
        if (!cJSON_IsObject(line))
            continue;
        const cJSON *m;
        // Later lines are assumed to have the same members in the same order, as their cells line
        // up under this header.
        if (!header) {
            cJSON_ArrayForEach(m, line) fmt_print_string(m->string, 20);
            printf("\n");
            header = true;
        }
        cJSON_ArrayForEach(m, line) {
            if (!cJSON_IsArray(m))
                continue;
            // Folds the array's registers in order with uint32_t wrap-around. Example: flags 0, 1,
            // -1 with reads 10, 5, 3 give 10 + 5 - 3 = 12.
            uint32_t cell = 0;
            cJSON *o;
            cJSON_ArrayForEach(o, m) {
                reg_obj r;
                if (!reg_obj_parse(o, KIND_CNT, &r))
                    return false;
                uint32_t v = qynvme_read_reg(r.addr, r.high, r.low);
                store_value(o, v);
                if (r.op == 0)
                    cell = v;
                else if (r.op == 1)
                    cell += v;
                else if (r.op == -1)
                    cell -= v;
            }
            // The folded cell is written into every object, so the print pass below can show the
            // first object's value as the cell.
            cJSON_ArrayForEach(o, m) store_value(o, cell);
        }
        cJSON_ArrayForEach(m, line) {
            if (cJSON_IsString(m)) {
                fmt_print_string(m->valuestring, 20);
            } else if (cJSON_IsArray(m)) {
                // An empty array prints a blank cell; non-string, non-array members print nothing
                // and shift the columns.
                const cJSON *first = cJSON_GetArrayItem(m, 0);
                if (!first) {
                    fmt_print_string("", 20);
                    continue;
                }
                if (!cJSON_IsObject(first)) {
                    printf("item format err, need a array\n");
                    return false;
                }
                const cJSON *v = member(first, "value");
                if (!cJSON_IsNumber(v)) {
                    printf("value format err, need a number\n");
                    return false;
                }
                fmt_print_value(json_u32(v->valuedouble), 20);
            }
        }
        printf("\n");
    }
    return true;
}

// Shows one line of a cnt table: the line whose string member equals line_name, then every
// register of its arrays with its raw value, not folded by operator_flag. Returns true even when
// no line matched.
bool parse_nvme_json_all(const cJSON *root, const char *key, const char *line_name)
{
    const cJSON *table = table_of(root, key);
    if (!table)
        return false;
    // A narrower 30-character bar than the sheet view.
    fmt_print_sheet(key, 30);
    bool found = false;
    const cJSON *line;
    cJSON_ArrayForEach(line, table) {
        if (!cJSON_IsObject(line))
            continue;
        const cJSON *m;
        cJSON_ArrayForEach(m, line) {
            if (cJSON_IsString(m)) {
                // At a string member that differs, the rest of the line is skipped; only members
                // before that string are still shown.
                if (strcmp(m->valuestring, line_name) != 0)
                    break;
                fmt_print_string(m->string, 20);
                fmt_print_string(m->valuestring, 20);
                printf("\n");
                found = true;
                continue;
            }
            if (!cJSON_IsArray(m))
                continue;
            printf("\n");
            fmt_print_string(m->string, 20);
            printf("\n");
            cJSON *o;
            cJSON_ArrayForEach(o, m) {
                reg_obj r;
                if (!reg_obj_parse(o, KIND_CNT, &r))
                    return false;
                // reg_obj_parse checks every object of the array before any is printed, so a
                // malformed object stops the table with nothing of that array shown.
                store_value(o, qynvme_read_reg(r.addr, r.high, r.low));
            }
            // Prints the address, meaning and value members in the object's own member order;
            // other members are skipped.
            cJSON_ArrayForEach(o, m) {
                const cJSON *a;
                cJSON_ArrayForEach(a, o) {
                    bool is_addr = strcmp(a->string, "address") == 0, is_meaning = strcmp(a->string, "meaning") == 0;
                    if (is_addr || is_meaning) {
                        if (!cJSON_IsString(a)) {
                            printf("attr_obj format err, need a string\n");
                            return false;
                        }
                        fmt_print_string(is_addr ? "address:" : "meaning:", 20);
                        if (is_meaning)
                            printf("\n");
                        fmt_print_string(a->valuestring, 20);
                        printf("\n");
                    } else if (strcmp(a->string, "value") == 0) {
                        if (!cJSON_IsNumber(a)) {
                            printf("attr_obj format err, need a number\n");
                            return false;
                        }
                        fmt_print_string("value:", 20);
                        fmt_print_value(json_u32(a->valuedouble), 20);
                        printf("\n");
                    }
                }
            }
        }
    }
    // Still returns true, so a missing line name does not fail the command.
    if (!found)
        printf("Error: '%s' node does not exist.\n", line_name);
    return true;
}

// ---- health ---------------------------------------------------------------

namespace {

// source_fmt takes actual, expect and the source address in that order.
void health_report(const char *label, const char *key, uint64_t addr, const reg_obj &r, uint32_t actual,
                   uint32_t expect, const char *source_fmt, uint64_t from, const char *expect_meaning)
{
    printf("!!health error!!@%s<%s>:0x%lx<%u:%u>\n", label, key, (unsigned long)addr, r.high, r.low);
    printf(source_fmt, actual, expect, (unsigned long)from);
    printf("node: register function: %s\n", r.meaning);
    printf("     register usage: %s\n", expect_meaning);
}

// One expect item: a source register (address and bit field) or a literal value, plus its
// operator_flag.
struct expect_obj {
    const char *address;
    uint64_t addr;
    uint32_t value, high, low;
    const char *meaning;
    int op;
};

bool expect_parse(const cJSON *e, expect_obj *x)
{
    if (!need(cJSON_IsObject(e), "expect_item format err, need a array"))
        return false;
    const cJSON *a = member(e, "address"), *v = member(e, "value"), *hb = member(e, "high_bit"),
                *lb = member(e, "low_bit"), *m = member(e, "meaning"), *op = member(e, "operator_flag");
    if (!need(cJSON_IsString(a) && a->valuestring, "expect_address format err, need a string") ||
        !need(cJSON_IsNumber(v), "expect_value format err, need a number") ||
        !need(cJSON_IsNumber(hb), "expect_high_bit format err, need a number") ||
        !need(cJSON_IsNumber(lb), "expect_low_bit format err, need a number") ||
        !need(cJSON_IsString(m) && m->valuestring, "expect_meaning format err, need a string") ||
        !need(cJSON_IsNumber(op), "operator_flag format err, need a number") ||
        !need(lb->valuedouble >= 0 && lb->valuedouble <= hb->valuedouble && hb->valuedouble <= 31,
              "high_bit/low_bit err, need 0 <= low_bit <= high_bit <= 31"))
        return false;
    x->address = a->valuestring;
    if (!qynvme_parse_hex(x->address, &x->addr))
        x->addr = 0;
    // Only meaningful when the address is one character or shorter, where the literal value is
    // used instead of a register.
    x->value = json_u32(v->valuedouble);
    x->high = uint32_t(hb->valueint);
    x->low = uint32_t(lb->valueint);
    x->meaning = m->valuestring;
    x->op = op->valueint;
    return true;
}

// Parses the register object and every expect item before any read, then checks each repeated
// register in turn. A single expect item compares the register with another register at the same
// offset, or with a literal value. Several items are folded into one sum.
bool health_check_reg(const char *label, const char *key, cJSON *o)
{
    reg_obj r;
    if (!reg_obj_parse(o, KIND_HEALTH, &r))
        return false;
    std::vector<expect_obj> ex;
    const cJSON *e;
    cJSON_ArrayForEach(e, r.expect) {
        expect_obj x;
        if (!expect_parse(e, &x))
            return false;
        ex.push_back(x);
    }
    for (int64_t off = 0; off < int64_t(r.loop_len) * 4; off += r.loop_step) {
        uint64_t addr = r.addr + uint64_t(off);
        uint32_t actual = qynvme_read_reg(addr, r.high, r.low);
        store_value(o, actual);
        // One item with an address longer than one character names a source register; an
        // operator_flag other than 0 then checks nothing.
        if (ex.size() == 1) {
            const expect_obj &x = ex[0];
            if (strlen(x.address) > 1) {
                uint32_t want = qynvme_read_reg(x.addr + uint64_t(off), x.high, x.low);
                if (x.op == 0 && want != actual)
                    health_report(label, key, addr, r, actual, want,
                                  "--- actual:0x%08x --- expect:0x%08x [from %lx] ---\n", x.addr, x.meaning);
            } else if ((x.op == 0 && actual != x.value) || (x.op == 10 && actual == x.value)) {
                // With a literal, operator_flag 0 requires equality and 10 requires a different
                // value; other flags check nothing.
                health_report(label, key, addr, r, actual, x.value,
                              "--- actual:0x%08x --- expect:0x%08x [from hardware knowledge] ---\n", 0, x.meaning);
            }
            continue;
        }
        // An empty expect array leaves the sum at 0, so the register must read 0; the report then
        // carries an empty meaning.
        uint64_t sum = 0;
        for (const expect_obj &x : ex) {
            uint64_t v = qynvme_read_reg(x.addr + uint64_t(off), x.high, x.low);
            if (x.op == 0) {
                // 0 restarts the sum. Example: flags 0, 1, 1 reading 2, 3 and 4 give 9.
                sum = v;
            } else if (x.op == 1) {
                sum += v;
                // A sum that passes 32 bits on an add is reported and wrapped.
                if (sum > 0xFFFFFFFFull) {
                    printf("Error: Sum underflow occurred [Address 0x%lx;Sum 0x%lx].\n", (unsigned long)x.addr,
                           (unsigned long)sum);
                    sum &= 0xFFFFFFFFull;
                }
            } else if (x.op == -1) {
                sum -= v;
            }
        }
        // A subtraction below zero wraps in 64 bits; this cast keeps the low 32 bits.
        uint32_t want = uint32_t(sum);
        if (actual != want)
            health_report(label, key, addr, r, actual, want, "--- actual:0x%08x --- expect:0x%08x [from sum] ---\n",
                          0, ex.empty() ? "" : ex.back().meaning);
    }
    return true;
}

} // namespace

bool parse_health_json(const cJSON *root, const char *key)
{
    const cJSON *table = table_of(root, key);
    if (!table)
        return false;
    fmt_print_sheet(key, 30);
    return for_each_reg_obj(table, [](const char *label, const cJSON *m, cJSON *o) {
        // The line label and the array's key name where an error was found in the report.
        return health_check_reg(label, m->string, o);
    });
}

namespace {

// ---- shared word checks ---------------------------------------------------

void print_rows(const char *const (*rows)[2], size_t n, int dashes)
{
    // The shared header of the mod, cnt and health help tables, at a fixed 50-character command
    // column.
    printf("%-50s| %s\n", "Command", "Info");
    printf("%-50s|-%s\n", std::string(50, '-').c_str(), std::string(size_t(dashes), '-').c_str());
    for (size_t i = 0; i < n; ++i)
        printf("%-50s| %s\n", rows[i][0], rows[i][1]);
}

// Rows are built per sub-module word, two each: plain and with meanings.
void qynvme_mod_help()
{
    std::vector<std::pair<std::string, std::string>> rows = {
        {"qytool nvme <device> mod help", "print the nvme_mod function index and descriptions (give qynvme_mod.json)"},
        {"qytool nvme <device> mod all <json_path>", "all statistics"},
    };
    for (const char *w : {"tc", "sqfc", "entrypro", "fabcmd", "mapper", "datarw", "tgtcq", "cqdist", "rqdist",
                          "wqepro", "nvmectrl", "barpro", "tgtio", "tgtrq", "error"}) {
        rows.push_back({std::string("qytool nvme <device> mod ") + w + " <json_path>",
                        std::string("the ") + w + " sub-module's maintenance registers"});
        rows.push_back({std::string("qytool nvme <device> mod ") + w + " <json_path> all",
                        std::string("the ") + w + " sub-module's maintenance registers with their meanings"});
    }
    printf("Link-state maintenance counters and exception counters\n");
    printf("usage: mod [param]\n");
    printf("[param] supports the following:\n");
    // No rows are passed here, so only the header prints; the built rows follow it.
    print_rows(nullptr, 0, 29);
    for (const auto &r : rows)
        printf("%-50s| %s\n", r.first.c_str(), r.second.c_str());
}

void qynvme_cnt_help()
{
    static const char *const rows[][2] = {
        {"qytool nvme <device> cnt help", "function index (give qynvme_cnt.json)"},
        {"qytool nvme <device> cnt all <json_path>", "all statistics"},
        {"qytool nvme <device> cnt sqe <json_path>", "link SQE counts"},
        {"qytool nvme <device> cnt cqe <json_path>", "link CQE counts"},
        {"qytool nvme <device> cnt pkt_rd <json_path>", "link data read counts"},
        {"qytool nvme <device> cnt pkt_wr <json_path>", "link data write counts"},
        {"qytool nvme <device> cnt axi <json_path>", "AXI interface command counts"},
        {"qytool nvme <device> cnt rdma <json_path>", "RDMA interface command or data counts"},
        {"qytool nvme <device> cnt err <json_path>", "exception counts"},
        {"qytool nvme <device> cnt itfc <json_path>", "flow control and back-pressure statistics"},
        {"qytool nvme <device> cnt fsm <json_path>", "key state machine statistics"},
        {"qytool nvme <device> cnt <cmd> <json_path> <modulename>", "the detail of one line of one sheet"},
    };
    printf("Link-state maintenance counters and exception counters\n");
    printf("usage: cnt [parameter]\n");
    printf("[parameter] supports the following:\n");
    print_rows(rows, sizeof rows / sizeof rows[0], 29);
}

void qynvme_health_help()
{
    static const char *const rows[][2] = {
        {"qytool nvme <device> health help", "print the health function index and descriptions"},
        {"qytool nvme <device> health <json_path>", "run the health check (give qynvme_health.json)"},
    };
    printf("Health operations\n");
    printf("usage: qytool nvme <device> health [param]\n");
    print_rows(rows, sizeof rows / sizeof rows[0], 28);
}

// Linear search by exact word; nullptr when no row matches.
const cmd_key *find_word(const cmd_key *t, size_t n, const char *word)
{
    for (size_t i = 0; i < n; ++i)
        if (strcmp(t[i].word, word) == 0)
            return &t[i];
    return nullptr;
}

} // namespace

// Keys in table order for which 0 (mod), 1 (cnt) or 2 (health); any other value gives the mod
// keys. The vectors are filled on the first call and live for the process, so the pointer stays
// valid.
const char *const *qynvme_table_keys(int which, size_t *n)
{
    static std::vector<const char *> keys[3];
    if (keys[0].empty()) {
        for (const auto &r : mod_commands)
            keys[0].push_back(r.key);
        for (const auto &r : cnt_commands)
            keys[1].push_back(r.key);
        for (const auto &r : health_commands)
            keys[2].push_back(r.key);
    }
    which = which < 0 || which > 2 ? 0 : which;
    *n = keys[which].size();
    return keys[which].data();
}

// Walks 256 vdids by 128 queues, one 4-byte SQ map register and one CQ map register per pair. An
// enabled SQ entry must have a unique order number below 1024, and its CQ entry must be enabled
// with the same order number. A bad or repeated order stops the walk; CQ mismatches are only
// reported. The result is 0 in every case.
int judge_TC_health_logic(void)
{
    printf("==============================TC Independent Logic==============================\n");
    // One flag per possible order number, 0 to 1023.
    std::vector<bool> seen(1024, false);
    for (int d = 0; d < 256; ++d) {
        for (int q = 1; q <= 128; ++q) {
            // Example: vdid 1, qid 1 gives index 128, so the SQ register is at 0x6215001000 +
            // 0x200.
            uint64_t i = uint64_t(d) * 128 + uint64_t(q) - 1;
            uint64_t sq_addr = 0x6215001000ull + 4 * i, cq_addr = 0x6215024000ull + 4 * i;
            uint32_t sq = qynvme_read_reg(sq_addr, 31, 0);
            // Bit 15 is the enable bit; a disabled SQ entry is skipped without reading its CQ.
            if ((sq & 0x8000u) == 0)
                continue;
            auto sq_line = [&] {
                printf("vdid:%d|nvme_qid:%d|nvmeini_tc_vdid_sqid_2_sq_ordernum:[0x%lx][31:0]: val = 0x%08x.\n", d, q,
                       (unsigned long)sq_addr, sq);
            };
            // Any of bits 10..14 set would mean an order number of 1024 or more.
            if ((sq & 0x7C00u) != 0) {
                sq_line();
                printf("hw_qid config error! sq_order_num >= 1024\n");
                return 0;
            }
            // With bits 10..14 clear this is at most 1023, so it indexes seen safely.
            uint32_t order = sq & 0x7FFFu;
            if (seen[order]) {
                sq_line();
                printf("hw_qid config repeated! logic_sqid is used\n");
                return 0;
            }
            seen[order] = true;
            uint32_t cq = qynvme_read_reg(cq_addr, 31, 0);
            auto cq_line = [&] {
                printf("vdid:%d|nvme_qid:%d|nvmeini_tc_vdid_cqid_2_cq_ordernum:[0x%lx][31:0]: val = 0x%08x.\n", d, q,
                       (unsigned long)cq_addr, cq);
            };
            if ((cq & 0x8000u) == 0) {
                sq_line();
                cq_line();
                printf("sq is en but cq is disen!\n");
            }
            // The CQ check runs even when the CQ is disabled, so one pair can print both messages.
            if ((sq & 0x7FFFu) != (cq & 0x7FFFu)) {
                sq_line();
                cq_line();
                printf("logic_sqid != logic_cqid\n");
            }
        }
    }
    return 0;
}

namespace {

// The word checks of mod and cnt: help, the file, then "all" (every table of
// the command) or one table with an optional fourth word.
template <class All, class One>
int run_sheet_words(qytool_cmd_ctx *ctx, void (*help)(), const char *alloc_msg, const cmd_key *table, size_t rows,
                    All all, One one)
{
    // argv[0] is the command; w[1] is the table word or "all", w[2] the JSON path, and w[3] an
    // optional fourth word.
    int n = ctx->argc;
    char **w = ctx->argv;
    if (n >= 5) {
        printf("Error: Too many parameters.\n");
        return 1;
    }
    if (n == 1 || strcmp(w[1], "help") == 0) {
        help();
        return 0;
    }
    if (n < 3) {
        printf("Error: '%s' Unknown command.\n", w[1]);
        return 1;
    }
    // The file is read and parsed before the word is looked up, so a bad file fails even an
    // unknown word.
    json_ptr root = read_json(w[2], alloc_msg);
    if (!root)
        return 1;
    // Every table is run even after a failure; the result is 1 if any failed. A fourth word is
    // ignored here.
    if (strcmp(w[1], "all") == 0) {
        bool ok = true;
        for (size_t i = 0; i < rows; ++i) {
            ok &= all(root.get(), table[i].key);
            printf("\n");
        }
        return ok ? 0 : 1;
    }
    const cmd_key *row = find_word(table, rows, w[1]);
    if (!row) {
        printf("Error: '%s' Unknown command.\n", w[1]);
        return 1;
    }
    // The handler's own code is returned: 0 for success, 1 for failure.
    return one(root.get(), row->key, n == 4 ? w[3] : nullptr);
}

} // namespace

int qynvme_process_mod(qytool_cmd_ctx *ctx)
{
    return run_sheet_words(
        ctx, qynvme_mod_help, "Error: Failed to malloc.", mod_commands, std::size(mod_commands),
        [](const cJSON *root, const char *key) { return parse_mod_json(root, key, 0); },
        [](const cJSON *root, const char *key, const char *fourth) {
            // The only fourth word accepted is "all", which selects the view with meanings.
            if (fourth && strcmp(fourth, "all") != 0) {
                printf("Error: '%s' Unknown command.\n", fourth);
                return 1;
            }
            return parse_mod_json(root, key, fourth ? 1 : 0) ? 0 : 1;
        });
}

int qynvme_process_cnt(qytool_cmd_ctx *ctx)
{
    return run_sheet_words(
        ctx, qynvme_cnt_help, "Memory allocation failed.", cnt_commands, std::size(cnt_commands),
        [](const cJSON *root, const char *key) { return parse_nvme_json(root, key); },
        [](const cJSON *root, const char *key, const char *line) {
            // A fourth word names the line to show in detail; without it the sheet is shown.
            return (line ? parse_nvme_json_all(root, key, line) : parse_nvme_json(root, key)) ? 0 : 1;
        });
}

int qynvme_process_health(qytool_cmd_ctx *ctx)
{
    int n = ctx->argc;
    char **w = ctx->argv;
    // Only "health" and one path: w[1] is the JSON file.
    if (n >= 3) {
        printf("Error: Too many parameters.\n");
        return 1;
    }
    if (n == 1 || strcmp(w[1], "help") == 0) {
        qynvme_health_help();
        return 0;
    }
    // The file is parsed once and every health table is checked against that one tree.
    json_ptr root = read_json(w[1], "Error: Failed to malloc.");
    if (!root)
        return 1;
    bool ok = true;
    for (const auto &row : health_commands) {
        ok &= parse_health_json(root.get(), row.key);
        printf("\n");
    }
    // Runs after the tables whatever their result; its output does not change the exit code.
    judge_TC_health_logic();
    return ok ? 0 : 1;
}
