// The alert line's messages and the answers to them. How an alert is shown
// is the full-screen program's business; what it says and what it returns is
// shared with everything that reports a fault.
#pragma once

#include <string>

namespace iir {

inline constexpr int kAlertMessageCount = 19;

// The text of message `message` with "%c" replaced by the drive letter
// ('A' + drive); empty for a number outside the table.
std::u32string alertText(int message, int drive);

// The user's answer to an alert: Enter retries, Esc gives up.
enum class AlertAnswer : int { Retry = 0, GiveUp = 1 };

// The program's own checks, messages 16..18 of the table (0..15 are the
// device conditions that device/device_alerts.hpp chooses).
enum class Alert : int {
  WordTooShort = 16,  // "Разрядность недостаточна для реализации фильтра"
  Contradiction = 17,    // "Противоречие в данных"
  TooManySections = 18,  // "Количество звеньев больше 20"
};
constexpr int alertNumber(Alert alert) { return static_cast<int>(alert); }

}  // namespace iir
