// The firmware-update log file: its name, its header, its line format.
#include "qy_harness.h"
#include "qytool_fw_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <unistd.h>

namespace {

// Each test runs inside a temp dir, because the log file is created in the working directory.
// TearDown closes the log before restoring the old directory.
class FwLog : public testing::Test {
protected:
    qy_temp_dir dir;
    char old_cwd[4096] = {};
    char dev[8] = "eth0";
    qytool_cmd_ctx ctx{};
    void SetUp() override
    {
        ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        // The device name becomes the prefix of the file name, giving eth0_fw_upd.log.
        ctx.dev = dev;
    }
    void TearDown() override
    {
        fw_log_close();
        EXPECT_EQ(chdir(old_cwd), 0);
    }
};

// Matches [YYYY-MM-DD hh:mm:ss.mmm] with a year of 20xx.
const std::regex kStamp("\\[20[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}\\]");

// The second init appends instead of truncating, so the file holds two header pairs. Each line is
// a bracketed stamp, the level tag run together with the function name, the line number and the
// message.
TEST_F(FwLog, EachRunAppendsItsHeaderToTheDevicesFile)
{
    fw_log_init(&ctx);
    upd_cnt.tx_cnt = 3;
    show_upd_cnt();
    fw_log_close();
    fw_log_init(&ctx);
    FW_LOG_ERR("crc failed %d times try to exit\n", 3);
    fw_log_close();

    std::string text = qy_read_file(dir / "eth0_fw_upd.log");
    const std::string s = "\\[[^\\]]*\\]";
    const std::string head = s + "upd_infofw_log_init [0-9]+ Compilation Date: [^\n]+ Time [0-9:]+\n" + s +
                             "upd_infofw_log_init [0-9]+ Compilation Host: [^\n]+@[^\n]+\n";
    std::regex want(head + s + "upd_infoshow_upd_cnt [0-9]+ tx_cnt:3 tx_err:0\n" + head + s +
                    "upd_err TestBody [0-9]+ crc failed 3 times try to exit\n");
    EXPECT_TRUE(std::regex_match(text, want)) << text;
    EXPECT_TRUE(std::regex_search(text, kStamp)) << text;
}

TEST_F(FwLog, WithoutACommandContextTheFileIsFwUpdLog)
{
    fw_log_init(nullptr);
    FW_LOG_DBG("put\n");
    fw_log_close();
    EXPECT_NE(qy_read_file(dir / "fw_upd.log").find("upd_dbg TestBody "), std::string::npos);
}

TEST_F(FwLog, AFileThatCannotBeOpenedLeavesTheUpdateWithoutALog)
{
    // A planted link is not followed.
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), "eth0_fw_upd.log"), 0);
    // Init prints the refusal once. The INFO line that follows is dropped, not printed.
    testing::internal::CaptureStdout();
    fw_log_init(&ctx);
    FW_LOG_INFO("dropped\n");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Cannot open file.\n");
    // The log pointer stays null, and the link's target is never created.
    EXPECT_EQ(fw_log_fp.load(), nullptr);
    EXPECT_EQ(access((dir / "elsewhere").c_str(), F_OK), -1);
}

TEST_F(FwLog, TimeStampForm)
{
    std::string t = fw_get_cur_time();
    EXPECT_TRUE(std::regex_match(t, kStamp)) << t;
}

} // namespace
