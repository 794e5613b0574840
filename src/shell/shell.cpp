/*
 * Builds the program's menu tree and status-line definitions and runs the loop that dispatches
 * menu commands. The Shell constructor installs the background, the status line and an AppMenuBar,
 * and keeps a raw pointer to the bar in bar_. runApp disables the result commands and opens the
 * bar before entering run(). Any command event that Program::handleEvent leaves in place is looked
 * up in the CommandTable and cleared, and the NextStep the action returns decides what opens next.
 * Control therefore comes back to the menu after each action.
 */
#include "shell/shell.hpp"

#include "shell/background.hpp"
#include "shell/commands.hpp"

namespace iir {

using tui::Event;
using tui::MenuItem;
using tui::StatusItem;

tui::Menu makeMainMenu() {
  // The hot letters of "Справка", "справка", "авторское право", "Данные" and
  // "Результат" are Latin look-alikes, so Alt+C, Alt+A, Alt+P and the plain
  // c and a work whatever the keyboard layout.
  tui::Menu help{{
      MenuItem::item("~c~правка", CmdHelp, tui::kbF1, hcHelpItem, "F1"),
      MenuItem::item("~a~вторское право", CmdAbout, tui::kbNoKey, hcAboutItem, ""),
  }};
  tui::Menu results{{
      MenuItem::item("~р~ежим", CmdModes, tui::kbF3, hcModesItem, "F3"),
      MenuItem::separator(),
      MenuItem::item("~а~мплитудно-частотная хар-ка", CmdMagnitude, tui::kbF4, hcMagnitudeItem,
                     "F4"),
      MenuItem::item("~п~ереходная хар-ка", CmdStep, tui::kbF5, hcStepItem, "F5"),
      MenuItem::item("~и~мпульсная хар-ка", CmdImpulse, tui::kbF6, hcImpulseItem, "F6"),
      MenuItem::separator(),
      MenuItem::item("пара~м~етры фильтра", CmdParameters, tui::kbF7, hcParametersItem, "F7"),
      MenuItem::item("коэф-ты п~е~редаточной функции", CmdCoefficients, tui::kbF8,
                     hcCoefficientsItem, "F8"),
      MenuItem::item("коэф-ты П~З~У", CmdRomMap, tui::kbF9, hcRomMapItem, "F9"),
  }};
  // Each bar entry carries one of the hcMenu contexts, which is what AppMenuBar::open matches to
  // find the submenu to drop.
  return tui::Menu{{
      MenuItem::sub("   ~C~правка   ", hcMenuHelp, std::move(help)),
      MenuItem::item("   Д~a~нные   ", CmdSpecify, tui::kbF2, hcMenuData, "F2"),
      MenuItem::sub("   ~P~езультат   ", hcMenuResult, std::move(results)),
      MenuItem::item("   ~В~ыход   ", tui::cmQuit, tui::altKey(U'x'), hcMenuQuit, ""),
  }};
}

// Each StatusDef covers an inclusive range of help contexts, and `one` builds a range of a single
// context holding one text-only item. The first range, 0..1009, also covers the bar-entry contexts
// 1000..1003, so the function-key list shows while the bar is open. The range 1100..1109 serves
// both the help window and the about window.
std::vector<tui::StatusDef> makeStatusDefs() {
  auto text = [](const char* t) { return StatusItem::make(t); };
  auto one = [&](HelpContext h, const char* t) { return tui::StatusDef{h, h, {text(t)}}; };
  return {
      {0,
       1009,
       {StatusItem::make("~F2~ Данные", tui::kbNoKey, CmdSpecify),
        StatusItem::make("~F3~ Режим", tui::kbNoKey, CmdModes),
        StatusItem::make("~F4-F6~ АЧХ,ПХ,ИХ", tui::kbNoKey, CmdMagnitude),
        StatusItem::make("~F7-F9~ Коэффициенты", tui::kbNoKey, CmdCoefficients),
        StatusItem::make("~Alt-X~ Выход", tui::kbNoKey, tui::cmQuit)}},
      one(hcHelpItem, "Описание возможностей программы"),
      one(hcAboutItem, "Сведения о разработчике"),
      {1100, 1109, {StatusItem::make("Для продолжения нажмите ~Esc~", tui::kbEsc, tui::cmCancel)}},
      {1020,
       1029,
       {text("~Tab(Shift-Tab)~ Следующее (предыдущее) поле ввода"), text("~\u2193\u2191~ Выбор"),
        StatusItem::make("~Esc~ Отмена ввода", tui::kbEsc, tui::cmCancel)}},
      one(1030, "Установка точности коэффициентов, режима вывода (файл,печать)"),
      one(1031, "Построение амплитудно-частотной характеристики"),
      one(1032, "Построение переходной характеристики"),
      one(1033, "Построение импульсной характеристики"),
      one(1034, "Просмотр параметров фильтра"),
      one(1035, "Просмотр коэффициентов передаточной функции фильтра"),
      one(1036, "Просмотр коэффициентов ПЗУ (реализация в виде структуры Пеледа-Лиу)"),
  };
}

// resetLastRun comes first so that lastRunClosedEmpty describes only this event. If the bar's run
// ended without a choice, cmMenu is queued and the bar reopens.
void AppMenuBar::handleEvent(Event& event) {
  resetLastRun();
  MenuBar::handleEvent(event);
  if (lastRunClosedEmpty()) putEvent(Event::commandEvent(tui::cmMenu));
}

// Finds the top-level item whose help context is `entry` and drops its submenu, with the same
// reopening rule as handleEvent. An unknown context falls back to queuing cmMenu, which opens the
// bar itself.
void AppMenuBar::open(tui::HelpContext entry) {
  const auto& items = menu().items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].helpCtx != entry) continue;
    resetLastRun();
    dropDown(static_cast<int>(i));
    if (lastRunClosedEmpty()) putEvent(Event::commandEvent(tui::cmMenu));
    return;
  }
  putEvent(Event::commandEvent(tui::cmMenu));
}

Shell::Shell(std::unique_ptr<tui::Screen> screen, CommandTable commands)
    : Program(std::move(screen)), commands_(std::move(commands)) {
  desktop().setBackground(std::make_unique<DesktopBackground>(desktop().extent()));
  setStatusLine(std::make_unique<tui::StatusLine>(
      tui::Rect{0, tui::kLayoutHeight - 1, tui::kLayoutWidth, tui::kLayoutHeight},
      makeStatusDefs()));
  auto bar = std::make_unique<AppMenuBar>(tui::Rect{0, 0, tui::kLayoutWidth, 1}, makeMainMenu());
  // bar_ is taken before ownership moves into the program, so it is a non-owning pointer that
  // stays valid as long as the program keeps the bar.
  bar_ = bar.get();
  setMenuBar(std::move(bar));
}

// The result commands are disabled first so they already show as disabled the first time the bar
// opens. cmMenu is passed straight to handleEvent rather than queued.
void Shell::runApp() {
  disableCommands(resultCommands());
  Event open = Event::commandEvent(tui::cmMenu);
  handleEvent(open);
  run();
}

// The event is cleared before the action runs, so nothing later sees the command. A command with
// no entry in the table leads back to the menu bar.
void Shell::handleEvent(Event& event) {
  Program::handleEvent(event);
  if (event.what != tui::evCommand) return;
  const auto action = commands_.find(event.command);
  event.clear();
  openNext(action != commands_.end() ? action->second(*this) : NextStep::menuBar());
}

// MenuBar reopens the bar at once through handleEvent. Submenu reads value as a bar entry's help
// context. Command is queued with putEvent, so it runs on a later pass of the loop.
void Shell::openNext(const NextStep& next) {
  switch (next.kind) {
    case NextStep::Kind::MenuBar: {
      Event open = Event::commandEvent(tui::cmMenu);
      handleEvent(open);
      break;
    }
    case NextStep::Kind::Submenu:
      bar_->open(static_cast<tui::HelpContext>(next.value));
      break;
    case NextStep::Kind::Command:
      putEvent(Event::commandEvent(static_cast<tui::Command>(next.value)));
      break;
  }
}

}  // namespace iir
