// Reading a fuzzer's input as a stream of fields: every read is bounded by
// what is left, so a short input just ends the run early.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class FuzzInput {
public:
    FuzzInput(const uint8_t *data, size_t size) : p_(data), left_(size) {}

    size_t left() const { return left_; }

    template <typename T> T take(T otherwise = T{}) {
        if (left_ < sizeof(T))
            return otherwise;
        T v;
        memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
        left_ -= sizeof v;
        return v;
    }

    // A chunk announced by a 16-bit length, cut to what is left.
    std::vector<uint8_t> chunk() {
        size_t n = take<uint16_t>();
        return bytes(n);
    }

    std::vector<uint8_t> bytes(size_t n) {
        if (n > left_)
            n = left_;
        std::vector<uint8_t> v(p_, p_ + n);
        p_ += n;
        left_ -= n;
        return v;
    }

    std::vector<uint8_t> rest() { return bytes(left_); }

private:
    const uint8_t *p_;
    size_t left_;
};
