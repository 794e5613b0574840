// Asking the terminal a question and reading its answer.
//
// Not every terminal answers every question, and one that does not stays
// silent. So each question is followed by a request for the primary device
// attributes (CSI c), which every terminal answers, and answers in order:
// the replies up to that one are all the terminal will say. Only a terminal
// that answers nothing at all costs the time-out.
#pragma once

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace iir {

// Whether `bytes` hold a complete device attributes reply, CSI ? … c.
inline bool holdsDeviceAttributes(std::string_view bytes) {
  for (auto start = bytes.find("\x1b[?"); start != std::string_view::npos;
       start = bytes.find("\x1b[?", start + 1)) {
    std::size_t i = start + 3;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
    if (i < bytes.size() && bytes[i] == 'c') return true;
  }
  return false;
}

// Writes `query` and CSI c to outFd and returns everything read from inFd up
// to and including the device attributes reply, or nullopt when either is
// not a terminal or that reply did not come within timeoutMs. The terminal
// is put in non-canonical, no-echo mode for the exchange and restored after.
inline std::optional<std::string> terminalReply(int inFd, int outFd, std::string_view query,
                                                int timeoutMs = 300) {
  if (::isatty(inFd) == 0 || ::isatty(outFd) == 0) return std::nullopt;
  termios saved{};
  if (::tcgetattr(inFd, &saved) != 0) return std::nullopt;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(inFd, TCSANOW, &raw) != 0) return std::nullopt;

  std::optional<std::string> result;
  std::string ask(query);
  ask += "\x1b[c";
  std::string_view left = ask;
  while (!left.empty()) {
    const ssize_t n = ::write(outFd, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  if (left.empty()) {
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (wait <= 0) break;
      pollfd pfd{inFd, POLLIN, 0};
      const int ready = ::poll(&pfd, 1, static_cast<int>(wait));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char buf[256];
      const ssize_t got = ::read(inFd, buf, sizeof buf);
      if (got <= 0) break;
      reply.append(buf, static_cast<std::size_t>(got));
      if (holdsDeviceAttributes(reply)) {
        result = std::move(reply);
        break;
      }
      if (reply.size() > 4096) break;  // not a terminal's answer
    }
  }
  ::tcsetattr(inFd, TCSANOW, &saved);
  return result;
}

}  // namespace iir
