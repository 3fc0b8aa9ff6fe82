/*
 * Runs qytool, or any other body, in a forked child on the simulated card and gathers what the run
 * left behind. qy_run_in_child writes standard input to a file in the test folder and forks. The
 * child redirects its descriptors to files there, points the simulated card at the folder's root,
 * log and journal, runs setup, installs the platform and exits with the body's result. The parent
 * waits, reads back output and error, and parses the journal into requests. qy_temp_dir supplies
 * the folder and removes it when it goes out of scope.
 */
#include "qy_harness.h"

#include "qytool.h"
#include "sim_card.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// mkdtemp fills in the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy of
// the template; an unset or empty TMPDIR falls back to /tmp.
qy_temp_dir::qy_temp_dir()
{
    const char *tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/qytest.XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // Without a folder there is nowhere to run the child, so the test process stops at once.
    if (!mkdtemp(buf.data()))
        abort();
    path_ = buf.data();
}

// Errors from remove are ignored and 0 is returned, so one stuck entry does not end the walk
// early.
static int rm_entry(const char *p, const struct stat *, int, struct FTW *)
{
    remove(p);
    return 0;
}

// FTW_DEPTH visits a folder's contents before the folder, so each directory is already empty when
// remove reaches it; FTW_PHYS removes symbolic links themselves instead of following them.
qy_temp_dir::~qy_temp_dir() { nftw(path_.c_str(), rm_entry, 16, FTW_DEPTH | FTW_PHYS); }

// A missing file gives an empty string, which is what a run that never wrote its journal yields.
std::string qy_read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void qy_write_file(const std::string &path, const std::string &data)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
}

// Any character that is not a hex digit is skipped, and an unpaired last digit is dropped: "0a f"
// gives the single byte 0x0a.
std::vector<uint8_t> qy_hex(const std::string &hex)
{
    std::vector<uint8_t> out;
    int nib = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        if (nib < 0) nib = v;
        else { out.push_back(uint8_t(nib << 4 | v)); nib = -1; }
    }
    return out;
}

// Each line is "module:hex bytes", and lines without a colon are skipped; "39:01 00 00 00" becomes
// module 39 with the payload {1, 0, 0, 0}.
static std::vector<qy_sent_request> parse_journal(const std::string &text)
{
    std::vector<qy_sent_request> reqs;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        reqs.push_back({uint32_t(std::stoul(line.substr(0, colon))), qy_hex(line.substr(colon + 1))});
    }
    return reqs;
}

qy_run_result qy_run_in_child(const std::string &dir, const std::string &stdin_text,
                              const std::function<void()> &setup, const std::function<int()> &body)
{
    const std::string in_path = dir + "/.stdin", out_path = dir + "/.stdout", err_path = dir + "/.stderr",
                      journal = dir + "/.journal";
    qy_write_file(in_path, stdin_text);
    // Removed first, so that requests journaled by an earlier run in the same folder are not read
    // back as this run's.
    unlink(journal.c_str());
    mkdir((dir + "/root").c_str(), 0700);
    mkdir((dir + "/log").c_str(), 0700);
    // Flushed before the fork, so that the parent's buffered output is not copied into the child
    // and written a second time.
    fflush(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        int in = open(in_path.c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        close(in);
        close(out);
        close(err);
        alarm(60);   // a run that never ends is a failure, not a hung suite
        // Setup runs after the reset and the folder paths are set, but before the platform is
        // installed, so the card it scripts is the one the body will see.
        sim_card_reset();
        sim_card_script &sc = sim_script();
        sc.sys_root = dir + "/root";
        sc.log_dir = dir + "/log";
        sc.journal_path = journal;
        if (setup)
            setup();
        sim_platform_install();
        // exit rather than _exit, so the body's buffered standard output reaches the .stdout file.
        exit(body());
    }

    qy_run_result r;
    int status = 0;
    // Retried while signals interrupt the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal reports 128 plus its number: the alarm's SIGALRM (14) gives 142.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = qy_read_file(out_path);
    r.err = qy_read_file(err_path);
    r.requests = parse_journal(qy_read_file(journal));
    return r;
}

qy_run_result qy_run_qytool(const std::vector<std::string> &args, const std::string &stdin_text,
                            const std::string &dir, const std::function<void()> &setup)
{
    return qy_run_in_child(dir, stdin_text, setup, [&args] {
        std::vector<std::string> words = {"qytool"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char *> argv;
        // The argument pointers point into words, which outlives the call to qytool_main.
        for (auto &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        // The count leaves out the terminating null pointer.
        return qytool_main(int(argv.size() - 1), argv.data());
    });
}
