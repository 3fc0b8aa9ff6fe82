// A fixture for commands that run end to end in a child process against
// the simulated card: one private folder a test, the run, and lookups in
// what the card received and what the command printed.
#pragma once

#include "qy_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class QyCmdTest : public testing::Test {
protected:
    qy_temp_dir dir;
    qy_run_result run(const std::vector<std::string> &words, const std::function<void()> &setup = {},
                      const std::string &in = "")
    {
        return qy_run_qytool(words, in, dir.path(), setup);
    }
    // The first request of a payload type (its first little-endian word) for module 39.
    static const qy_sent_request *request(const qy_run_result &r, uint32_t type, uint32_t module = 39)
    {
        for (const auto &q : r.requests)
            if (q.module == module && q.payload.size() >= 4 &&
                (q.payload[0] | q.payload[1] << 8 | q.payload[2] << 16 | uint32_t(q.payload[3]) << 24) == type)
                return &q;
        return nullptr;
    }
    static size_t count_type(const qy_run_result &r, uint32_t type)
    {
        size_t n = 0;
        for (const auto &q : r.requests)
            n += q.module == 39 && q.payload.size() >= 4 && q.payload[0] == type && q.payload[1] == 0;
        return n;
    }
    static bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }
};

// A payload of `size` bytes: the hex bytes given, then zeros.
inline std::vector<uint8_t> qy_padded(const std::string &hex, size_t size)
{
    std::vector<uint8_t> b = qy_hex(hex);
    b.resize(size, 0);
    return b;
}
