// The log command end to end: card items streamed as events by the
// simulated card, host items copied and the dated folder archived with the
// system's cp, tar and rm.
#include "qy_cmd_test.h"
#include "qy_platform.h"
#include "qytool.h"
#include "qytool_log.h"
#include "sim_card.h"
#include "sim_info.h"

#include <dirent.h>
#include <fstream>
#include <regex>
#include <sys/stat.h>

namespace {

// Every program start is written to programs.txt in the working directory
// (the test's folder), then the system's program runs.
int recording_real(const std::vector<std::string> &argv, std::string *out)
{
    {
        // The inner block closes the file before the program starts, so the line is written out
        // first.
        std::ofstream f("programs.txt", std::ios::app);
        for (const auto &w : argv)
            f << w << "|";
        f << "\n";
    }
    // run_program takes a null-terminated array of C strings. The pointers point into argv, which
    // outlives the call.
    std::vector<const char *> words;
    for (const auto &w : argv)
        words.push_back(w.c_str());
    words.push_back(nullptr);
    return qyp_system_ops()->run_program(words.data(), out);
}

// A host copy that takes a minute of (virtual) time.
int slow_cp(const std::vector<std::string> &argv, std::string *out)
{
    // Sleeps 60 s on the toolkit's clock before the real copy.
    qyp_sleep_s(60);
    return recording_real(argv, out);
}

// Registered as tar so that archiving fails with exit code 2.
int failing_tar(const std::vector<std::string> &, std::string *) { return 2; }

void write_host_file(const std::string &path, const std::string &text)
{
    // Creates each parent folder in turn, starting past the first character so a leading '/' gives
    // no empty path. mkdir's result is not checked, so folders that already exist are no problem.
    for (size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at)
        mkdir(path.substr(0, at).c_str(), 0700);
    std::ofstream(path) << text;
}

// A Taln card, real programs and two host logs under the simulated root.
void taln_card()
{
    sim_script().os_type = 0;
    for (const char *p : {"cp", "tar", "rm"})
        sim_program_set(p, recording_real);
    write_host_file(sim_script().sys_root + "/var/log/messages", "kernel line\n");
    write_host_file(sim_script().sys_root + "/var/log/npsdk/a.log", "npsdk a\n");
    // A dot file in the npsdk folder, which the archive must leave out.
    write_host_file(sim_script().sys_root + "/var/log/npsdk/.hidden", "not copied\n");
}

class LogGet : public QyCmdTest {
protected:
    // The archives in the save folder.
    std::vector<std::string> archives(const std::string &save = "jvqy_log")
    {
        std::vector<std::string> names;
        // Names starting with '.' are skipped, which also drops "." and "..". A missing folder
        // gives an empty list.
        if (DIR *d = opendir((dir / save).c_str())) {
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    // Lists an archive's members with the system's tar.
    std::string listing(const std::string &archive)
    {
        std::string out;
        const char *argv[] = {"tar", "-tzf", archive.c_str(), nullptr};
        qyp_system_ops()->run_program(argv, &out);
        return out;
    }
    // The listing of the one archive in the save folder.
    std::string only_listing(const std::string &save = "jvqy_log")
    {
        auto names = archives(save);
        // Empty unless exactly one archive exists, so a test that checks entries also fails when
        // there are two.
        return names.size() == 1 ? listing(dir / (save + "/" + names[0])) : "";
    }
    std::string debug_log() { return qy_read_file(dir / "log/log_get_debug.log"); }
};

// The toolkit's own debug log is copied while this collection still writes
// it: the archived copy holds this collection's lines too.
TEST_F(LogGet, TheArchivedCopyOfTheToolsOwnLogIsComplete)
{
    auto r = run({"log", "eth0", "qytool"}, taln_card);
    ASSERT_EQ(r.status, 0) << r.out;
    auto names = archives();
    ASSERT_EQ(names.size(), 1u);
    // The archive's name without ".tar.gz" is the folder name inside it.
    std::string folder = names[0].substr(0, names[0].size() - std::string(".tar.gz").size());
    std::string archive = dir / ("jvqy_log/" + names[0]);
    std::string member = folder + "/qytool/log_get_debug.log";
    std::string copy;
    // Extracts just that member to standard output, which run_program collects into copy.
    const char *argv[] = {"tar", "-xzOf", archive.c_str(), member.c_str(), nullptr};
    ASSERT_EQ(qyp_system_ops()->run_program(argv, &copy), 0) << only_listing();
    EXPECT_TRUE(has(copy, "log get debug info")) << copy;
    // The board-type line is written during this collection, so finding it shows the copy was
    // taken after that point.
    EXPECT_TRUE(has(copy, "board type get success, and board type is 'QYV2200'")) << copy;
}

TEST_F(LogGet, AllOnATalnCardCollectsRowsZeroToSevenIntoOneArchive)
{
    auto r = run({"log", "eth0", "all"}, taln_card);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "set default path be jvqy_log\n")) << r.out;

    // Board type first, then the four card items in table order.
    std::vector<std::vector<uint8_t>> logs;
    // Log item requests are module 39, 136 bytes long, with first byte 1; the board-type request
    // is not among them.
    for (const auto &q : r.requests)
        if (q.module == 39 && q.payload.size() == 136 && q.payload[0] == 1)
            logs.push_back(q.payload);
    ASSERT_EQ(logs.size(), 4u);
    // 20 bytes of numeric fields, then the file name, then zeros up to 136 bytes.
    std::vector<uint8_t> crash = qy_padded("01000000 01000000 06000000 00000400 00000400", 20);
    std::string name = "crash_dump.txt";
    crash.insert(crash.end(), name.begin(), name.end());
    crash.resize(136, 0);
    EXPECT_EQ(logs[0], crash);
    // The rsyslog item carries a path after 8 bytes instead of a file name.
    std::vector<uint8_t> rv = qy_padded("01000000 00000000", 8);
    std::string path = "/mnt/rsyslog";
    rv.insert(rv.end(), path.begin(), path.end());
    rv.resize(136, 0);
    EXPECT_EQ(logs[3], rv);
    // Type 12 is the board-type request, whose failed send ToolsAnswers expects as
    // boardType_get_err.
    ASSERT_NE(request(r, 12), nullptr);

    auto names = archives();
    ASSERT_EQ(names.size(), 1u);
    std::smatch m;
    // The folder name holds the board type and 14 digits starting with "20".
    ASSERT_TRUE(std::regex_match(names[0], m, std::regex("(jvqy_offload_QYV2200_20[0-9]{12})\\.tar\\.gz")))
        << names[0];
    const std::string folder = m[1];
    EXPECT_TRUE(has(r.out, "The log has been saved to 'jvqy_log/" + folder + ".tar.gz'.\n")) << r.out;
    std::string list = listing(dir / ("jvqy_log/" + names[0]));
    for (const char *entry : {"/crash_dump/crash_dump.txt", "/over_temper_record/over_temper_record.txt",
                              "/qy_fw_bbx_m7/qy_fw_bbx_m7.txt", "/qy_fw_bbx_m7/scp_bbox_cnt_3",
                              "/qy_fw_bbx_rv/rsyslog", "/qy_driver_kernel/messages", "/qy_driver_dpdk/",
                              "/qy_driver_npsdk/a.log", "/qytool/log_get_debug.log"})
        EXPECT_TRUE(has(list, folder + entry + "\n")) << entry << "\n" << list;
    // Items that all does not collect, and the dot file, must not appear.
    for (const char *absent : {"boot_ctrl", "bl1", "cap_ram0", ".hidden"})
        EXPECT_FALSE(has(list, absent)) << absent;
    struct stat st;
    EXPECT_NE(stat((dir / ("jvqy_log/" + folder)).c_str(), &st), 0);   // the folder itself is removed

    // Operands follow "--" in every program started.
    std::string progs = qy_read_file(dir / "programs.txt");
    // programs.txt ends each word with "|", so each line shows the exact argument list.
    EXPECT_TRUE(has(progs, "tar|-zcf|jvqy_log/" + folder + ".tar.gz|-C|jvqy_log|--|" + folder + "|\n")) << progs;
    EXPECT_TRUE(has(progs, "rm|-r|--|jvqy_log/" + folder + "|\n")) << progs;
    EXPECT_TRUE(has(progs, "cp|-r|--|" + dir.path() + "/root/var/log/npsdk/a.log|jvqy_log/" + folder +
                               "/qy_driver_npsdk|\n"))
        << progs;
}

TEST_F(LogGet, Bl1ItemOnEitherCardKind)
{
    // Each card kind saves to its own folder, so the two listings do not mix.
    for (uint16_t os : {0, 1}) {
        const std::string save = "save" + std::to_string(os);
        auto r = run({"log", "eth0", "bl1", save}, [os] {
            taln_card();
            sim_script().os_type = os;
        });
        EXPECT_EQ(r.status, 0) << r.out;
        // The payload must be the same for both card kinds.
        std::vector<uint8_t> want = qy_padded("01000000 01000000 00000000 00000100 d0070000 626c312e747874", 136);
        const qy_sent_request *q = request(r, 1);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->payload, want);
        EXPECT_TRUE(has(only_listing(save), "/bl1/bl1.txt\n"));
    }
}

// The firmware update's fetch of the card's BL1 head: one item into the
// dated folder, then back to the caller; a refused request does not hang it.
TEST_F(LogGet, Bl1FetchReturnsToItsCaller)
{
    for (uint8_t refused : {0, 1}) {
        qy_temp_dir own;
        // Runs in a child in its own folder. qytool_init is set up with "qytool shell eth0", then
        // the context's words are replaced by "bl1 flh" and qytool_log_get_bl1 is called directly.
        auto r = qy_run_in_child(
            own.path(), "",
            [refused] {
                taln_card();
                sim_info().log_items["bl1"].status = refused;
            },
            [] {
                // Writable char arrays because argv takes char*, and static so the context's
                // pointers stay valid after these lines.
                static char w[][8] = {"qytool", "shell", "eth0", "bl1", "flh"};
                char *argv[] = {w[0], w[1], w[2], nullptr};
                qytool_init(3, argv);
                qytool_cmd_ctx *ctx = qytool_get_cmd_ctx();
                static char *words[] = {w[3], w[4], nullptr};
                ctx->argc = 2;
                ctx->argv = words;
                int ret = qytool_log_get_bl1(ctx);
                std::string file = std::string(qytool_log_base_path()) + "bl1/bl1.txt";
                printf("ret=%d base=%s bl1=[%s]\n", ret, qytool_log_base_path(), qy_read_file(file).c_str());
                return 0;
            });
        EXPECT_EQ(r.status, 0) << r.out;
        // The result is 0 either way. With a refused item bl1.txt is empty, otherwise it holds the
        // card's text; the base path is flh followed by the dated folder.
        EXPECT_TRUE(std::regex_search(r.out, std::regex("ret=0 base=flh/jvqy_offload_QYV2200_[0-9]{14}/ bl1=\\[" +
                                                        std::string(refused ? "" : "card log bl1.txt\n") + "\\]")))
            << r.out;
    }
}

TEST_F(LogGet, EventSizesAndDataLengths)
{
    auto r = run({"log", "eth0", "crash_dump"}, [] {
        taln_card();
        sim_log_item item;
        // A data event of 79 bytes and a finish event of 59, each one byte short of the size its
        // message names.
        std::vector<uint8_t> short_data(79, 0);
        short_data[0] = 1;
        std::vector<uint8_t> short_finish(59, 0);
        short_finish[0] = 11;
        short_finish[6] = 1;
        // A data length that claims more than the event carries.
        auto lying = sim_log_data_event("lie.txt", 100, 0, std::vector<uint8_t>(10, 'x'));
        // The data length field at byte 76 claims 50 bytes while the event carries only 10.
        lying[76] = 50;
        item.raw_events = {short_data, short_finish, lying};
        // The 11920-byte file is accepted and the 11921-byte one refused as larger than 11920;
        // big.txt is still archived from the first.
        item.files = {{"big.txt", std::vector<uint8_t>(11920, 'a'), 11920, 11920 * 2},
                      {"big.txt", std::vector<uint8_t>(11921, 'b'), 11921, 11920 * 2}};
        sim_info().log_items["crash_dump"] = item;
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "buffer_len 79 smaller than sizeof(struct qytool_log_recv_msg) 80, error!\n")) << r.out;
    EXPECT_TRUE(has(r.out, "buffer_len 59 smaller than sizeof(struct qytool_log_get_finished_msg) 60, error!\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "error, data len=50 is larger than the 10 bytes received!\n")) << r.out;
    EXPECT_TRUE(has(r.out, "error, data len=11921 is larger than 11920!\n")) << r.out;
    std::string list = only_listing();
    EXPECT_TRUE(has(list, "/crash_dump/big.txt\n")) << list;
}

TEST_F(LogGet, ChunksAddingToTheTotalArePostProcessedOnce)
{
    auto r = run({"log", "eth0", "qy_fw_bbx_m7"}, [] {
        taln_card();
        sim_m7_region reg;
        // count 12 names the output file scp_bbox_cnt_12. The image is 0x80000 bytes.
        reg.count = 12;
        reg.ring = {'h', 'e', 'l', 'l', 'o'};
        reg.write = 5;
        sim_log_item item;
        item.files = {{"qy_fw_bbx_m7.txt", sim_m7_image({reg}, 0x80000), 3000}};
        sim_info().log_items["qy_fw_bbx_m7"] = item;
    });
    EXPECT_EQ(r.status, 0) << r.out;
    std::string dbg = debug_log();
    // Counts the "write finished" lines in the debug log; exactly one must appear.
    size_t n = 0;
    for (size_t p = dbg.find("qy_fw_bbx_m7.txt write finished!"); p != std::string::npos;
         p = dbg.find("qy_fw_bbx_m7.txt write finished!", p + 1))
        ++n;
    EXPECT_EQ(n, 1u) << dbg;
    std::string list = only_listing();
    EXPECT_TRUE(has(list, "/qy_fw_bbx_m7/scp_bbox_cnt_12\n")) << list;
}

TEST_F(LogGet, UnsafeFileNamesFromTheCardAreRefused)
{
    auto r = run({"log", "eth0", "crash_dump"}, [] {
        taln_card();
        sim_log_item item;
        // Three names that reach outside the item folder or into a subfolder, plus one plain name;
        // only ok.txt may reach the archive.
        item.files = {{"../escape.txt", {'x'}}, {"a/b.txt", {'y'}}, {"..", {'z'}}, {"ok.txt", {'k'}}};
        sim_info().log_items["crash_dump"] = item;
    });
    EXPECT_EQ(r.status, 0) << r.out;
    // The refused names are printed together with their item folder.
    EXPECT_TRUE(has(r.out, "crash_dump/../escape.txt\n")) << r.out;
    EXPECT_TRUE(has(r.out, "crash_dump/a/b.txt\n")) << r.out;
    struct stat st;
    // Nothing was written one level up, in the save folder.
    EXPECT_NE(stat((dir / "jvqy_log/escape.txt").c_str(), &st), 0);
    std::string list = only_listing();
    EXPECT_TRUE(has(list, "/crash_dump/ok.txt\n")) << list;
    EXPECT_FALSE(has(list, "escape")) << list;
}

TEST_F(LogGet, ASilentCardEndsWithStatus1)
{
    // No events, a refused item and a finish flag of 0 each end with 1 and leave no archive
    // behind.
    struct {
        const char *what;
        std::function<void(sim_log_item &)> change;
    } cases[] = {
        {"silent", [](sim_log_item &i) { i.silent = true; }},
        {"refused", [](sim_log_item &i) { i.status = 1; }},
        {"finished flag 0", [](sim_log_item &i) { i.finish_flag = 0; }},
    };
    for (const auto &c : cases) {
        auto r = run({"log", "eth0", "crash_dump"}, [&c] {
            taln_card();
            sim_log_item item;
            c.change(item);
            sim_info().log_items["crash_dump"] = item;
        });
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
        EXPECT_TRUE(has(r.out, "is called, check file '/var/log/qytool/log_get_debug.log'!\n")) << c.what << r.out;
        for (const auto &n : archives())
            EXPECT_EQ(n.find(".tar.gz"), std::string::npos) << c.what;
    }
}

TEST_F(LogGet, ASlowHostCopyOrACardThatKeepsSendingIsNotCutOff)
{
    // A copy that takes 60 s still completes into one archive.
    auto slow = run({"log", "eth0", "qy_driver_kernel"}, [] {
        taln_card();
        sim_program_set("cp", slow_cp);
    });
    EXPECT_EQ(slow.status, 0) << slow.out;
    EXPECT_EQ(archives().size(), 1u);

    // Events 4 s apart for 40 s: never a quiet 5-second tick.
    auto busy = run({"log", "eth0", "crash_dump", "busy"}, [] {
        taln_card();
        sim_log_item item;
        item.files = {{"crash_dump.txt", std::vector<uint8_t>(10 * 100, 'c'), 100}};
        // 4000000 µs is 4 s between events, under a 5-second tick.
        item.gap_us = 4000000;
        sim_info().log_items["crash_dump"] = item;
    });
    EXPECT_EQ(busy.status, 0) << busy.out;
    EXPECT_EQ(archives("busy").size(), 1u);
}

TEST_F(LogGet, CommandFailures)
{
    // Each case ends with 1 and its own text: no item word, items unknown to the command, a
    // refused board type, a board type that is not a valid folder name, and a failing tar.
    struct {
        std::vector<std::string> words;
        std::function<void()> setup;
        std::string printed;
    } cases[] = {
        {{"log", "eth0"}, taln_card, "the parameter of log get is NULL\n"},
        {{"log", "eth0", "nosuch"}, taln_card, "no log_info of nosuch\n"},
        {{"log", "eth0", "qy_ras_log"}, taln_card, "no log_info of qy_ras_log\n"},
        {{"log", "eth0", "all"}, [] { taln_card(); sim_info().board_status = 1; }, "board type get failed!\n"},
        {{"log", "eth0", "all"}, [] { taln_card(); sim_info().board_type = "../x"; }, "is not a valid folder name!\n"},
        {{"log", "eth0", "qytool"}, [] { taln_card(); sim_program_set("tar", failing_tar); }, "' failed!\n"},
    };
    for (const auto &c : cases) {
        auto r = run(c.words, c.setup);
        EXPECT_EQ(r.status, 1) << testing::PrintToString(c.words) << "\n" << r.out;
        EXPECT_TRUE(has(r.out, c.printed)) << c.printed << "\n" << r.out;
    }
}

} // namespace
