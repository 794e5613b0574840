// The program's screens, whole and row by row, against golden files: the
// specification dialog of each filter type, the open result menu, the modes
// and plot range dialogs, each report's first page, the help and the about
// window. A label moved by a column fails here even when every text is still
// on its row.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application.hpp"
#include "shell/commands.hpp"
#include "support/golden.hpp"

namespace iir {
namespace {

using testing::expectGolden;
using testing::screenRows;

TEST(Screens, EveryDialogWindowAndReportMatchesItsGoldenFile) {
  auto owned = std::make_unique<tui::MemoryScreen>(80, 25);
  tui::MemoryScreen& screen = *owned;
  Application app(std::move(owned));
  std::map<std::string, std::vector<std::string>> shown;
  auto capture = [&](const std::string& name) {
    screen.feedProbe([&shown, &screen, name] { shown[name] = screenRows(screen); });
  };

  // The dialog of every type; the band-pass one (the default) is designed.
  const char* typeNames[] = {"lowpass", "highpass", "bandstop", "bandpass"};
  const std::uint16_t types[] = {0, 1, 3, 2};
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t type = types[i];
    screen.feedProbe([&app, type] { app.session().state.SpecSettings.filterType = type; });
    screen.feedKey(tui::kbF2);
    capture(std::string("specification_") + typeNames[i]);
    if (type != 2) screen.feedKey(tui::kbEsc);
  }
  screen.feedKey(tui::kbEnter);  // designs and opens the result menu
  capture("result_menu");
  screen.feedKey(tui::kbEsc);

  const struct {
    tui::KeyCode key;
    const char* name;
  } windows[] = {{tui::kbF3, "modes_dialog"},      {tui::kbF4, "plot_range_dialog"},
                 {tui::kbF7, "parameters_report"}, {tui::kbF8, "coefficients_report"},
                 {tui::kbF9, "rom_map_report"},    {tui::kbF1, "help_window"}};
  for (const auto& window : windows) {
    screen.feedKey(window.key);
    capture(window.name);
    screen.feedKey(tui::kbEsc);
  }
  screen.feedKey(tui::altKey(U'c'));
  screen.feedKey(U'a');
  capture("about_window");
  screen.feedKey(tui::kbEsc);
  screen.feedKey(tui::altKey(U'x'));

  app.runApp();
  ASSERT_TRUE(screen.scriptDone());

  const char* expected[] = {"specification_lowpass",
                            "specification_highpass",
                            "specification_bandstop",
                            "specification_bandpass",
                            "result_menu",
                            "modes_dialog",
                            "plot_range_dialog",
                            "parameters_report",
                            "coefficients_report",
                            "rom_map_report",
                            "help_window",
                            "about_window"};
  for (const char* name : expected) {
    SCOPED_TRACE(name);
    ASSERT_EQ(shown.count(name), 1u) << "never shown";
    expectGolden(name, shown[name]);
  }
}

}  // namespace
}  // namespace iir
