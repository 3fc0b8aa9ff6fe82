// The platform seam for qytool's fuzz targets: netlink answers, driver ioctl
// answers and simulated sleeps come from the fuzzer's input instead of a
// kernel, a host driver or a card. Nothing reaches the system: paths resolve
// under a private temporary folder, programs never start, threads never run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class FuzzInput;

namespace qyfuzz {

struct NetlinkMsg {
    std::vector<uint8_t> bytes;
    uint32_t sender = 0;
};

// Messages the next netlink receives return, in order. Once they run out a
// receive returns an empty message, which ends every receive loop.
std::deque<NetlinkMsg> &netlink_queue();

// Called for every ioctl with its request and argument; returns the ioctl's result.
using IoctlFn = std::function<int(unsigned long request, void *arg)>;
void set_ioctl(IoctlFn fn);

// Answers every ioctl from the input as the host driver would fill the tools
// message: per call [i8 result][u32 done][i32 code][u16 n][n reply bytes, at
// most the reply buffer offered]; a negative result fails the ioctl.
void answer_ioctls_from(FuzzInput &in);

// Called at the start of every sleep, where simulated hardware acts.
using SleepFn = std::function<void()>;
void set_sleep(SleepFn fn);

// Installs the fuzz platform (once) and sends standard output to /dev/null,
// so the printing that every path does costs little.
void install();

// A private folder for files the code under test reads or writes.
const char *work_dir();

// Event handlers that end the process (the file put's) throw this instead
// once the platform is installed; run_to_end catches it, so such an end stops
// only the current input.
struct ProcessEnded {
    int status;
};
void run_to_end(const std::function<void()> &fn);

} // namespace qyfuzz
