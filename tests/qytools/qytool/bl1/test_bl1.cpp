// The BL1 update end to end over the BAR channel's event 10: qytool against
// the simulated card, whose firmware keeps BL1 in its flash model.
#include "fw_fixtures.h"
#include "qy_platform.h"
#include "qy_cmd_test.h"
#include "qytool_bl1.h"
#include "sim_bar.h"
#include "sim_card.h"
#include "sim_flash.h"
#include "sim_fwupd.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *kBdf = "0000:81:00.0";
int setpci_ok(const std::vector<std::string> &, std::string *) { return 0; }

// A card whose channel window lies at BAR 0 + 0xFF000 and whose flash holds `old`.
void card(const std::vector<uint8_t> &old)
{
    sim_program_set("setpci", setpci_ok);
    sim_bar_card_script s;
    s.chip_byte = 2;
    ASSERT_EQ(sim_bar_card_create(s), 0);
    sim_flash_preload(SIM_BL1_MTD, SIM_BL1_OFFSET, old.data(), old.size());
    mkdir((sim_script().sys_root + "/tmp").c_str(), 0700);
}

class Bl1 : public QyCmdTest {
protected:
    std::vector<uint8_t> old_image = fx_fip(3000, 0x00010101, 1);
    std::vector<uint8_t> new_image = fx_fip(4500, 0x00040302, 2);
    qy_run_result update(const std::vector<uint8_t> &image, const std::function<void()> &more = {})
    {
        qy_write_file(dir / "bl1.bin", std::string(image.begin(), image.end()));
        auto old = old_image;
        // What the flash holds at BL1 when the process ends.
        std::vector<fx_range> want = {{SIM_BL1_MTD, SIM_BL1_OFFSET, image}};
        return run({"bl1", kBdf, "bl1.bin"}, [old, more, want] {
            card(old);
            if (more)
                more();
            fx_record_flash_at_exit(want);
        });
    }
    size_t chunks_sent(const qy_run_result &r) { return count_module10(r, 18); }
    static size_t count_module10(const qy_run_result &r, uint32_t sub)
    {
        size_t n = 0;
        for (const auto &q : r.requests)
            n += q.module == 10 && q.payload.size() >= 4 && q.payload[0] == sub;
        return n;
    }
    std::string tmp(const std::string &what) { return dir / ("root/tmp/" + std::string(kBdf) + "_" + what); }
};

TEST_F(Bl1, AFullUpdateWithReadBackAndCompare)
{
    auto r = update(new_image);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "[====The BL1 update has successfully completed!====]\n")) << r.out;
    EXPECT_EQ(chunks_sent(r), 3u);   // 4596 bytes: 2000, 2000, 596
    EXPECT_TRUE(has(qy_read_file(dir / "flash.txt"), "ok")) << qy_read_file(dir / "flash.txt");
    // Handshake: sub-command 16, address 0x10000, the size and the FIP region's byte sum.
    uint32_t sum = 0;
    for (uint8_t b : new_image)
        sum += b;
    std::vector<uint8_t> hs = qy_hex("10000000 00000000 00000100");
    fx_put32(hs, 12, uint32_t(new_image.size()));
    fx_put32(hs, 16, sum);
    ASSERT_FALSE(r.requests.empty());
    bool found = false;
    for (const auto &q : r.requests)
        found |= q.module == 10 && q.payload == hs;
    EXPECT_TRUE(found);
    // Chunk heads: flags 1, 2, 4; indexes; lengths.
    std::vector<std::vector<uint8_t>> heads;
    for (const auto &q : r.requests)
        if (q.module == 10 && q.payload[0] == 18)
            heads.emplace_back(q.payload.begin(), q.payload.begin() + 12);
    ASSERT_EQ(heads.size(), 3u);
    EXPECT_EQ(heads[0], qy_hex("12000000 01 000000 0000 d007"));
    EXPECT_EQ(heads[1], qy_hex("12000000 02 000000 0100 d007"));
    EXPECT_EQ(heads[2], qy_hex("12000000 04 000000 0200 5402"));
    struct stat st;
    EXPECT_NE(lstat(tmp("bl1.bin").c_str(), &st), 0);   // the read-back copy is removed
    ASSERT_EQ(lstat(tmp("bl1.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(has(qy_read_file(tmp("bl1.log")), "There are new changes; an update to BL1 is required"));
}

TEST_F(Bl1, TheSameImageIsNotWrittenButEqualSumsAreNotTheSame)
{
    old_image = new_image;
    auto same = update(new_image);
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_TRUE(has(same.out, "[====They're the same;there's no need to updateBL1!]\n"
                              "[====The BL1 update has successfully completed!====]\n"))
        << same.out;
    EXPECT_EQ(chunks_sent(same), 0u);

    // Two payload bytes swapped: the same byte sums, another image.
    std::vector<uint8_t> swapped = new_image;
    std::swap(swapped[100], swapped[101]);
    ASSERT_NE(swapped[100], swapped[101]);
    auto other = update(swapped);
    EXPECT_EQ(other.status, 0) << other.out;
    EXPECT_FALSE(has(other.out, "They're the same")) << other.out;
    EXPECT_EQ(chunks_sent(other), 3u);
    EXPECT_TRUE(has(qy_read_file(dir / "flash.txt"), "ok")) << qy_read_file(dir / "flash.txt");
}

TEST_F(Bl1, FailuresEndWithTheErrorVerdictAndStatus1)
{
    const char *verdict = "[====The BL1 update encountered an error.Please retry it one more time!====]\n";
    struct {
        const char *what;
        std::function<void()> more;
        size_t chunks;
    } cases[] = {
        {"OCM sums differ four times", [] { sim_fwupd().bl1_ocm_mismatch = 4; }, 12},
        {"flash write fails", [] { sim_fwupd().bl1_write_status = 3; }, 3},
        {"card refuses", [] { sim_fwupd().bl1_verdict = 2; }, 0},
        {"card never answers", [] { sim_fwupd().bl1_silent = true; }, 0},
        {"read-back chunk claims more than arrived", [] { sim_fwupd().bl1_chunk_len_delta = 8; }, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto r = update(new_image, c.more);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(has(r.out, verdict)) << r.out;
        EXPECT_EQ(chunks_sent(r), c.chunks);
    }
    // Three mismatches and then a match: three resends, success.
    auto r = update(new_image, [] { sim_fwupd().bl1_ocm_mismatch = 3; });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(chunks_sent(r), 12u);
}

// The card takes the read-back request and never sends its copy: the wait
// ends after a minute of silence with a message and the error verdict.
TEST_F(Bl1, ACopyThatNeverComesEndsTheWait)
{
    auto r = update(new_image, [] { sim_fwupd().bl1_no_copy = true; });
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r.out, "no answer from the card for 60 s, the BL1 update is stopped\n")) << r.out;
    EXPECT_TRUE(has(r.out, "[====The BL1 update encountered an error.Please retry it one more time!====]\n"))
        << r.out;
    EXPECT_EQ(chunks_sent(r), 0u);
}

// A card that keeps talking is not stopped: its read-back takes 33 chunks
// 2.5 s apart, longer than the 60 s the wait allows a silent card, and every
// message starts the wait again.
TEST_F(Bl1, ALiveCardsSlowCopyIsWaitedFor)
{
    auto r = update(new_image, [] {
        sim_fwupd().bl1_copy_gap_us = 2500000;
        // The virtual time at the end, in seconds.
        atexit([] {
            if (FILE *f = fopen("clock.txt", "w")) {
                fprintf(f, "%llu", static_cast<unsigned long long>(qyp_now_ns() / 1000000000u));
                fclose(f);
            }
        });
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(has(r.out, "no answer from the card")) << r.out;
    EXPECT_TRUE(has(r.out, "[====The BL1 update has successfully completed!====]\n")) << r.out;
    EXPECT_EQ(chunks_sent(r), 3u);
    EXPECT_GE(std::stoull("0" + qy_read_file(dir / "clock.txt")), 82u);   // 33 gaps of 2.5 s
}

TEST_F(Bl1, ImageChecksBeforeTheCardIsAsked)
{
    std::vector<uint8_t> big(0x10001, 0);
    std::vector<uint8_t> bad_sum = new_image;
    fx_put32(bad_sum, 56, 1);
    std::vector<uint8_t> too_long = fx_fip(100);
    fx_put32(too_long, 40, 5000);   // a region past the file's end
    for (const auto &image : {big, bad_sum, too_long}) {
        auto r = update(image);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(count_module10(r, 16), 0u);
    }
}

TEST_F(Bl1, TmpFilesThatAreLinksAreNotFollowed)
{
    qy_write_file(dir / "victim", "keep");
    mkdir((dir / "root").c_str(), 0700);
    mkdir((dir / "root/tmp").c_str(), 0700);
    ASSERT_EQ(symlink((dir / "victim").c_str(), tmp("bl1.log").c_str()), 0);
    ASSERT_EQ(symlink((dir / "victim").c_str(), tmp("bl1.bin").c_str()), 0);
    auto r = update(new_image);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(qy_read_file(dir / "victim"), "keep");
    EXPECT_TRUE(has(r.out, "fopen err! try to open bl1_log_fp err !")) << r.out;
}

TEST_F(Bl1, VersionAndBadArguments)
{
    auto v = run({"bl1", kBdf, "version"}, [this] { card(old_image); });
    EXPECT_EQ(v.status, 0) << v.out;
    EXPECT_TRUE(has(v.out, "==================================\nBL1 version :  1. 1.   1\n"
                           "==================================\n"))
        << v.out;
    EXPECT_FALSE(has(v.out, "[===="));
    auto silent = run({"bl1", kBdf, "-v"}, [this] {
        card(old_image);
        sim_fwupd().bl1_silent = true;
    });
    EXPECT_EQ(silent.status, 1);
    EXPECT_FALSE(has(silent.out, "BL1 version"));
    auto nic = run({"bl1", "eth0", "bl1.bin"});
    EXPECT_EQ(nic.status, 1);
    EXPECT_TRUE(has(nic.err, "qytool: bad command line argument(s)\nfor example: qytool bl1 bdf bl1_with_fip.bin\n"))
        << nic.err;
    auto two = run({"bl1", kBdf, "a", "b"}, [this] { card(old_image); });
    EXPECT_EQ(two.status, 1);
}

TEST(Bl1Flags, ChunkFlagRule)
{
    EXPECT_EQ(bl1_chunk_flag(0, 65536), 1);
    EXPECT_EQ(bl1_chunk_flag(1, 2000), 2);   // 4000 bytes: 1 then 2
    EXPECT_EQ(bl1_chunk_flag(32, 1536), 4);
    EXPECT_EQ(bl1_chunk_flag(1, 1999), 4);
}

} // namespace
