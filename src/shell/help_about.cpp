// The help window, the about window and the desktop background.
#include <memory>
#include <string>

#include "gfx/font8x8.hpp"
#include "shell/background.hpp"
#include "shell/commands.hpp"
#include "shell/shell.hpp"
#include "tui/controls.hpp"
#include "tui/program.hpp"
#include "tui/text.hpp"
#include "tui/window.hpp"

namespace iir {

using tui::Rect;

// The pattern character passed to Background is the same light shade that draw() lays down before
// the letters.
DesktopBackground::DesktopBackground(const Rect& bounds) : Background(bounds, tui::kLightShade) {}

// Repaints the whole extent with the light-shade pattern in the desktop colour, then stamps one
// 8×8 glyph for each entry of kColumns over it, turning each set bit into a single medium-shade
// cell.
void DesktopBackground::draw() {
  const tui::Attr colour = tui::colors::kDesktop;
  fillRect(extent(), tui::kLightShade, colour);
  for (std::size_t k = 0; k < kColumns.size(); ++k) {
    const gfx::Glyph& glyph = gfx::glyph8x8(kWord[k]);
    const int x0 = kColumns[k];
    // Row i of the glyph (1..8, top first) lands on row Y − 8 + i; bit b
    // (7 = leftmost pixel) on column X + 7 − b.
    for (int i = 1; i <= 8; ++i) {
      // Scanning bits from 7 down to 0 draws each glyph row left to right. For example, the first
      // letter at column 3 puts bit 7 on column 3 and bit 0 on column 10, and glyph rows 1 and 8
      // land on desktop rows 7 (kTopRow) and 14 (kBottomRow).
      for (int b = 7; b >= 0; --b) {
        if ((glyph[i - 1] >> b) & 1)
          writeChar(x0 + 7 - b, kBottomRow - 8 + i, tui::kMediumShade, colour);
      }
    }
  }
}

namespace {

// Three lines per text, joined by carriage returns; the double blanks are
// part of the text.
constexpr const char* kHelpLines[7][3] = {
    {"     Данная программа предназначена для расчета цифровых фильтров",
     "с бесконечной импульсной характеристикой в каскадной форме.  Пре-",
     "дусмотрен расчет фильтров  нижних частот, верхних частот, полосо-"},
    {"вых и режекторных.  Идеальная амплитудно-частотная характеристика",
     "может быть аппроксимирована с помощью аппроксимаций  Баттерворта,",
     "Чебышева или эллиптической."},
    {"     Параметры звеньев  рассчитываются таким образом, чтобы  мак-",
     "симальный  коэффициент  усиления  одного, двух и т.д. звеньев не", "превышал единицы."},
    {"     После расчета фильтра имеются следующие возможности:",
     "  - задать произвольную точность  представления коэффициентов (по",
     "умолчанию длина разрядной сетки задается максимальной, равной  63"},
    {"двоичным разрядам);", "  - установить режим сохранения  полученных результатов на бумаге",
     "и/или на диске (при этом все просматриваемые данные автоматически"},
    {"будут копироваться на принтер и/или в файл (кроме графиков);",
     "  - строить амплитудно-частотные, импульсные и  переходные харак-", "теристики;"},
    {"  - просмотреть  параметры  фильтра,  коэффициенты   передаточной",
     "функции или  карты прошивки ПЗУ  для реализации  в виде структуры", "Пеледа-Лиу."},
};

constexpr const char* kAboutLines[8] = {
    "РАСЧЕТ РЕКУРСИВНЫХ ЦИФРОВЫХ ФИЛЬТРОВ",
    "версия 1.0",
    "",
    "Разработка: участники проекта iirdesign",
    "расчет фильтров для аппаратуры",
    "",
    "Проект iirdesign, открытый исходный код",
    "Права принадлежат авторам iirdesign",
};

}  // namespace

// Builds a fresh 80-column help dialog holding seven static texts. Each text joins one row of
// kHelpLines with carriage returns, so StaticText starts a new paragraph at each part.
std::unique_ptr<tui::Dialog> makeHelpWindow() {
  auto dialog = std::make_unique<tui::Dialog>(Rect{0, 0, 80, 23}, "Справка");
  // Context 1100 falls in the status definition 1100..1109, so the status line offers Esc to
  // continue.
  dialog->setHelpCtx(hcResultWindow);
  for (int k = 1; k <= 7; ++k) {
    const auto& l = kHelpLines[k - 1];
    const std::string text = std::string(l[0]) + "\r" + l[1] + "\r" + l[2];
    // Text k spans rows 3k−2 to 3k+1, so the bands stack without gaps: k = 1 gives 1..4, k = 2
    // gives 4..7, and k = 7 gives 19..22.
    dialog->insert(std::make_unique<tui::StaticText>(Rect{7, 3 * k - 2, 78, 3 * k + 1}, text));
  }
  return dialog;
}

// Joins the eight about lines into one static text. Each line carries a leading centre mark, so
// every paragraph is centred, and an empty line becomes an empty centred paragraph that shows as a
// blank row.
std::unique_ptr<tui::Dialog> makeAboutWindow() {
  auto dialog = std::make_unique<tui::Dialog>(Rect{13, 4, 66, 16}, "Авторское право");
  dialog->setHelpCtx(hcAboutWindow);
  // The mark has to start every line, because the static text's layout looks for it only at the
  // beginning of a paragraph.
  const std::string centre = tui::toUtf8(std::u32string(1, tui::kCentreMark));
  std::string text;
  for (int i = 0; i < 8; ++i) {
    // The separator goes before every line except the first, so the text does not end in an empty
    // paragraph.
    if (i > 0) text += "\r";
    text += centre + kAboutLines[i];
  }
  dialog->insert(std::make_unique<tui::StaticText>(Rect{1, 2, 51, 10}, text));
  return dialog;
}

// Each call builds a new dialog and runs it modally. The local unique_ptr owns the dialog and
// frees it when execView returns.
void runHelpWindow(tui::Program& program) {
  auto window = makeHelpWindow();
  program.execView(*window);
}

void runAboutWindow(tui::Program& program) {
  auto window = makeAboutWindow();
  program.execView(*window);
}

}  // namespace iir
