// The small parsers every command shares, and the command-word lookup.
#include "qytool.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

// EXPECT_EXIT matches standard error as a regular expression, so the parentheses are escaped here,
// unlike the plain text in the command-line tests.
const char kBadArgs[] = "qytool: bad command line argument\\(s\\)\nFor more information run qytool -h\n";

// find_option returns the table row of a command word, and every alias of a row gives the same
// number. Matching is exact and case-sensitive. Prefixes, extra dashes, the joined
// "regsmem|devmem" display text, "" and null all give -1.
TEST(FindOption, AliasesMatchWholeWordsOnly)
{
    const struct {
        const char *word;
        int row;
    } cases[] = {
        {"-h", 1},      {"--help", 1}, {"-v", 2},        {"bl1", 3},         {"-f", 4},
        {"-fw", 4},     {"fwupdate", 4}, {"fget", 6},    {"log", 6},         {"regsmem", 10},
        {"devmem", 10}, {"bar_test", 27}, {"-fwupdate", -1}, {"fwupd", -1},  {"", -1},
        {"regsmem|devmem", -1}, {"DIAG", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(find_option(c.word), c.row) << c.word;
    EXPECT_EQ(find_option(nullptr), -1);
}

// Row 0 is a placeholder with an empty name and no handler, and a null name at row 28 ends the
// table. Rows 1 to 27 all have handlers. The listed rows carry 1 in the low byte of no_device.
TEST(CommandTable, RowsAndEnd)
{
    EXPECT_STREQ(args[0].names, "");
    EXPECT_EQ(args[0].handler, nullptr);
    EXPECT_EQ(args[28].names, nullptr);
    EXPECT_EQ(args[14].help, nullptr);   // reset
    for (int row : {1, 2, 5, 19, 20})
        EXPECT_EQ(args[row].no_device & 0xff, 1u) << row;
    for (int row = 1; row < 28; ++row)
        EXPECT_NE(args[row].handler, nullptr) << row;
}

// Base 0 takes the base from the prefix: "0x" is hex and a leading 0 is octal, so "010" gives 8
// and "-0x10" gives -16. The two range bounds are inclusive limits.
TEST(NumberParsers, InRangeValuesConvertByPrefix)
{
    EXPECT_EQ(get_int_range("-0x10", 0, -100, 100), -16);
    EXPECT_EQ(get_int_range("010", 0, 0, 100), 8);
    EXPECT_EQ(get_u32("0xFFFFFFFF", 0), 0xFFFFFFFFu);
    EXPECT_EQ(get_int("-2147483648", 10), INT32_MIN);
    EXPECT_EQ(get_uint_range("12", 16, 0x12), 0x12u);
}

// Null, empty, trailing junk, a value past the range, 2^32 for u32, 2^31 for int and an
// overflowing number each end the process with status 1 and the bad-arguments text.
TEST(NumberParsersDeathTest, BadNumbersEndThroughTheBadArgumentsExit)
{
    EXPECT_EXIT(get_int_range(nullptr, 0, 0, 1), testing::ExitedWithCode(1), kBadArgs);
    EXPECT_EXIT(get_int_range("12x", 0, 0, 100), testing::ExitedWithCode(1), kBadArgs);
    EXPECT_EXIT(get_int_range("", 0, 0, 100), testing::ExitedWithCode(1), kBadArgs);
    EXPECT_EXIT(get_int_range("101", 0, 0, 100), testing::ExitedWithCode(1), kBadArgs);
    EXPECT_EXIT(get_u32("0x100000000", 0), testing::ExitedWithCode(1), kBadArgs);
    EXPECT_EXIT(get_int("2147483648", 10), testing::ExitedWithCode(1), kBadArgs);
    EXPECT_EXIT(get_uint_range("99999999999999999999999", 10, ~0ul), testing::ExitedWithCode(1), kBadArgs);
}

struct generic_fixture {
    // on_off starts at 7 rather than 1, so that a stored 0 shows "off" was really parsed.
    uint32_t on_off = 7;
    int32_t s32 = 0;
    uint8_t u8 = 0;
    uint16_t u16 = 0, be16 = 0;
    uint32_t u32 = 0, flags = 0, flags_seen = 0, seen_u32 = 0;
    uint64_t u64 = 0;
    uint8_t ip[4] = {};
    char *text = nullptr;
};

TEST(GenericCmdline, EveryTypeStoresItsValue)
{
    generic_fixture f;
    // Each row holds the option word, a type code from 1 to 10, the destination, an unused
    // pointer, a flag mask and an optional seen word. The u32 and flag rows record in their seen
    // word that the option appeared.
    const generic_cmdline_option opts[] = {
        {"--on", 1, &f.on_off, nullptr, 0, nullptr},
        {"--s32", 2, &f.s32, nullptr, 0, nullptr},
        {"--u8", 3, &f.u8, nullptr, 0, nullptr},
        {"--u16", 4, &f.u16, nullptr, 0, nullptr},
        {"--u32", 5, &f.u32, nullptr, 0, &f.seen_u32},
        {"--u64", 6, &f.u64, nullptr, 0, nullptr},
        {"--be16", 7, &f.be16, nullptr, 0, nullptr},
        {"--ip", 8, f.ip, nullptr, 0, nullptr},
        {"--text", 9, &f.text, nullptr, 0, nullptr},
        {"--flag", 10, &f.flags, nullptr, 0x4, &f.flags_seen},
    };
    // "skipped" names no option and is passed over without error. "off" is taken as the value of
    // "--on".
    const char *words[] = {"--on", "off", "skipped", "--s32", "-5", "--u8", "255", "--u16", "0xffff", "--u32",
                           "4294967295", "--u64", "0xffffffffffffffff", "--be16", "0x1234", "--ip", "10.1.2.3",
                           "--text", "hello", "--flag", "on", nullptr};
    qytool_cmd_ctx ctx{};
    ctx.argv = const_cast<char **>(words);
    // argc leaves out the terminating null.
    ctx.argc = int(sizeof words / sizeof words[0] - 1);
    int changed = 0;
    parse_generic_cmdline(&ctx, &changed, opts, int(sizeof opts / sizeof opts[0]));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(f.on_off, 0u);
    EXPECT_EQ(f.s32, -5);
    EXPECT_EQ(f.u8, 255);
    EXPECT_EQ(f.u16, 0xffff);
    EXPECT_EQ(f.u32, 0xffffffffu);
    EXPECT_EQ(f.seen_u32, 1u);
    EXPECT_EQ(f.u64, ~0ull);
    // The be16 type stores its value byte-swapped, so 0x1234 becomes 0x3412, as cpu_to_be16 gives
    // below.
    EXPECT_EQ(f.be16, 0x3412);
    const uint8_t want_ip[4] = {10, 1, 2, 3};
    EXPECT_EQ(memcmp(f.ip, want_ip, 4), 0);
    ASSERT_NE(f.text, nullptr);
    EXPECT_STREQ(f.text, "hello");
    free(f.text);
    // "on" for a flag option sets its mask 0x4 both in the flags word and in the seen word.
    EXPECT_EQ(f.flags, 0x4u);
    EXPECT_EQ(f.flags_seen, 0x4u);
}

TEST(GenericCmdlineDeathTest, BadValuesEndThroughTheBadArgumentsExit)
{
    const struct {
        // Each row is one bad input: "yes" for on/off, 256 for u8, 65536 for u16, 70000 for be16,
        // a three-part IP, trailing junk, a bare "-", unknown type 11, a flag with no seen word,
        // and an option with no value.
        uint32_t type;
        const char *value;   // null: the option is the last word
    } cases[] = {{1, "yes"}, {3, "256"}, {4, "65536"}, {7, "70000"}, {8, "1.2.3"}, {2, "5x"},
                 {5, "-"},   {11, "1"}, {10, "on"} /* no seen word */, {5, nullptr}};
    for (const auto &c : cases) {
        uint64_t store = 0;
        // A 64-bit store is wide enough for whatever any type writes, so only the exit is tested.
        generic_cmdline_option opt{"--x", c.type, &store, nullptr, 1, nullptr};
        const char *words[] = {"--x", c.value, nullptr};
        qytool_cmd_ctx ctx{};
        ctx.argv = const_cast<char **>(words);
        ctx.argc = c.value ? 2 : 1;
        int changed = 0;
        EXPECT_EXIT(parse_generic_cmdline(&ctx, &changed, &opt, 1), testing::ExitedWithCode(1), kBadArgs)
            << c.type;
    }
}

TEST(HexBitmap, DigitsFillWordsFromTheLastDigit)
{
    // Bitmap words are filled eight hex digits at a time from the last digit. In "0x123456789",
    // the low eight digits 23456789 go to bm[0] and the leading 1 goes to bm[1]. A 40-bit width
    // allows two words.
    uint32_t bm[3];
    ASSERT_EQ(parse_hex_u32_bitmap("0x123456789", 40, bm), 0);
    EXPECT_EQ(bm[0], 0x23456789u);
    EXPECT_EQ(bm[1], 0x1u);
    ASSERT_EQ(parse_hex_u32_bitmap("0X", 8, bm), -1);   // "0X" alone is two characters: X is no digit
    // At a width of 32 bits only eight digits fit, so nine digits give -1.
    EXPECT_EQ(parse_hex_u32_bitmap("123456789", 32, bm), -1);   // more digits than the words hold
    EXPECT_EQ(parse_hex_u32_bitmap("12g", 32, bm), -1);
    // After "ff" at a width of 64 bits, bm[1] reads 0 although it held 1 before, so every word in
    // the width is cleared first.
    ASSERT_EQ(parse_hex_u32_bitmap("ff", 64, bm), 0);
    EXPECT_EQ(bm[0], 0xffu);
    EXPECT_EQ(bm[1], 0u);
}

TEST(SmallHelpers, ByteSwapAndKernelVersion)
{
    EXPECT_EQ(cpu_to_be16(0x1234), 0x3412);
    int v = linux_version_code();
    // Any running kernel encodes as more than 0x20000, which is version 2.0.0 in the kernel's
    // major<<16 layout.
    EXPECT_GT(v, 0x20000);
}

} // namespace
