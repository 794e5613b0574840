// The application's menu, status line and dispatch, run on the in-memory
// screen with a scripted user.
#include <gtest/gtest.h>

#include "app/application.hpp"
#include "shell/commands.hpp"
#include "tui/palette.hpp"
#include "tui/text.hpp"

namespace iir {
namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  ApplicationTest() {
    auto s = std::make_unique<tui::MemoryScreen>(80, 25);
    screen = s.get();
    app = std::make_unique<Application>(std::move(s));
  }

  std::u32string row(int y) const { return screen->cells().rowChars(y); }
  bool rowHas(int y, std::u32string_view text) const {
    return row(y).find(text) != std::u32string::npos;
  }
  tui::MenuBar& bar() { return *app->menuBar(); }

  tui::MemoryScreen* screen;
  std::unique_ptr<Application> app;
};

TEST_F(ApplicationTest, StartsWithTheMenuOpenAndTheResultCommandsDisabled) {
  app->session().state.SpecSettings.fa1 = "0.25";  // left over from an earlier run
  screen->feedProbe([&] {
    EXPECT_TRUE(bar().active());
    EXPECT_EQ(bar().current(), 0);
    EXPECT_EQ(row(0).substr(0, 19), U"     Cправка       ");
    EXPECT_EQ(row(24).substr(0, 22), U" F2 Данные  F3 Режим  ");
    // "F3 Режим" is dimmed, "F2 Данные" is not.
    EXPECT_EQ(screen->cell(12, 24).attr, tui::colors::kStatusDisabled);
    EXPECT_EQ(screen->cell(1, 24).attr, tui::colors::kStatusShortcut);
    EXPECT_EQ(app->session().state.SpecSettings.fa1, "0.2");
    for (Command c = CmdModes; c <= CmdRomMap; ++c) EXPECT_FALSE(app->commandEnabled(c));
  });
  screen->feedKey(tui::altKey(U'x'));
  app->runApp();
  EXPECT_TRUE(screen->scriptDone());
}

TEST_F(ApplicationTest, EscAndDeadFunctionKeysLeaveTheMenuBarOpen) {
  screen->feedKeys({tui::kbEsc, tui::kbF3, tui::kbF9, tui::kbEsc});
  screen->feedProbe([&] {
    EXPECT_TRUE(bar().active());
    EXPECT_EQ(bar().openBox(), nullptr);
  });
  // The result menu shows all seven entries dimmed.
  screen->feedKey(tui::altKey(U'p'));
  screen->feedProbe([&] {
    ASSERT_NE(bar().openBox(), nullptr);
    EXPECT_TRUE(rowHas(2, U"режим"));
    const tui::Point origin = bar().openBox()->makeGlobal({0, 0});
    for (int item : {0, 2, 3, 4, 6, 7, 8}) {
      const tui::Cell c = screen->cell(origin.x + 3, origin.y + 1 + item);
      EXPECT_EQ(tui::foreground(c.attr), tui::DarkGray) << "item " << item;
    }
    EXPECT_TRUE(rowHas(24, U"Установка точности коэффициентов, режима вывода (файл,печать)"));
  });
  screen->feedKey(tui::kbEnter);  // disabled "режим": nothing happens
  screen->feedProbe([&] { EXPECT_NE(bar().openBox(), nullptr); });
  screen->feedKey(tui::altKey(U'x'));
  app->runApp();
  EXPECT_TRUE(screen->scriptDone());
}

TEST_F(ApplicationTest, HelpAndAboutOpenAndCloseWithEscBackToTheMenu) {
  screen->feedKey(tui::kbF1);
  screen->feedProbe([&] {
    EXPECT_TRUE(rowHas(1, U" Справка "));
    EXPECT_EQ(row(2).substr(7, 66),
              U"     Данная программа предназначена для расчета цифровых фильтров ");
    EXPECT_EQ(row(1 + 21).substr(7, 12), U"Пеледа-Лиу. ");
    EXPECT_EQ(row(24).substr(0, 30), U" Для продолжения нажмите Esc  ");
    EXPECT_FALSE(bar().active());
  });
  screen->feedKey(tui::kbEsc);
  screen->feedProbe([&] {
    EXPECT_TRUE(bar().active());
    EXPECT_FALSE(rowHas(1, U"Справка"));
    EXPECT_TRUE(rowHas(24, U"F2 Данные"));
  });
  // Alt+C drops "Справка"; the plain Latin a chooses "авторское право".
  screen->feedKey(tui::altKey(U'c'));
  screen->feedProbe([&] { EXPECT_TRUE(rowHas(24, U"Описание возможностей программы")); });
  screen->feedKey(tui::kbDown);
  screen->feedProbe([&] { EXPECT_TRUE(rowHas(24, U"Сведения о разработчике")); });
  screen->feedKey(U'a');
  screen->feedProbe([&] {
    EXPECT_TRUE(rowHas(5, U" Авторское право "));
    // Centred in the 50 columns of the text at dialog column 1.
    const std::u32string title = U"РАСЧЕТ РЕКУРСИВНЫХ ЦИФРОВЫХ ФИЛЬТРОВ";
    EXPECT_EQ(row(1 + 4 + 2).substr(13 + 1 + (50 - title.size()) / 2, title.size()), title);
    EXPECT_TRUE(rowHas(1 + 4 + 3, U"версия 1.0"));
  });
  screen->feedKey(tui::kbEsc);
  screen->feedProbe([&] { EXPECT_TRUE(bar().active()); });
  screen->feedKey(tui::altKey(U'x'));
  app->runApp();
  EXPECT_TRUE(screen->scriptDone());
}

// The application decides what follows the specification dialog: the result
// menu after a design, the dialog again after a refused one.
TEST_F(ApplicationTest, ADesignOpensTheResultMenuAndARefusedOneTheDialogAgain) {
  auto resultsEnabled = [&] {
    for (Command c = CmdModes; c <= CmdRomMap; ++c)
      if (!app->commandEnabled(c)) return false;
    return true;
  };
  auto dialogShown = [&] {
    for (int y = 0; y < 25; ++y)
      if (rowHas(y, U"Ввод данных для расчета фильтра")) return true;
    return false;
  };
  screen->feedKeys({tui::kbF2, tui::kbEnter});  // the defaults design
  screen->feedProbe([&] {
    ASSERT_NE(bar().openBox(), nullptr);
    EXPECT_EQ(bar().current(), 2);  // "Результат"
    EXPECT_TRUE(resultsEnabled());
    EXPECT_TRUE(app->session().state.hasDesign());
  });
  // Butterworth band-pass with a very narrow lower transition band: too many
  // sections.
  screen->feedKeys(
      {tui::kbEsc, tui::kbEsc, tui::kbF2, tui::kbTab, tui::kbUp, tui::kbUp, tui::kbTab});
  screen->feedText(U"0.29");
  screen->feedKey(tui::kbEnter);
  screen->feedProbe([&] { EXPECT_TRUE(rowHas(24, U"Количество звеньев больше 20")); });
  screen->feedKey(tui::kbEnter);
  screen->feedProbe([&] {
    EXPECT_TRUE(dialogShown());
    EXPECT_FALSE(resultsEnabled());
    EXPECT_FALSE(app->session().state.hasDesign());
  });
  screen->feedKey(tui::kbEsc);  // cancelled: back to the menu bar
  screen->feedProbe([&] {
    EXPECT_FALSE(dialogShown());
    EXPECT_TRUE(bar().active());
    EXPECT_EQ(bar().openBox(), nullptr);
  });
  screen->feedKey(tui::altKey(U'x'));
  app->runApp();
  EXPECT_TRUE(screen->scriptDone());
}

}  // namespace
}  // namespace iir
