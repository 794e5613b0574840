/*
 * Maps an alert number to its text from a fixed table and puts in the drive letter where the
 * message names a drive.
 */
#include "session/alert_messages.hpp"

#include <array>
#include <string_view>

namespace iir {

namespace {

// Numbers 0..15 report device errors of disk and printer access, 16..18
// the program's own checks. "%c" stands for the drive letter.
constexpr std::array<std::u32string_view, kAlertMessageCount> kMessages = {
    U"Диск %c защищен от записи",
    U"Критическая ошибка диска %c",
    U"Диск %c не найден",
    U"Критическая ошибка диска %c",
    U"Ошибка данных на диске %c",
    U"Критическая ошибка диска %c",
    U"Ошибка позиционирования на диске %c",
    U"Неопределенный тип носителя на диске %c",
    U"Сектор не найден на диске %c",
    U"Бумажки не найдется?",
    U"Ошибка записи на диск %c",
    U"Ошибка чтения с диска %c",
    U"Аппаратная ошибка на диске %c",
    U"Bad memory image of FAT detected",
    U"А где же принтер?",
    U"Вставьте диск в дисковод %c",
    U"Разрядность недостаточна для реализации фильтра",
    U"Противоречие в данных",
    U"Количество звеньев больше 20",
};

}  // namespace

std::u32string alertText(int message, int drive) {
  // A number outside 0..18 gives an empty text instead of reading past the table.
  if (message < 0 || message >= kAlertMessageCount) return {};
  std::u32string text(kMessages[message]);
  const auto at = text.find(U"%c");
  // Only the first "%c" is replaced, by 'A' + drive, so drive 2 gives C; messages without "%c"
  // come back unchanged.
  if (at != std::u32string::npos) text.replace(at, 2, 1, static_cast<char32_t>(U'A' + drive));
  return text;
}

}  // namespace iir
