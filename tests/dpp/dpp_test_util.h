// Shared by the NP module tests: a fixture on a fresh core and trace matching.
#ifndef TESTS_DPP_TEST_UTIL_H
#define TESTS_DPP_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "npsdk_sim.h"

// Source lines in traces move with every edit; tests see them as "L": a run
// of digits after ':' (before '[' or " [") and after "Line:".
inline std::string without_lines(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const bool after_colon = text[i] == ':';
    out += text[i++];
    if (!after_colon) continue;
    size_t j = i;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    const bool before_bracket = j < text.size() && (text[j] == '[' || text.compare(j, 2, " [") == 0);
    const bool line_field = out.size() >= 5 && out.compare(out.size() - 5, 5, "Line:") == 0;
    if (j > i && (before_bracket || line_field)) {
      out += 'L';
      i = j;
    }
  }
  return out;
}

// The captured lines of one level (0: what the commands printed on the console).
inline std::string captured_at(unsigned level) {
  std::string out;
  for (const auto &l : npsdk::captured())
    if (l.level == level) out += l.text;
  return out;
}

// What the commands printed since the last call (traces left out); the
// capture starts afresh.
inline std::string take_prints() {
  std::string out = captured_at(0);
  npsdk::capture_end();
  npsdk::capture_begin();
  return out;
}

class NpModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    npsdk::reset();
    npsdk::capture_begin();
  }
  void TearDown() override { npsdk::reset(); }
  static std::string traces() { return without_lines(npsdk::captured_text()); }
};

#endif
