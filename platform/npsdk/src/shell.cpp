// Debug-shell stand-in: diagnostic commands by name with integer arguments.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "core_state.h"

namespace npsdk::detail {
namespace {

struct Command {
  // A true entry lets that parameter exceed 32 bits; shell_call64 rejects wider values on a false
  // entry.
  std::vector<bool> wide;  // one per parameter
  ShellFn64 fn;
};

struct ShellState {
  std::mutex mu;
  // Keyed by name, so registering an existing name replaces its command.
  std::map<std::string, Command> commands;
};

ShellState &shell() {
  static ShellState s;
  return s;
}

// Decimal, or hexadecimal with 0x; nothing else.
bool parse_u64(const std::string &word, u64 *out) {
  // A bare "0x" is not treated as hex and then fails the decimal digit check. Signs and spaces are
  // also rejected.
  const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  const std::string digits = hex ? word.substr(2) : word;
  if (digits.empty()) return false;
  for (char c : digits)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  errno = 0;
  const unsigned long long v = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  // strtoull sets errno when the value overflows 64 bits.
  if (errno != 0) return false;
  *out = v;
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

void shell_register_raw64(const std::string &name, const std::vector<bool> &wide, ShellFn64 fn) {
  auto &s = shell();
  std::lock_guard lk(s.mu);
  s.commands[name] = detail::Command{wide, std::move(fn)};
}

void shell_register_raw(const std::string &name, unsigned arity, ShellFn fn) {
  // Every parameter is marked narrow, so the values are already checked to fit before they are
  // narrowed to 32 bits.
  shell_register_raw64(name, std::vector<bool>(arity, false), [fn = std::move(fn)](const std::vector<u64> &args) {
    return fn(std::vector<u32>(args.begin(), args.end()));
  });
}

u32 shell_call64(const std::string &name, const std::vector<u64> &args, u32 *result) {
  detail::Command cmd;
  {
    auto &s = shell();
    std::lock_guard lk(s.mu);
    auto it = s.commands.find(name);
    if (it == s.commands.end()) {
      PLIX_COMM_PRINT("%s: command not found\n", name.c_str());
      return NPSDK_SHELL_ERR_NOT_FOUND;
    }
    // The command is copied out so that fn runs without the shell lock held; a command can
    // therefore call back into the shell.
    cmd = it->second;
  }
  const size_t arity = cmd.wide.size();
  if (args.size() > arity || args.size() > NPSDK_SHELL_MAX_ARGS) {
    PLIX_COMM_PRINT("%s: takes %zu arguments\n", name.c_str(), arity);
    return NPSDK_SHELL_ERR_ARGS;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (!cmd.wide[i] && args[i] > 0xFFFFFFFFull) {
      PLIX_COMM_PRINT("%s: argument %zu is wider than 32 bits\n", name.c_str(), i + 1);
      return NPSDK_SHELL_ERR_ARGS;
    }
  }
  std::vector<u64> padded(args);
  // Missing trailing arguments are passed as 0, so fn always receives exactly arity values.
  padded.resize(arity, 0);
  const u32 rc = cmd.fn(padded);
  if (result) *result = rc;
  // A return of 0 means the command ran; its own return code is only available through result.
  return 0;
}

u32 shell_call(const std::string &name, const std::vector<u32> &args, u32 *result) {
  return shell_call64(name, std::vector<u64>(args.begin(), args.end()), result);
}

u32 shell_run(const std::string &line, u32 *result) {
  std::istringstream in(line);
  std::string name, word;
  // A blank line returns the not-found code with nothing printed.
  if (!(in >> name)) return NPSDK_SHELL_ERR_NOT_FOUND;
  std::vector<u64> args;
  while (in >> word) {
    u64 v = 0;
    if (!detail::parse_u64(word, &v)) {
      PLIX_COMM_PRINT("%s: bad argument %s\n", name.c_str(), word.c_str());
      return NPSDK_SHELL_ERR_ARGS;
    }
    args.push_back(v);
  }
  return shell_call64(name, args, result);
}

}  // namespace npsdk
