// Debug-shell stand-in: diagnostic commands by name with u32 arguments.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "core_state.h"

namespace npsdk::detail {
namespace {

struct Command {
  unsigned arity;
  ShellFn fn;
};

struct ShellState {
  std::mutex mu;
  std::map<std::string, Command> commands;
};

ShellState &shell() {
  static ShellState s;
  return s;
}

// Decimal, or hexadecimal with 0x; nothing else.
bool parse_u32(const std::string &word, u32 *out) {
  const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  const std::string digits = hex ? word.substr(2) : word;
  if (digits.empty()) return false;
  for (char c : digits)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  errno = 0;
  const unsigned long long v = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  if (errno != 0 || v > 0xFFFFFFFFull) return false;
  *out = static_cast<u32>(v);
  return true;
}

}  // namespace

void reset_shell() {
  ShellState &s = shell();
  std::lock_guard lk(s.mu);
  s.commands.clear();
}

}  // namespace npsdk::detail

namespace npsdk {

using detail::shell;

void shell_register_raw(const std::string &name, unsigned arity, ShellFn fn) {
  auto &s = shell();
  std::lock_guard lk(s.mu);
  s.commands[name] = detail::Command{arity, std::move(fn)};
}

u32 shell_call(const std::string &name, const std::vector<u32> &args, u32 *result) {
  detail::Command cmd;
  {
    auto &s = shell();
    std::lock_guard lk(s.mu);
    auto it = s.commands.find(name);
    if (it == s.commands.end()) {
      PLIX_COMM_PRINT("%s: command not found\n", name.c_str());
      return NPSDK_SHELL_ERR_NOT_FOUND;
    }
    cmd = it->second;
  }
  if (args.size() > cmd.arity || args.size() > NPSDK_SHELL_MAX_ARGS) {
    PLIX_COMM_PRINT("%s: takes %u arguments\n", name.c_str(), cmd.arity);
    return NPSDK_SHELL_ERR_ARGS;
  }
  std::vector<u32> padded(args);
  padded.resize(cmd.arity, 0);
  const u32 rc = cmd.fn(padded);
  if (result) *result = rc;
  return 0;
}

u32 shell_run(const std::string &line, u32 *result) {
  std::istringstream in(line);
  std::string name, word;
  if (!(in >> name)) return NPSDK_SHELL_ERR_NOT_FOUND;
  std::vector<u32> args;
  while (in >> word) {
    u32 v = 0;
    if (!detail::parse_u32(word, &v)) {
      PLIX_COMM_PRINT("%s: bad argument %s\n", name.c_str(), word.c_str());
      return NPSDK_SHELL_ERR_ARGS;
    }
    args.push_back(v);
  }
  return shell_call(name, args, result);
}

}  // namespace npsdk
