/*
 * Tests the filter specification dialog on an in-memory screen by queueing keys and probe
 * callbacks first and running the dialog afterwards. probe callbacks queued between keys inspect
 * the screen at that point of the script; the picture checks after each arrow key depend on this.
 * The fixture's run() builds a SpecificationDialog over settings_, so edits land in that record
 * whichever way the dialog ends. SpecificationActionTest goes one level up: runSpecificationDialog
 * over a SharedState, checking the outcome and the current filter record.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "input/specification_dialog.hpp"
#include "input/type_picture_art.hpp"
#include "shell/commands.hpp"
#include "support/screen_test.hpp"
#include "tui/palette.hpp"
#include "tui/program.hpp"
#include "tui/screen.hpp"
#include "tui/text.hpp"

namespace iir {
namespace {

using namespace iir::tui;

// The dialog fills the desktop, which starts on screen row 1.
constexpr int kDialogTop = 1;
// Screen row of the alert line. The refusal tests read it before the alert and compare it again
// after the alert is answered.
constexpr int kBottomRow = 24;

class SpecificationDialogTest : public iir::testing::ScreenTest {
 protected:
  // Runs the dialog on `settings_` with the input script already fed.
  Command run() {
    // The dialog edits settings_ in place; EditsSurviveCancel shows the edits stay even when the
    // dialog is cancelled.
    SpecificationDialog dialog(settings_);
    // Returns the command that ended the dialog: cmCancel for Esc, cmOK for an accepted Enter.
    return program_->execView(dialog);
  }
  SpecSettingsRecord settings_;
};

// The picture area of the screen against the art of `type`, with colour 1
// and 2 the dialog's passive and active frame colours.
void expectPicture(const MemoryScreen& screen, int type) {
  // Counts every mismatched cell and checks the total once, so a wrong picture gives a single
  // failure and not hundreds.
  SCOPED_TRACE(::testing::Message() << "picture " << type);
  const PictureArt art = typePictureArt(type);
  const Palette& p = Palette::grayDialog();
  int wrong = 0;
  for (int row = 0; row < kPictureHeight; ++row) {
    for (int col = 0; col < kPictureWidth; ++col) {
      // The picture's top-left corner is screen column 32, one row below the dialog title.
      const Cell cell = screen.cell(32 + col, kDialogTop + 1 + row);
      // Art colour 2 must show with the active frame attribute; any other value must show with the
      // passive one.
      const Attr want = art[row][col].colour == 2 ? p.frameActive : p.framePassive;
      if (cell.ch != art[row][col].ch || cell.attr != want) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The default record is band-pass (type 2) with Fa1 0.2, Fp1 0.3, Fa2 0.8, Fp2 0.7, Ap 0.1 and Aa
// 45.
TEST_F(SpecificationDialogTest, OpensWithTheSettingsAndTheBandPassPicture) {
  probe([&] {
    EXPECT_TRUE(rowHas(*screen_, kDialogTop, "Ввод данных для расчета фильтра"));
    const int edges1 = kDialogTop + 14, edges2 = kDialogTop + 15;
    EXPECT_TRUE(rowHas(*screen_, edges1, "подавления слева,  Fa1="));
    EXPECT_TRUE(rowHas(*screen_, edges1, "пропускания слева,  Fp1="));
    EXPECT_TRUE(rowHas(*screen_, edges2, "подавления справа, Fa2="));
    EXPECT_TRUE(rowHas(*screen_, edges2, "пропускания справа, Fp2="));
    // The single-edge label form with "Fa=" belongs to low-pass and high-pass only.
    EXPECT_FALSE(rowHas(*screen_, edges1, "Fa= "));
    // Reads an 11-cell input field starting at column 28; find returning 1 means the value begins
    // after the field's leading blank.
    EXPECT_EQ(screen_->cells().rowText(edges1, 28, 11).find("0.2"), 1u);
    EXPECT_EQ(screen_->cells().rowText(edges1, 66, 11).find("0.3"), 1u);
    EXPECT_EQ(screen_->cells().rowText(edges2, 28, 11).find("0.8"), 1u);
    EXPECT_EQ(screen_->cells().rowText(edges2, 66, 11).find("0.7"), 1u);
    EXPECT_TRUE(rowHas(*screen_, kDialogTop + 17, "Ap ="));
    EXPECT_EQ(screen_->cells().rowText(kDialogTop + 17, 60, 11).find("0.1"), 1u);
    EXPECT_EQ(screen_->cells().rowText(kDialogTop + 18, 60, 11).find("45"), 1u);
    expectPicture(*screen_, 2);
    // Outline bright white, labels black, both on light grey ("Ap" at picture 25, 1).
    EXPECT_EQ(screen_->cell(32 + 14, kDialogTop + 1).attr, makeAttr(White, LightGray));
    EXPECT_EQ(screen_->cell(32 + 25, kDialogTop + 2).attr, makeAttr(Black, LightGray));
  });
  screen_->feedKey(kbEsc);
  EXPECT_EQ(run(), cmCancel);
}

// Types run 0 low-pass, 1 high-pass, 2 band-pass, 3 band-stop. Up steps down from the default 2,
// and three Downs from 0 reach 3.
TEST_F(SpecificationDialogTest, TypeSwitchesLabelsFieldsAndPicture) {
  const int edges1 = kDialogTop + 14, edges2 = kDialogTop + 15;
  // The focus starts on the filter-type cluster: arrows change the type.
  screen_->feedKey(kbUp);  // high-pass
  probe([&] { expectPicture(*screen_, 1); });
  screen_->feedKey(kbUp);  // low-pass
  probe([&] {
    expectPicture(*screen_, 0);
    EXPECT_TRUE(rowHas(*screen_, edges1, "подавления,         Fa="));
    EXPECT_TRUE(rowHas(*screen_, edges1, "пропускания,         Fp="));
    EXPECT_FALSE(rowHas(*screen_, edges1, "Fa1="));
    EXPECT_FALSE(rowHas(*screen_, edges2, "Fa2="));
    EXPECT_FALSE(rowHas(*screen_, edges2, "0.8"));
    EXPECT_FALSE(rowHas(*screen_, edges2, "0.7"));
    EXPECT_EQ(settings_.filterType, 0);
    EXPECT_EQ(settings_.fa2, "0.8");  // hidden texts stay
  });
  screen_->feedKeys({kbDown, kbDown, kbDown});  // band-stop
  probe([&] {
    expectPicture(*screen_, 3);
    EXPECT_TRUE(rowHas(*screen_, edges2, "подавления справа, Fa2="));
    // The Fa2 text hidden while the type was low-pass comes back unchanged.
    EXPECT_EQ(screen_->cells().rowText(edges2, 28, 11).find("0.8"), 1u);
  });
  screen_->feedKey(kbEsc);
  EXPECT_EQ(run(), cmCancel);
  // An arrow change of the type is kept even though the dialog is cancelled.
  EXPECT_EQ(settings_.filterType, 3);
}

TEST_F(SpecificationDialogTest, TabSkipsTheHiddenEdgeFields) {
  // Each case tabs from the type cluster to the field whose text it then overwrites. For type 3:
  // approximation, Fa1, Fp1, Fa2, Fp2, Ap, Aa gives 7 tabs. For type 1 the two hidden fields drop
  // out, so Aa is 5 tabs.
  struct Case {
    std::uint16_t type;
    int tabs;  // from the type cluster
    std::string SpecSettingsRecord::*field;
  };
  // Tab order: approximation, Fa1, Fp1, [Fa2, Fp2,] Ap, Aa, buttons, type.
  const Case cases[] = {
      {2, 4, &SpecSettingsRecord::fa2},
      {0, 4, &SpecSettingsRecord::ap},
      {3, 7, &SpecSettingsRecord::aa},
      {1, 5, &SpecSettingsRecord::aa},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type);
    // Resets to defaults so each case starts on a fresh record with only its own type changed.
    settings_ = {};
    settings_.filterType = c.type;
    for (int i = 0; i < c.tabs; ++i) screen_->feedKey(kbTab);
    screen_->feedText(U"12");  // replaces the selected text
    screen_->feedKey(kbEsc);
    EXPECT_EQ(run(), cmCancel);
    EXPECT_EQ(settings_.*c.field, "12");
  }
}

TEST_F(SpecificationDialogTest, EditsSurviveCancel) {
  // The first Tab reaches the approximation cluster and Up moves it from the default 2 to 1. The
  // second Tab lands on Fa1 with its text selected.
  screen_->feedKeys({kbTab, kbUp, kbTab});  // Chebyshev, then the Fa1 field
  screen_->feedText(U"0.25");
  screen_->feedKey(kbEsc);
  EXPECT_EQ(run(), cmCancel);
  EXPECT_EQ(settings_.approximation, 1);
  EXPECT_EQ(settings_.fa1, "0.25");
  // Fp1 was never focused, so it keeps its default.
  EXPECT_EQ(settings_.fp1, "0.3");
}

// Confirms `settings_` with Enter; when refused, the alert is checked and
// answered and the dialog left with Esc.
struct ConfirmCase {
  const char* name;
  std::function<void(SpecSettingsRecord&)> edit;
  bool refused;
};

// Aa 150 against 149.9 brackets the attenuation limit. "low-pass Fp = Fa" sets Fa1 to 0.3, equal
// to the default Fp1. The 0.995 pair shows the same edge refused for Chebyshev but accepted for
// Butterworth.
TEST_F(SpecificationDialogTest, ConfirmIsRefusedWithAlert17ForValuesThatCannotBeDesigned) {
  const ConfirmCase cases[] = {
      {"defaults", [](SpecSettingsRecord&) {}, false},
      {"low-pass Fp = Fa", [](SpecSettingsRecord& s) { s.filterType = 0, s.fa1 = "0.3"; }, true},
      {"Aa 150", [](SpecSettingsRecord& s) { s.aa = "150"; }, true},
      {"Aa 149.9", [](SpecSettingsRecord& s) { s.aa = "149.9"; }, false},
      {"Chebyshev Fa 0.995",
       [](SpecSettingsRecord& s) { s.approximation = 1, s.filterType = 0, s.fa1 = "0.995"; }, true},
      {"Butterworth Fa 0.995",
       [](SpecSettingsRecord& s) { s.approximation = 0, s.filterType = 0, s.fa1 = "0.995"; },
       false},
      // Beyond the ordering rules: the design itself cannot take these.
      {"Ap 0", [](SpecSettingsRecord& s) { s.ap = "0"; }, true},
      {"negative Ap", [](SpecSettingsRecord& s) { s.ap = "-1"; }, true},
      {"zero edge", [](SpecSettingsRecord& s) { s.filterType = 0, s.fp1 = "0"; }, true},
      {"negative edge", [](SpecSettingsRecord& s) { s.filterType = 1, s.fa1 = "-0.2"; }, true},
      {"Butterworth edge 1",
       [](SpecSettingsRecord& s) { s.approximation = 0, s.filterType = 0, s.fa1 = "1"; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings_ = {};
    c.edit(settings_);
    // Snapshot used to check that neither a refused nor an accepted confirm rewrites the record.
    const SpecSettingsRecord before = settings_;
    std::string statusRow;
    // Captures the alert row before Enter so the restored text can be compared once the alert is
    // answered.
    probe([&] { statusRow = screen_->rowText(kBottomRow); });
    screen_->feedKey(kbEnter);
    // A refusal needs three keys: Enter raises the alert, a second Enter answers it, and Esc
    // leaves the dialog.
    if (c.refused) {
      probe([&] { EXPECT_TRUE(rowHas(*screen_, kBottomRow, "Противоречие в данных")); });
      screen_->feedKey(kbEnter);
      probe([&] {
        EXPECT_EQ(screen_->rowText(kBottomRow), statusRow);  // the row comes back
        EXPECT_TRUE(rowHas(*screen_, kDialogTop, "Ввод данных для расчета фильтра"));
      });
      screen_->feedKey(kbEsc);
    }
    EXPECT_EQ(run(), c.refused ? cmCancel : cmOK);
    // Checks that every queued key was read; a leftover Enter here would mean the dialog closed
    // early.
    EXPECT_TRUE(screen_->scriptDone());
    EXPECT_EQ(settings_.fa1, before.fa1);
    EXPECT_EQ(settings_.ap, before.ap);
    EXPECT_EQ(settings_.filterType, before.filterType);
  }
}

// The whole action: the design, the shared state and how the dialog ended.
class SpecificationActionTest : public SpecificationDialogTest {
 protected:
  // Runs the full action over state_, which keeps both the settings texts and the current filter
  // between calls.
  SpecificationOutcome action() { return runSpecificationDialog(*program_, state_); }
  SharedState state_;
};

TEST_F(SpecificationActionTest, DefaultsDesignAndLeadIntoTheResultMenu) {
  screen_->feedKey(kbEnter);
  EXPECT_EQ(action(), SpecificationOutcome::Designed);
  SharedState& state = state_;
  ASSERT_TRUE(state.hasDesign());
  EXPECT_EQ(state.CurrentFilter->spec.approximation, Approximation::Elliptic);
  EXPECT_EQ(state.CurrentFilter->spec.type, FilterType::BandPass);
  // Exact equality holds because the default text "0.1" is parsed to the same long double as the
  // literal 0.1L.
  EXPECT_EQ(state.CurrentFilter->spec.ap, 0.1L);
  const Edges expected{0.2L, 0.8L, 0.3L, 0.7L};  // Fa1, Fa2, Fp1, Fp2
  EXPECT_EQ(state.CurrentFilter->spec.edges, expected);
}

TEST_F(SpecificationActionTest, CancelKeepsTheOldDesign) {
  // The first run designs the defaults, so the cancel below has a design to keep.
  screen_->feedKey(kbEnter);
  action();
  const FilterRecord designed = *state_.CurrentFilter;
  // Two tabs from the type cluster reach Fa1; its text is replaced with 0.1.
  screen_->feedKeys({kbTab, kbTab});
  screen_->feedText(U"0.1");
  screen_->feedKey(altKey(U'м'));  // the button "Меню"
  EXPECT_EQ(action(), SpecificationOutcome::Cancelled);
  // Leaving through the "Меню" button keeps the earlier design. Only the settings text shows the
  // edit, and the stored edge stays 0.2.
  EXPECT_TRUE(*state_.CurrentFilter == designed);
  EXPECT_EQ(state_.SpecSettings.fa1, "0.1");
  EXPECT_EQ(state_.CurrentFilter->spec.edges[kFa1], 0.2L);

  // Opened again, the dialog shows the edit.
  probe([&] { EXPECT_EQ(screen_->cells().rowText(kDialogTop + 14, 28, 11).find("0.1"), 1u); });
  screen_->feedKey(kbEsc);
  action();
  EXPECT_TRUE(screen_->scriptDone());
}

// A refused design replaces the earlier one, unlike a cancel. CurrentFilter then holds the refused
// spec, and hasDesign turns false.
TEST_F(SpecificationActionTest, TooManySectionsAlertsAndIsRefused) {
  screen_->feedKey(kbEnter);  // a complete design first
  ASSERT_EQ(action(), SpecificationOutcome::Designed);

  // Butterworth band-pass with a very narrow lower transition band.
  screen_->feedKeys({kbTab, kbUp, kbUp, kbTab});
  screen_->feedText(U"0.29");
  screen_->feedKey(kbEnter);
  probe([&] { EXPECT_TRUE(rowHas(*screen_, kBottomRow, "Количество звеньев больше 20")); });
  // Answers the alert; the action then ends by itself with Refused, with no Esc needed.
  screen_->feedKey(kbEnter);
  EXPECT_EQ(action(), SpecificationOutcome::Refused);
  SharedState& state = state_;
  ASSERT_TRUE(state.CurrentFilter);
  EXPECT_TRUE(state.CurrentFilter->refused());
  EXPECT_FALSE(state.hasDesign());
  EXPECT_EQ(state.SpecSettings.fa1, "0.29");
  EXPECT_EQ(state.SpecSettings.approximation, 0);
  EXPECT_EQ(state.CurrentFilter->spec.edges[kFa1], 0.29L);
}

}  // namespace
}  // namespace iir
