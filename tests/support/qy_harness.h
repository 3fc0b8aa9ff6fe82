// Runs qytool's entry point in a child process against the simulated card:
// command handlers end the process themselves, so each run gets its own
// process, standard input, output and error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct qy_sent_request {
    uint32_t module;
    std::vector<uint8_t> payload;
};

struct qy_run_result {
    int status = -1;          // exit status, or 128 + signal
    std::string out;          // standard output
    std::string err;          // standard error
    std::vector<qy_sent_request> requests;   // what the simulated firmware received
};

// A private temporary directory, removed with its contents at the end.
class qy_temp_dir {
public:
    qy_temp_dir();
    ~qy_temp_dir();
    qy_temp_dir(const qy_temp_dir &) = delete;
    qy_temp_dir &operator=(const qy_temp_dir &) = delete;
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// setup() runs in the child after the simulated card was reset and pointed
// at dir (sys root dir/root, log dir dir/log, working directory dir), before
// the simulated platform is installed; it scripts the card for this run.
qy_run_result qy_run_qytool(const std::vector<std::string> &args, const std::string &stdin_text,
                            const std::string &dir, const std::function<void()> &setup = {});

// The same for any body run on the simulated platform in place of qytool's
// entry (its result is the child's exit status).
qy_run_result qy_run_in_child(const std::string &dir, const std::string &stdin_text,
                              const std::function<void()> &setup, const std::function<int()> &body);

std::vector<uint8_t> qy_hex(const std::string &hex);   // "01 02 ff" -> bytes
std::string qy_read_file(const std::string &path);
void qy_write_file(const std::string &path, const std::string &data);
