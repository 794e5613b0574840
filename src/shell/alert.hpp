// The alert line: the program's one way of reporting an error.
#pragma once

#include <string>

namespace iir {

inline constexpr int kAlertMessageCount = 19;

// The text of message `message` with "%c" replaced by the drive letter
// ('A' + drive); empty for a number outside the table.
std::u32string alertText(int message, int drive);

// The user's answer to an alert: Enter retries, Esc gives up.
enum class AlertAnswer : int { Retry = 0, GiveUp = 1 };

// Shows the message on the bottom row in place of the status line with the
// prompt "~Enter~ Повтор  ~Esc~ Выход", discards keys typed ahead, and waits
// for Enter (Retry) or Esc (GiveUp); other keys and the mouse are ignored.
// The bottom row is then restored exactly. Without a running program (batch
// mode) it shows nothing and gives up. The message for a failed device write
// comes from device::writeErrorAlert().
AlertAnswer ShowAlert(int message, int drive);

// The program's own checks, messages 16..18 of the table (0..15 are the
// device conditions that device/device_alerts.hpp chooses).
enum class Alert : int {
  WordTooShort = 16,     // "Разрядность недостаточна для реализации фильтра"
  Contradiction = 17,    // "Противоречие в данных"
  TooManySections = 18,  // "Количество звеньев больше 20"
};
constexpr int alertNumber(Alert alert) { return static_cast<int>(alert); }

// Shows one of the program's own messages (they name no drive).
inline AlertAnswer ShowAlert(Alert alert) { return ShowAlert(alertNumber(alert), 1); }

}  // namespace iir
