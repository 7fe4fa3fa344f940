// The construction prompt: the state chosen from the selection for each construction type, the
// record of every state with its labels from the program's string list 3, and the opening of
// window 11 (a prompt of another state closed first, an open one kept and brought forward).
#include "ui/dialogs/cadpalette/construction_prompt.h"

#include "geometry/constructions/construction_io.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for the prompt window. The hooks add their names to calls and keep what they were
// given, while "open" works both ways: the close and open hooks change it, and a test may set it
// to pretend that a window is already there.
struct Seen {
  std::vector<std::string> calls;
  bool open = false;
  PromptSelection sel;
  PromptRecord opened{};
  // The palette state at the moment the open hook ran, which cannot be told afterwards from the
  // final state.
  int32_t stateAtOpen = 0;
};
Seen gSeen;

// Joins the recorded calls with commas, as in "close,open", so one comparison checks which calls
// were made, how many and in what order.
std::string Calls() {
  std::string s;
  for (const std::string& c : gSeen.calls) s += (s.empty() ? "" : ",") + c;
  return s;
}

class ConstructionPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
    gSeen = Seen{};
    PromptWindowHooks h;
    h.isOpen = [] { return gSeen.open; };
    h.close = [] {
      gSeen.calls.push_back("close");
      gSeen.open = false;
    };
    h.showInFront = [] { gSeen.calls.push_back("front"); };
    h.resetPreSelection = [] { gSeen.calls.push_back("preselection"); };
    h.openAndSetUp = [](const PromptRecord& rec) {
      gSeen.calls.push_back("open");
      gSeen.open = true;
      gSeen.opened = rec;
      gSeen.stateAtOpen = GetPaletteState();
      return true;
    };
    h.selection = [] { return gSeen.sel; };
    SetPromptWindowHooks(h);
    // StartConstructionPrompt refuses to begin while a tool is active, so each test has to start
    // from the resting state, and TearDown restores it for the next one.
    SetPaletteState(kPromptToolResting);
  }
  void TearDown() override {
    SetPromptWindowHooks(PromptWindowHooks{});
    SetPaletteState(kPromptToolResting);
    if (lang_ > 0) CloseResFile(lang_);
  }
  int16_t lang_ = -1;
};

// Pins the byte layout. An entry takes 266 bytes: shown at 0, the kind at 1, the label's length
// byte at 5 with up to 255 characters after it, the format at 261 and the label's active flag at
// 265. The second entry therefore starts at byte 266, and its length byte is 266 + 5 = 271.
TEST(ConstructionPromptRecord, IsPackedWithItsFieldsWhereTheRecordPutsThem) {
  PromptRecord r = EmptyPromptRecord();
  // The 300 characters are more than the single length byte can count, so the label must be cut to
  // 255 without running into the format that follows it.
  SetPromptEntry(r.entries[1], kPromptFieldNumber, kPromptFormatNumber, std::string(300, 'a'), true);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
  EXPECT_EQ(bytes[266], 1);                       // entry 2 shown
  EXPECT_EQ(bytes[267], kPromptFieldNumber);      // its kind, little-endian
  EXPECT_EQ(bytes[271], 255) << "a label holds at most 255 characters";
  EXPECT_EQ(bytes[266 + 261], kPromptFormatNumber);
  EXPECT_EQ(bytes[266 + 265], 1);                 // label active
  EXPECT_EQ(PromptEntryLabel(r.entries[1]).size(), 255u);
}

TEST(ConstructionPromptState, ChosenFromTheSelectedGeometry) {
  // The columns are the construction type, then the selected points, lines, circles and curves,
  // then the state expected, where 40 means that nothing suits. The order of the tests inside
  // matters: for type 0, three lines, five circles and a curve still give 4, because two lines are
  // looked for first. For type 2, curves do not help: one line with five curves gives 40.
  struct Case {
    int32_t type, p, l, c, k, state;
  } cases[] = {
      {0, 0, 2, 0, 0, 4},   {0, 0, 3, 5, 1, 4},   {0, 0, 1, 1, 0, 5},  {0, 0, 1, 0, 1, 36},
      {0, 0, 1, 0, 0, 40},  {0, 0, 0, 2, 0, 6},   {0, 0, 0, 1, 1, 37}, {0, 0, 0, 1, 0, 40},
      {0, 0, 0, 0, 2, 38},  {0, 0, 0, 0, 1, 40},  {0, 5, 0, 0, 0, 40},  // points make no point
      {1, 2, 0, 0, 0, 16},  {1, 1, 0, 1, 0, 17},  {1, 1, 0, 0, 0, 40},  // one point alone: nothing
      {1, 0, 0, 2, 0, 18},  {1, 0, 0, 1, 0, 40},  {1, 0, 4, 0, 0, 40},
      {2, 0, 2, 1, 0, 23},  // two lines and a circle: tangent to all three, not 27
      {2, 1, 1, 1, 0, 23},  {2, 3, 0, 0, 0, 23},  {2, 0, 2, 0, 0, 27},  {2, 0, 1, 1, 0, 28},
      {2, 1, 1, 0, 0, 25},  {2, 0, 0, 2, 0, 29},  {2, 1, 0, 1, 0, 26},  {2, 2, 0, 0, 0, 24},
      {2, 1, 0, 0, 0, 40},  {2, 0, 1, 0, 5, 40},  {3, 2, 2, 2, 2, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " P" << c.p << " L" << c.l << " C" << c.c << " K" << c.k);
    EXPECT_EQ(ConstructionStateFor(c.type, PromptSelection{c.p, c.l, c.c, c.k}), c.state);
  }
}

TEST_F(ConstructionPrompt, EveryStatesRecordHasItsEntriesLabelsAndActiveLabels) {
  // A null label means that the entry is not shown, and an empty list of flags means that no label
  // is active.
  struct Case {
    int32_t state;
    const char* labels[3];
    bool active[3];
  } cases[] = {
      {4, {"Line", "Line", nullptr}, {}},
      {36, {"Line", "Curve", nullptr}, {}},
      {5, {"Line", "Circle", nullptr}, {}},
      {6, {"Circle", "Circle", nullptr}, {}},
      {37, {"Circle", "Curve", nullptr}, {}},
      {38, {"Curve", "Curve", nullptr}, {}},
      {16, {"Point", "Point", nullptr}, {true, true, false}},
      {17, {"Point", "Circle", nullptr}, {}},
      {18, {"Circle", "Circle", nullptr}, {}},
      {23, {"Entity", "Entity", "Entity"}, {true, true, true}},
      {22, {"Entity", "Entity", "Entity"}, {true, true, true}},
      {24, {"Point", "Point", "Radius"}, {true, true, false}},
      {25, {"Point", "Line", "Radius"}, {}},
      {26, {"Point", "Circle", "Radius"}, {}},
      {27, {"Line", "Line", "Radius"}, {}},
      {28, {"Line", "Circle", "Radius"}, {}},
      {29, {"Circle", "Circle", "Radius"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    PromptRecord r;
    ASSERT_TRUE(ConstructionPromptFor(c.state, &r));
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i + 1);
      const PromptEntry& e = r.entries[i];
      if (!c.labels[i]) {
        EXPECT_EQ(int32_t(e.shown), 0);
        continue;
      }
      // The casts copy the fields: EXPECT_EQ takes its arguments by reference, and a field of a
      // packed record may not be aligned for one.
      EXPECT_EQ(int32_t(e.shown), 1);
      EXPECT_EQ(PromptEntryLabel(e), c.labels[i]);
      // The third entry is a number only for states 24 to 29, the ones with a radius. States 36 to
      // 38 are above 24 as well, but they have no third label and have already left the loop body
      // by the continue.
      const bool number = i == 2 && c.state >= 24;
      EXPECT_EQ(int32_t(e.fieldKind), number ? kPromptFieldNumber : kPromptFieldGeo);
      EXPECT_EQ(int32_t(e.format), number ? kPromptFormatNumber : kPromptFormatGeo);
      EXPECT_EQ(e.labelActive != 0, c.active[i]);
    }
    EXPECT_EQ(int32_t(r.entries[3].shown), 0) << "entry 4 is never shown";
    EXPECT_EQ(int32_t(r.extraFields), 0);
    EXPECT_EQ(int32_t(r.altLayout), 0);
  }
  PromptRecord r;
  // These states have no record. Among them is 40, the answer for an unsuitable selection, so such
  // a selection ends without a prompt.
  for (int32_t state : {0, 3, 15, 20, 34, 39, 40}) EXPECT_FALSE(ConstructionPromptFor(state, &r)) << state;
}

TEST_F(ConstructionPrompt, TwoSelectedPointsOpenTheLinePromptWithTwoActiveGeometryFields) {
  gSeen.sel = PromptSelection{2, 0, 0, 0};
  // Two points with type 1 choose state 16, whose record has two geometry entries and no third.
  ASSERT_TRUE(StartConstructionPrompt(1));
  EXPECT_EQ(Calls(), "open");
  EXPECT_EQ(GetPaletteState(), 16);
  EXPECT_EQ(gSeen.stateAtOpen, 16) << "the state is set before the window is set up";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(int32_t(gSeen.opened.entries[i].fieldKind), kPromptFieldGeo);
    EXPECT_EQ(int32_t(gSeen.opened.entries[i].labelActive), 1);
  }
  EXPECT_EQ(int32_t(gSeen.opened.entries[2].shown), 0);
  // Another prompt while a tool is active starts nothing.
  gSeen.calls.clear();
  EXPECT_FALSE(StartConstructionPrompt(2));
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(GetPaletteState(), 16);
}

TEST_F(ConstructionPrompt, AnUnsuitableSelectionOrAnOpenPromptWindowOpensNothing) {
  gSeen.sel = PromptSelection{1, 0, 0, 0};
  // One point alone gives state 40, which has no record, so the palette state is left resting and
  // no hook that records a call is run.
  EXPECT_FALSE(StartConstructionPrompt(1));
  EXPECT_EQ(GetPaletteState(), kPromptToolResting);
  EXPECT_EQ(Calls(), "");

  // An open prompt window blocks the prompt; the tool state still changes.
  gSeen.open = true;
  gSeen.sel = PromptSelection{0, 2, 1, 0};
  // Two lines and a circle suit type 2 and choose state 23. The state is set before the open
  // window stops the prompt, so a false result does not mean that the state is unchanged.
  EXPECT_FALSE(StartConstructionPrompt(2));
  EXPECT_EQ(GetPaletteState(), 23);
  EXPECT_EQ(Calls(), "");
}

TEST_F(ConstructionPrompt, APromptOfAnotherStateClosesTheOpenOneAndOpensWithItsRecord) {
  PromptRecord first, second;
  ASSERT_TRUE(ConstructionPromptFor(16, &first));
  second = EmptyPromptRecord();
  SetPromptEntry(second.entries[0], kPromptFieldGeo, kPromptFormatGeo, "Center", true);
  // A mark is put into the caller's record on purpose, to see that it is gone from the copy the
  // window receives.
  second.marks[0] = PromptPickMark{1, 4};
  OpenPromptWindow(16, first);
  ASSERT_EQ(Calls(), "open");

  gSeen.calls.clear();
  // The state goes from 16 to 20 with a window open, so the old window must close before the new
  // one opens.
  OpenPromptWindow(20, second);
  EXPECT_EQ(Calls(), "close,open");
  EXPECT_EQ(GetPaletteState(), 20);
  EXPECT_EQ(PromptEntryLabel(gSeen.opened.entries[0]), "Center");
  EXPECT_EQ(int32_t(gSeen.opened.marks[0].filled), 0) << "the prompt's copy starts with no pick mark";
  EXPECT_EQ(PromptEntryLabel(CurrentPromptRecord().entries[0]), "Center");

  // The same state again: the open window comes forward and keeps its record.
  gSeen.calls.clear();
  // A different record is passed with the same state. The label below is still "Center", which
  // shows that the new record is ignored while the window stays open.
  OpenPromptWindow(20, first);
  EXPECT_EQ(Calls(), "front");
  EXPECT_EQ(PromptEntryLabel(CurrentPromptRecord().entries[0]), "Center");

  // The pick-from-points states reset the pre-selection first.
  gSeen.open = false;
  SetPaletteState(kPromptToolResting);
  gSeen.calls.clear();
  OpenPromptWindow(15, second);
  EXPECT_EQ(Calls(), "preselection,open");
}

}  // namespace
