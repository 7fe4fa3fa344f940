// The rows a plug-in hooks its procedures into, as the program raises them: their refusals, the
// order and uniqueness of a row, the draw rows from a repaint of the geometry window and the
// extents, and the file rows from the part's life.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_repaint.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/view/view_control.h"
#include "document/tests/partio/partio_fixture.h"
#include "geometry/workgroups.h"
#include "platform/in_win_dialog.h"
#include "plugins/api/api_app_clearers.h"
#include "plugins/api/api_clearers.h"
#include "plugins/api/callbacks/callback_api.h"
#include "plugins/api/qv_plugin.h"
#include "services/callback_lists.h"
#include "services/plugin_registries.h"

namespace {

std::string gRecord;
std::vector<bool> gInDialog;

void Note(char c) {
  gRecord += c;
  gInDialog.push_back(bInWinDialog);
}

template <char C>
int32_t DrawProc(void*) { Note(C); return 0; }
template <char C>
int32_t EventProc(int32_t, int32_t, void*, void*) { Note(C); return 0; }
template <char C>
void FileProc(const char*) { Note(C); }
template <char C>
void SelectionProc(void*, int32_t) { Note(C); }
template <char C>
void DoItProc(int32_t*) { Note(C); }
template <char C>
void IdleProc(int32_t) { Note(C); }

void FireDoIt(int32_t row) {
  int32_t op = 0;
  for (int32_t i = 0;; ++i) {
    const PluginProc p = GetPluginCallback(PluginRegistry::kDoItButton, row, i);
    if (!p) break;
    reinterpret_cast<void (*)(int32_t*)>(p)(&op);
  }
}

// One registry as a plug-in registers into it and as the program raises a row of it.
struct Registry {
  const char* name;
  int32_t rows;
  std::function<int32_t(int32_t row, char which)> add;  // which: 'a' or 'b'
  std::function<void(int32_t row)> raise;
  std::function<void(int32_t row, char which)> clear;
};

#define KV_TWO(T) [](char w) { return w == 'a' ? &T<'a'> : &T<'b'>; }

std::vector<Registry> Registries() {
  return {
      {"draw", 10, [](int32_t r, char w) { return qv_SetDrawCallBack(r, KV_TWO(DrawProc)(w)); },
       [](int32_t r) { RunDrawCallbacks(r, nullptr); },
       [](int32_t r, char w) { RemoveDrawCallback(r, KV_TWO(DrawProc)(w)); }},
      {"event", 11, [](int32_t r, char w) { return qv_SetEventCallBack(r, KV_TWO(EventProc)(w)); },
       [](int32_t r) { CallEventKindCallbacks(r, 9, nullptr); },
       [](int32_t r, char w) { qv_ClearEventCallBack(r, KV_TWO(EventProc)(w)); }},
      {"file", 13, [](int32_t r, char w) { return qv_SetFileIOCallBack(r, KV_TWO(FileProc)(w)); },
       [](int32_t r) { CallFileIOCallbacks(r, nullptr); },
       [](int32_t r, char w) { qv_ClearFileIOCallBack(r, KV_TWO(FileProc)(w)); }},
      {"selection", 4,
       [](int32_t r, char w) { return qv_SetSelectionCallBack(r, KV_TWO(SelectionProc)(w)); },
       [](int32_t r) { CallSelectionCallbacks(r, nullptr); },
       [](int32_t r, char w) { qv_ClearSelectionCallBack(r, KV_TWO(SelectionProc)(w)); }},
      {"do-it", 2, [](int32_t r, char w) { return qv_SetDoItButtonCallBack(r, KV_TWO(DoItProc)(w)); },
       [](int32_t r) { FireDoIt(r); },
       [](int32_t r, char w) { qv_ClearDoItButtonCallBack(r, KV_TWO(DoItProc)(w)); }},
  };
}

std::string Raised(const Registry& reg, int32_t row) {
  gRecord.clear();
  reg.raise(row);
  return gRecord;
}

class CallbackRows : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    for (const Registry& reg : Registries())
      for (int32_t r = 0; r < reg.rows; ++r)
        for (char w : {'a', 'b'}) reg.clear(r, w);
    qv_ClearIdleCallBack(&IdleProc<'a'>);
    qv_ClearIdleCallBack(&IdleProc<'b'>);
    gRecord.clear();
    gInDialog.clear();
  }
};

TEST_F(CallbackRows, ARowKeepsAProcedureOnceInOrderAndTwoRowsCallItFromBoth) {
  for (const Registry& reg : Registries()) {
    SCOPED_TRACE(reg.name);
    const int32_t last = reg.rows - 1;
    ASSERT_EQ(reg.add(last, 'b'), 0);
    ASSERT_EQ(reg.add(last, 'a'), 0);
    ASSERT_EQ(reg.add(last, 'b'), 0);  // already there: stays where it was
    ASSERT_EQ(reg.add(0, 'b'), 0);
    EXPECT_EQ(Raised(reg, last), "ba");
    EXPECT_EQ(Raised(reg, 0), "b");
    for (int32_t r = 1; r < last; ++r) EXPECT_EQ(Raised(reg, r), "") << r;
  }
  // The idle list, one list: once each, in order.
  EXPECT_EQ(qv_SetIdleCallBack(&IdleProc<'b'>), 0);
  EXPECT_EQ(qv_SetIdleCallBack(&IdleProc<'a'>), 0);
  EXPECT_EQ(qv_SetIdleCallBack(&IdleProc<'b'>), 0);
  gRecord.clear();
  RunIdleCallbacks();
  EXPECT_EQ(gRecord, "ba");
}

TEST_F(CallbackRows, ARowOutsideTheRegistryIsRefusedAndStoresNothing) {
  for (const Registry& reg : Registries()) {
    SCOPED_TRACE(reg.name);
    for (int32_t bad : {reg.rows, reg.rows + 100, -1, INT_MIN}) EXPECT_EQ(reg.add(bad, 'a'), -1) << bad;
    for (int32_t r = 0; r < reg.rows; ++r) EXPECT_EQ(Raised(reg, r), "") << r;
  }
  EXPECT_EQ(DrawCallbackCount(0) + DrawCallbackCount(9), 0);
}

// The dialog flag is up while a draw, event, file, selection or Do-It row runs, and down again
// after; idle procedures run without it.
TEST_F(CallbackRows, TheDialogFlagIsUpWhileARowRunsButNotForIdleProcedures) {
  bInWinDialog = false;
  for (const Registry& reg : Registries()) {
    if (reg.name == std::string("do-it") || reg.name == std::string("file")) continue;  // the shell's and the document's raisers set it
    SCOPED_TRACE(reg.name);
    ASSERT_EQ(reg.add(1, 'a'), 0);
    gInDialog.clear();
    EXPECT_EQ(Raised(reg, 1), "a");
    EXPECT_EQ(gInDialog, std::vector<bool>{true});
    EXPECT_FALSE(bInWinDialog);
  }
  ASSERT_EQ(qv_SetIdleCallBack(&IdleProc<'a'>), 0);
  gInDialog.clear();
  RunIdleCallbacks();
  EXPECT_EQ(gInDialog, std::vector<bool>{false});
}

// An event row ends at the first non-zero answer, which is the row's answer.
int32_t gAnswer = 0;
int32_t Answering(int32_t, int32_t, void*, void*) {
  Note('x');
  return gAnswer;
}

TEST_F(CallbackRows, AnEventRowEndsAtTheFirstNonZeroAnswer) {
  struct Case {
    int32_t answer;
    std::string called;
  };
  const Case cases[] = {{0, "xab"}, {1, "x"}, {2, "x"}, {-1, "x"}};
  ASSERT_EQ(qv_SetEventCallBack(5, &Answering), 0);
  ASSERT_EQ(qv_SetEventCallBack(5, &EventProc<'a'>), 0);
  ASSERT_EQ(qv_SetEventCallBack(5, &EventProc<'b'>), 0);
  for (const Case& c : cases) {
    gAnswer = c.answer;
    gRecord.clear();
    EXPECT_EQ(CallEventKindCallbacks(5, 9, nullptr), c.answer);
    EXPECT_EQ(gRecord, c.called) << c.answer;
  }
  qv_ClearEventCallBack(5, &Answering);
}

// Window-message pairs registered before the shell is wired wait, then reach its lists in order:
// list 1 and 2 stay, any other list value is list 0, one procedure under two messages is two
// entries, and a repeated pair is one.
std::vector<std::string> gAdded;
int32_t RecordAdd(int32_t list, uint32_t message, ApiWinMessageProc) {
  gAdded.push_back(std::to_string(list) + ":" + std::to_string(message));
  return 0;
}
int32_t Message(void*, uint32_t, uintptr_t, intptr_t) { return 0; }

TEST_F(CallbackRows, WindowMessagePairsGoToTheShellsListsAndWaitUntilItIsWired) {
  gAdded.clear();
  SetCallbackApiHooks(CallbackApiHooks{});
  EXPECT_EQ(qv_SetWinEventCallBack(5, 30, &Message), 0);
  EXPECT_EQ(qv_SetWinEventCallBack(5, 31, &Message), 0);
  EXPECT_EQ(qv_SetWinEventCallBack(5, 30, &Message), 0);  // the same pair in list 0
  EXPECT_EQ(qv_SetWinEventCallBack(2, 0, &Message), 0);
  EXPECT_EQ(qv_SetWinEventCallBack(1, 30, nullptr), 0);  // nothing to call: nothing kept
  EXPECT_TRUE(gAdded.empty());
  CallbackApiHooks hooks;
  hooks.addWinMessageProc = &RecordAdd;
  SetCallbackApiHooks(hooks);
  EXPECT_EQ(gAdded, (std::vector<std::string>{"0:30", "0:31", "2:0"}));
  gAdded.clear();
  for (int32_t list : {-7, 0, 1, 2, 3}) EXPECT_EQ(qv_SetWinEventCallBack(list, 8, &Message), 0);
  EXPECT_EQ(gAdded, (std::vector<std::string>{"0:8", "0:8", "1:8", "2:8", "0:8"}));
  // Wired again, nothing is handed on twice.
  gAdded.clear();
  SetCallbackApiHooks(hooks);
  EXPECT_TRUE(gAdded.empty());
  SetCallbackApiHooks(CallbackApiHooks{});
}

// ---- Draw rows from the geometry window ------------------------------------------------------

struct DrawCall {
  int32_t row;
  std::vector<int32_t> data;
};
std::vector<DrawCall> gDraws;

template <int32_t Row>
int32_t RecordDraw(void* data) {
  DrawCall c{Row, {}};
  const int32_t* p = static_cast<const int32_t*>(data);
  const int n = Row == 0 || Row == 1 ? 1 : 4;
  if (p) c.data.assign(p, p + n);
  gDraws.push_back(c);
  return 0;
}

bool operator==(const DrawCall& a, const DrawCall& b) { return a.row == b.row && a.data == b.data; }
std::ostream& operator<<(std::ostream& os, const DrawCall& c) {
  os << c.row << ":";
  for (int32_t v : c.data) os << " " << v;
  return os;
}

class DrawRows : public geowin::GeoWindowTest {
 protected:
  void SetUp() override {
    geowin::GeoWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(LoadWorkgroupTable());
    gDraws.clear();
    ASSERT_EQ(qv_SetDrawCallBack(0, &RecordDraw<0>), 0);
    ASSERT_EQ(qv_SetDrawCallBack(1, &RecordDraw<1>), 0);
    ASSERT_EQ(qv_SetDrawCallBack(3, &RecordDraw<3>), 0);
    ASSERT_EQ(qv_SetDrawCallBack(5, &RecordDraw<5>), 0);
    ASSERT_EQ(qv_SetDrawCallBack(8, &RecordDraw<8>), 0);
    ASSERT_EQ(qv_SetDrawCallBack(9, &RecordDraw<9>), 0);
  }
  void TearDown() override {
    for (int32_t r = 0; r < 10; ++r)
      for (GeoDrawCallback p : {&RecordDraw<0>, &RecordDraw<1>, &RecordDraw<3>, &RecordDraw<5>,
                                &RecordDraw<8>, &RecordDraw<9>})
        RemoveDrawCallback(r, p);
    geowin::GeoWindowTest::TearDown();
  }
};

TEST_F(DrawRows, AFullRepaintRaisesItsRowsInOrderAndARefreshFromTheImageRowFive) {
  const Rect pr = window_->portRect;
  const std::vector<int32_t> topLeft = {pr.top, pr.left, pr.bottom, pr.right};
  const std::vector<int32_t> leftTop = {pr.left, pr.top, pr.right, pr.bottom};
  struct Case {
    bool items6And7;
    bool drawEverything;
    std::vector<DrawCall> calls;
  };
  const Case cases[] = {
      {true, true, {{0, {1}}, {3, topLeft}, {8, leftTop}, {1, {1}}}},
      {true, false, {{0, {0}}, {3, topLeft}, {8, leftTop}, {1, {0}}}},
      // Without shaded solids row 3 stays quiet.
      {false, true, {{0, {1}}, {8, leftTop}, {1, {1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.items6And7 << c.drawEverything);
    SetDisplayBarItem(6, c.items6And7 ? 1 : 0);
    SetDisplayBarItem(7, c.items6And7 ? 1 : 0);
    RefreshGeoWindow(false, nullptr);
    gDraws.clear();
    RedrawGeoWindow(kGeoWindowSlot, c.drawEverything, false);
    EXPECT_EQ(gDraws, c.calls);
    // The image is valid now: the next update is copied from it.
    gDraws.clear();
    RedrawGeoWindow(kGeoWindowSlot, c.drawEverything, false);
    EXPECT_EQ(gDraws, (std::vector<DrawCall>{{5, topLeft}}));
  }
}

// Row 2: every box answered with 0 joins the extents; another answer, or items 6 and 7 off,
// leaves them as the geometry makes them.
int32_t gBoxCalls = 0;
int32_t SmallBox(void* data) {
  ++gBoxCalls;
  const double b[6] = {-1, -2, -3, 4, 5, 6};
  std::memcpy(data, b, sizeof b);
  return 0;
}
int32_t FarBox(void* data) {
  ++gBoxCalls;
  const double b[6] = {10, -20, 0, 11, 2, 30};
  std::memcpy(data, b, sizeof b);
  return 0;
}
int32_t RefusedBox(void* data) {
  ++gBoxCalls;
  const double b[6] = {-1000, -1000, -1000, 1000, 1000, 1000};
  std::memcpy(data, b, sizeof b);
  return -1;
}

TEST_F(DrawRows, TheExtentsTakeInTheBoxesOfRowTwo) {
  ASSERT_EQ(qv_SetDrawCallBack(2, &SmallBox), 0);
  ASSERT_EQ(qv_SetDrawCallBack(2, &RefusedBox), 0);
  ASSERT_EQ(qv_SetDrawCallBack(2, &FarBox), 0);
  SetDisplayBarItem(6, 1);
  SetDisplayBarItem(7, 1);
  gBoxCalls = 0;
  CBox3d box;
  GetGeometryBox(&box, -1);
  EXPECT_EQ(gBoxCalls, 3);
  // The part holds no geometry: the extents are the two boxes' union, without the refused one.
  EXPECT_EQ(box.min.x, -1);
  EXPECT_EQ(box.min.y, -20);
  EXPECT_EQ(box.min.z, -3);
  EXPECT_EQ(box.max.x, 11);
  EXPECT_EQ(box.max.y, 5);
  EXPECT_EQ(box.max.z, 30);
  SetDisplayBarItem(7, 0);
  gBoxCalls = 0;
  CBox3d without;
  GetGeometryBox(&without, -1);
  EXPECT_EQ(gBoxCalls, 0);
  EXPECT_FALSE(without.min.x == -1 && without.max.z == 30);
  for (GeoDrawCallback p : {&SmallBox, &RefusedBox, &FarBox}) RemoveDrawCallback(2, p);
}

// ---- File rows from the part's life ----------------------------------------------------------

std::vector<std::string> gFileEvents;

template <int N>
void RecordFile(const char* data) {
  std::string entry = std::to_string(N);
  if (data) {
    // The whole record: the path, then the file type at byte 512.
    int32_t type = 0;
    std::memcpy(&type, data + 512, 4);
    entry += ":" + std::string(data) + ":" + std::to_string(type);
  }
  gFileEvents.push_back(entry);
}

class FileRows : public parttest::PartFlowTest {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "parts/" + name; }
  // A change of the part, so that a save writes it.
  static void ChangePart(uint8_t value) {
    DeleteResFromFile(refnums.docRefNum, FourCC("TEST"), 1, false);
    AddRes(refnums.docRefNum, FourCC("TEST"), 1, {value, 2, 3});
    SetPartChanged(true);
  }
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ClearCallbackLists();
    gFileEvents.clear();
    const FileIOProc procs[] = {&RecordFile<0>, &RecordFile<1>, &RecordFile<2>, &RecordFile<3>,
                                &RecordFile<4>, &RecordFile<5>, &RecordFile<6>, &RecordFile<7>,
                                &RecordFile<8>, &RecordFile<9>, &RecordFile<10>, &RecordFile<11>,
                                &RecordFile<12>};
    for (int32_t row = 0; row < 13; ++row) ASSERT_EQ(qv_SetFileIOCallBack(row, procs[row]), 0);
  }
  void TearDown() override {
    ClearCallbackLists();
    parttest::PartFlowTest::TearDown();
  }
};

TEST_F(FileRows, NewOpenSaveSaveAsCopyAndCloseRaiseTheirRows) {
  const std::string made = Path("made.ekvx"), renamed = Path("renamed.ekvx");
  Str255 name;
  struct Step {
    const char* what;
    std::function<bool()> run;
    std::vector<std::string> events;
  };
  const std::vector<Step> steps = {
      {"new", [&] { return NewPart("made.ekvx"); }, {"0:" + made + ":-1", "9"}},
      {"save", [&] { ChangePart(1); return SaveCurrentPart(1, false, 0); }, {"9", "3:" + made + ":-1"}},
      // A copy written elsewhere is not an ordinary save: no row 9, no row 3.
      {"copy", [&] { ChangePart(2); Counted(name, "copied"); return SaveCopyOfPart(name, PartsFolder(), 1); }, {}},
      {"save as", [&] { Counted(name, "renamed.ekvx"); return SavePartAs(name, PartsFolder()); },
       {"9", "4:" + renamed + ":-1"}},
      {"close", [&] { return ClosePart(true, false); }, {"8", "2"}},
      {"open", [&] { return Open("renamed.ekvx"); }, {"1:" + renamed + ":-1"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    gFileEvents.clear();
    ASSERT_TRUE(s.run());
    EXPECT_EQ(gFileEvents, s.events);
  }
}

}  // namespace
