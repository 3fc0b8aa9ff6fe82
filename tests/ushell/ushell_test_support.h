// Shared helpers of the shell tests: a private working directory per test, a
// full command table whose port-library rows call recording fakes, and a
// runner for code that must live in its own process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ushell.h"
#include "ushell_call.h"

namespace ushell_test {

// Each test runs in a fresh directory, never in the repository, because the
// shell writes "history.txt" into the working directory.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ushell_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    static std::string read_file(const std::string &path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    static void write_file(const std::string &path, const std::string &text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // The last line of the history file, without its line end.
    static std::string last_history_line() {
        std::string text = read_file(USHELL_HISTORY_FILE);
        if (text.empty()) return {};
        text.pop_back();
        auto nl = text.rfind('\n');
        return nl == std::string::npos ? text : text.substr(nl + 1);
    }

    std::filesystem::path dir_;
    std::filesystem::path old_;
};

struct ChildResult {
    int status = -1;  // as from waitpid
    std::string out;  // what the child wrote to standard output
};

// Runs body in a child whose standard input is the given text (then end of
// input) and whose standard output is captured. The child ends with body's
// result unless body ends the process itself.
inline ChildResult run_in_child(const std::string &input, const std::function<int()> &body) {
    ChildResult r;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return r;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]); close(in[1]); close(out[0]); close(out[1]);
        int rc = body();
        std::fflush(stdout);
        _exit(rc);
    }
    close(in[0]);
    close(out[1]);
    (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    waitpid(pid, &r.status, 0);
    return r;
}

// What the fakes behind the test table were called with.
struct Call {
    std::string target;
    std::vector<std::int64_t> args;  // converted arguments, for typed fakes
    std::vector<std::string> words;  // the words, for raw-handler rows
};
inline std::vector<Call> g_calls;

inline std::uint32_t fake_CmdkMacShow(std::uint8_t chip) {
    g_calls.push_back({"CmdkMacShow", {chip}, {}});
    return 0;
}
inline std::uint32_t fake_CmdkPcsInfoShow(std::uint32_t chip) {
    g_calls.push_back({"CmdkPcsInfoShow", {chip}, {}});
    return 0;
}
inline std::uint32_t fake_RdlMacLaneValidInfoSet(std::uint8_t chip, std::uint32_t lane, std::uint32_t valid) {
    g_calls.push_back({"RdlMacLaneValidInfoSet", {chip, lane, valid}, {}});
    return 0;
}
inline std::uint32_t fake_SdsDbgLaneHistRate(std::uint32_t chip, std::uint32_t lane, std::uint32_t rate) {
    g_calls.push_back({"SdsDbgLaneHistRate", {chip, lane, rate}, {}});
    return 0;
}
inline int record_words(char **words, int count) {
    g_calls.push_back({words[0], {}, std::vector<std::string>(words, words + count)});
    return 0;
}

// The shell's full table in its row order; a few rows go through the generic
// handler to typed fakes, the others record their words.
inline const spm_command kFullTable[] = {
    {"help", print_help_info},
    {"-h", print_help_info},
    {"SerdesLaneCfgValid", record_words},
    {"RdlMacLaneValidInfoSet", qyspm_call<fake_RdlMacLaneValidInfoSet>},
    {"HalPcsLaneValidInfoSet", record_words},
    {"dbg_spm_port_valid_set", record_words},
    {"CmdkMacShow", qyspm_call<fake_CmdkMacShow>},
    {"CmdkPcsInfoShow", qyspm_call<fake_CmdkPcsInfoShow>},
    {"CmdkMacCntShowAll", record_words},
    {"CmdkMacCntClrAll", record_words},
    {"spm_port_mac_stats_get_tiny", record_words},
    {"spm_port_flow_ctrl_get_tiny", record_words},
    {"RdlMacIntStatusShow", record_words},
    {"CmdkPcsLaneSdsStatusShow", record_words},
    {"HalPcsEthLaneSerdesFreqShow", record_words},
    {"SdsDbgLaneShowAllStat", record_words},
    {"SdsDbgLaneHistRate", qyspm_call<fake_SdsDbgLaneHistRate>},
    {"SdsDbgLaneHistBer", record_words},
    {"SdsDbgLaneRegDump", record_words},
    {"SdsDbgLaneTxFreqMeter", record_words},
    {"SdsDbgLaneRxFreqMeter", record_words},
    {"CmdkPcsEthLaneDebugInfoShow", record_words},
};

}  // namespace ushell_test
