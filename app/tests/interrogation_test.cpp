// Interrogation: the value of each kind for the entities of a workgroup, the number texts a
// native control receives, the fill of a toolkit item or of its group with the callbacks, and the
// native branch over a hosted test window in slot 234 whose edit controls answer the query
// message: the diameter rule, the group registry and its codes, a stale handle skipped.
#include "app/interrogation.h"

#include "app/click_tests.h"
#include "app/process_entry.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "app/tests/program_dialog_fixture.h"
#include "app/tests/test_dialog.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "display/view/view_matrices.h"
#include "geometry/geo_services.h"
#include "geometry/machine_def_seam.h"
#include "platform/oswin/oswin.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/dlog/cdlog.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "ui/dialogs/util_dlog_window.h"
#include "ui/tests/dialogs/util_memory_access.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// What each native test control answers to the query: kind, diameter flag, format; kind 0 does
// not answer.
struct Answer {
  int32_t kind = 0, diameter = 0, format = 0;
};
std::map<HWND, Answer> gAnswers;
std::vector<HWND> gQueried;
std::vector<std::string> gCallbacks;

LRESULT EditProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == RegisterWindowMessageA(kQueryTextEditMessage)) {
    gQueried.push_back(h);
    EXPECT_EQ(w, kQueryReplySize);
    auto* reply = reinterpret_cast<int32_t*>(l);
    for (uintptr_t i = 0; i < kQueryReplySize; ++i) EXPECT_EQ(reply[i], 0) << "the reply starts zeroed";
    const Answer a = gAnswers[h];
    if (a.kind == 0) return 0;
    reply[0] = a.kind;
    reply[1] = a.diameter;
    reply[2] = a.format;
    return 1;
  }
  return DefWindowProcA(h, msg, w, l);
}

void AfterFill(int16_t window, int16_t item) {
  gCallbacks.push_back("after " + std::to_string(window) + "." + std::to_string(item));
}
void ValueHook(int16_t window, int16_t item, const GeoRef& ref, bool group, int32_t* extra, bool, const TPt3d*,
               int32_t profile, int32_t element) {
  gCallbacks.push_back("value " + std::to_string(window) + "." + std::to_string(item) + " " +
                       std::to_string(ref.slot) + (group ? " group" : "") + " " + std::to_string(extra ? *extra : -9) +
                       " " + std::to_string(profile) + " " + std::to_string(element));
}

bool gLathe = false;
bool gDiameterDisplay = true;

class Interrogation : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    if (HasFatalFailure()) return;
    OSWinResetForTests();
    OSWinRegisterWindowClass("KVInterrogEdit", &EditProc, -1);
    gAnswers.clear();
    gQueried.clear();
    gCallbacks.clear();
    ClearInterrogGroupsForTests();
    savedMachine_ = GetMachineDefHooks();
    MachineDefHooks m = savedMachine_;
    m.isLathePart = [] { return gLathe; };
    SetMachineDefHooks(m);
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks t = savedToolkit_;
    t.diameterDisplay = [] { return gDiameterDisplay; };
    t.radiusOverride = nullptr;
    SetToolkitHooks(t);
    gLathe = false;
    gDiameterDisplay = true;
  }
  void TearDown() override {
    for (int16_t n : slots_) {
      if (gWindowTable[n].window && IsDialog(gWindowTable[n].window)) TKCloseDialog(n);
      gWindowTable[n].window = nullptr;
    }
    ClearInterrogGroupsForTests();
    OSWinResetForTests();
    SetMachineDefHooks(savedMachine_);
    SetToolkitHooks(savedToolkit_);
    AnnotationTest::TearDown();
  }

  // A hosted native window in slot n with edit controls 1 to count, the first focused.
  std::vector<HWND> NativeWindow(int16_t n, int count) {
    HWND top = CreateWindowExA(0, "KVInterrogEdit", "module", WS_VISIBLE, 300, 200, 240, 160, nullptr, nullptr,
                               nullptr, nullptr);
    std::vector<HWND> edits;
    for (int i = 0; i < count; ++i)
      edits.push_back(CreateWindowExA(0, "KVInterrogEdit", "", WS_CHILD | WS_VISIBLE, 10, 10 + 30 * i, 80, 20, top,
                                      reinterpret_cast<HMENU>(intptr_t(i + 1)), nullptr, nullptr));
    WindowPtr host = ZMKXCreateSubclassedWindow(top, n, 0);
    EXPECT_NE(host, nullptr);
    gWindowTable[n].window = host;
    slots_.push_back(n);
    if (!edits.empty()) SetFocus(edits[0]);
    return edits;
  }
  // A dialog in slot n whose items 1 to 6 are numeric fields of the given kinds and groups.
  void Fields(int16_t n, std::vector<std::pair<int32_t, int16_t>> kindsAndGroups, bool callbacks = true) {
    std::vector<DitlItem> items;
    for (size_t i = 0; i < kindsAndGroups.size(); ++i) items.push_back(kvtest::TestItem(editText));
    kvtest::OpenTestDialog(n, items);
    slots_.push_back(n);
    for (size_t i = 0; i < kindsAndGroups.size(); ++i)
      TKInitNumericEditText(true, n, int16_t(i + 1), 0, kTKCheckAny, 0, 3, kindsAndGroups[i].first,
                            kindsAndGroups[i].second, callbacks ? reinterpret_cast<void*>(&AfterFill) : nullptr,
                            nullptr, callbacks ? reinterpret_cast<void*>(&ValueHook) : nullptr);
  }
  static std::string Text(HWND h) {
    char t[256] = {};
    GetWindowTextA(h, t, sizeof t);
    return t;
  }
  static std::string Calls() {
    std::string s;
    for (const std::string& c : gCallbacks) s += (s.empty() ? "" : "; ") + c;
    return s;
  }
  GeoRef CircleOfRadius(double r) { return Circle(1, 2, r); }

  std::vector<int16_t> slots_;
  MachineDefHooks savedMachine_;
  ToolkitHooks savedToolkit_;
};

TEST(InterrogationText, TheFormatsDecimalsWithoutTrailingZerosAndNoMinusZero) {
  struct Case {
    double value;
    int32_t format;
    const char* text;
  } cases[] = {{2.5, 1, "2.5"},   {-0.00001, 2, "0"}, {2.0, 1, "2"},         {1.23456789, 2, "1.235"},
               {-3.25, 4, "-3.25"}, {10, 3, "10"},   {0.1234567, 9, "0.123457"}, {1e-7, 10, "0.0000001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " format " << c.format);
    EXPECT_EQ(InterrogationText(c.value, c.format), c.text);
  }
}

TEST_F(Interrogation, EveryKindTakesItsValueFromTheEntity) {
  const GeoRef point = Point3(1.5, -2, 4);
  const GeoRef line = Line(0, 0, 3, 4);
  const GeoRef circle = CircleOfRadius(2.5);
  // The line's Z ends: (0, 0, 5) to (3, 4, 9); its XY length is 5 whatever the Z.
  trLine l{};
  ASSERT_TRUE(GetLineRecord(line.slot, false, l));
  l.start[2] = 5;
  l.end[2] = 9;
  ASSERT_TRUE(PutLineInCS(line.slot, l));
  struct Case {
    int32_t kind;
    GeoRef ref;
    bool gives;
    double value;
  } cases[] = {
      {kInterrogX, point, true, 1.5},     {kInterrogY, point, true, -2},      {kInterrogZ, point, true, 4},
      {kInterrogDoubleY, point, true, -4}, {kInterrogOpX, point, true, 1.5},  {kInterrogOpLowZ, point, true, 4},
      {kInterrogWPY, point, true, -2},
      {kInterrogX, line, true, 0},        {kInterrogZ, line, true, 5},        {kInterrogLength, line, true, 5},
      {kInterrogX, circle, true, 1},      {kInterrogY, circle, true, 2},      {kInterrogRadius, circle, true, 2.5},
      {kInterrogDiameter, circle, true, 5},
      {kInterrogRadius, line, false, 0},  {kInterrogLength, circle, false, 0}, {kInterrogLength, point, true, 0},
      {0, point, false, 0},               {15, point, false, 0},
      {kInterrogX, GeoRef{99, kGeoPoint}, false, 0},
      {kInterrogX, GeoRef{1, kGeoSolid}, false, 0},  // the part has no solid 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " type " << c.ref.type << " slot " << c.ref.slot);
    double v = -123;
    EXPECT_EQ(InterrogationValue(c.kind, c.ref, 0, false, nullptr, -1, -1, &v), c.gives);
    if (c.gives) EXPECT_NEAR(v, c.value, 1e-9);
  }
  // A point of kind 1 answers the real it keeps for kind 9; the pick point stands for a point.
  trPoint p{};
  ASSERT_TRUE(GetPointRecord(point.slot, false, p));
  p.kind = 1;
  const double stored = 7.25;
  std::memcpy(&p.ref2, &stored, sizeof stored);
  ASSERT_TRUE(PutPointInCS(point.slot, p));
  double v = 0;
  ASSERT_TRUE(InterrogationValue(kInterrogLength, point, 0, false, nullptr, -1, -1, &v));
  EXPECT_DOUBLE_EQ(v, 7.25);
  const TPt3d pick{8, 9, 10};
  ASSERT_TRUE(InterrogationValue(kInterrogY, point, 0, true, &pick, -1, -1, &v));
  EXPECT_DOUBLE_EQ(v, 9);
}

TEST_F(Interrogation, AFocusedFieldOfKind7TakesTheRadiusAndCallsItsCallbacks) {
  Fields(60, {{kInterrogX, 0}, {kInterrogRadius, 0}});
  const GeoRef circle = CircleOfRadius(2.5);
  int32_t extra = 4, profile = -1, element = -1;
  EXPECT_FALSE(InterrogateIntoField(60, 2, circle, false, &extra, false, nullptr, &profile, &element));
  EXPECT_DOUBLE_EQ(GetItemReal(60, 2), 2.5);
  char text[256] = {};
  TKGetItemText(60, 2, text);
  EXPECT_STREQ(text, "2.5");
  EXPECT_DOUBLE_EQ(GetItemReal(60, 1), 0) << "another item is not touched";
  EXPECT_EQ(Calls(), "value 60.2 " + std::to_string(circle.slot) + " 4 -1 -1; after 60.2");
}

TEST_F(Interrogation, AGroupFillFillsEveryMemberAndCallsTheFocusedCallbackTwice) {
  const GeoRef point = Point3(3, 4, 5);
  Fields(61, {{kInterrogX, 1}, {kInterrogY, 1}, {kInterrogZ, 2}, {kInterrogZ, 1}});
  int32_t extra = 0;
  EXPECT_FALSE(InterrogateIntoField(61, 2, point, true, &extra, false, nullptr, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(GetItemReal(61, 1), 3);
  EXPECT_DOUBLE_EQ(GetItemReal(61, 2), 4);
  EXPECT_DOUBLE_EQ(GetItemReal(61, 3), 0) << "group 2";
  EXPECT_DOUBLE_EQ(GetItemReal(61, 4), 5);
  EXPECT_EQ(Calls(), "after 61.1; after 61.2; after 61.4; value 61.2 " + std::to_string(point.slot) +
                         " group 0 -1 -1; after 61.2");
}

TEST_F(Interrogation, AFieldWithoutAKindOrOfAnotherKindIsNotFilled) {
  const GeoRef point = Point3(3, 4, 5);
  Fields(62, {{0, 0}, {kInterrogX, 0}});
  TKInitEditText(true, 62, 2, 0, kTKCheckNone, 0);  // a text field, whatever its extras say
  EXPECT_FALSE(InterrogateIntoField(62, 1, point, false, nullptr, false, nullptr, nullptr, nullptr));
  EXPECT_FALSE(InterrogateIntoField(62, 2, point, false, nullptr, false, nullptr, nullptr, nullptr));
  EXPECT_FALSE(InterrogateIntoField(62, 7, point, false, nullptr, false, nullptr, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(GetItemReal(62, 1), 0);
  EXPECT_EQ(Calls(), "");
}

TEST_F(Interrogation, TheFocusedNativeControlIsAskedAndGetsTheText) {
  const std::vector<HWND> edits = NativeWindow(234, 2);
  gAnswers[edits[0]] = Answer{kInterrogRadius, 0, 1};
  int32_t extra = 0;
  EXPECT_TRUE(InterrogateIntoField(234, 0, CircleOfRadius(2.5), false, &extra, false, nullptr, nullptr, nullptr));
  EXPECT_EQ(Text(edits[0]), "2.5");
  EXPECT_EQ(Text(edits[1]), "");
  EXPECT_EQ(gQueried, std::vector<HWND>{edits[0]});

  // A control that does not answer gets nothing and the toolkit path finds no item.
  gAnswers[edits[0]] = Answer{};
  SetWindowTextA(edits[0], "kept");
  EXPECT_FALSE(InterrogateIntoField(234, 0, CircleOfRadius(1), false, &extra, false, nullptr, nullptr, nullptr));
  EXPECT_EQ(Text(edits[0]), "kept");
}

TEST_F(Interrogation, ADiameterControlOnALathePartGetsTwiceTheValueUnlessRadiiAreShown) {
  const GeoRef point = Point3(1, 1.25, 0);
  const std::vector<HWND> edits = NativeWindow(235, 1);
  struct Case {
    bool lathe, diameterDisplay;
    int32_t diameterFlag;
    const char* text;
  } cases[] = {{true, true, 1, "2.5"}, {true, false, 1, "1.25"}, {false, true, 1, "1.25"}, {true, true, 0, "1.25"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lathe " << c.lathe << " diameters " << c.diameterDisplay << " flag "
                                    << c.diameterFlag);
    gLathe = c.lathe;
    gDiameterDisplay = c.diameterDisplay;
    gAnswers[edits[0]] = Answer{kInterrogY, c.diameterFlag, 2};
    InterrogatePick(235, point, 0, false, false, nullptr, -1, -1);
    EXPECT_EQ(Text(edits[0]), c.text);
  }
}

TEST_F(Interrogation, GroupRegistrationCodes) {
  const std::vector<HWND> edits = NativeWindow(236, 2);
  const intptr_t a = reinterpret_cast<intptr_t>(edits[0]);
  EXPECT_EQ(qv_SetInterrogGroup(233, 1, a), -3);
  EXPECT_EQ(qv_SetInterrogGroup(334, 1, a), -3);
  EXPECT_EQ(qv_SetInterrogGroup(240, 1, a), -3) << "no window in the slot";
  Rect r{50, 50, 90, 150};
  gWindowTable[241].window = NewCWindow(nullptr, &r, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  slots_.push_back(241);
  EXPECT_EQ(qv_SetInterrogGroup(241, 1, a), -1) << "not a native window";
  DisposeWindow(gWindowTable[241].window);
  gWindowTable[241].window = nullptr;
  EXPECT_EQ(qv_SetInterrogGroup(236, 1, a), 0);
  EXPECT_EQ(qv_SetInterrogGroup(236, 1, a), -2);
  EXPECT_EQ(qv_SetInterrogGroup(236, 2, a), 0) << "another group of the same window";
}

TEST_F(Interrogation, APickFillsTheOtherMembersOfEveryGroupOfTheFocusedControlAndGivesTheFocusBack) {
  const GeoRef point = Point3(3, 4, 5);
  const std::vector<HWND> e = NativeWindow(237, 5);
  auto reg = [](int32_t group, HWND h) { return qv_SetInterrogGroup(237, group, reinterpret_cast<intptr_t>(h)); };
  ASSERT_EQ(reg(1, e[0]), 0);
  ASSERT_EQ(reg(1, e[1]), 0);
  ASSERT_EQ(reg(1, e[2]), 0);
  ASSERT_EQ(reg(2, e[3]), 0);
  ASSERT_EQ(reg(2, e[0]), 0);
  ASSERT_EQ(reg(3, e[4]), 0);  // a group the focused control is not in
  gAnswers[e[0]] = Answer{kInterrogX, 0, 2};
  gAnswers[e[1]] = Answer{kInterrogY, 0, 2};
  gAnswers[e[2]] = Answer{};  // does not answer
  gAnswers[e[3]] = Answer{kInterrogZ, 0, 2};
  gAnswers[e[4]] = Answer{kInterrogZ, 0, 2};
  InterrogatePick(237, point, 0, true, false, nullptr, -1, -1);
  EXPECT_EQ(Text(e[0]), "3");
  EXPECT_EQ(Text(e[1]), "4");
  EXPECT_EQ(Text(e[2]), "");
  EXPECT_EQ(Text(e[3]), "5");
  EXPECT_EQ(Text(e[4]), "");
  EXPECT_EQ(gQueried, (std::vector<HWND>{e[0], e[1], e[2], e[3]})) << "the groups in order, each list in order";
  EXPECT_EQ(GetFocus(), e[0]);

  // Without the group flag only the focused control is filled.
  SetWindowTextA(e[1], "");
  InterrogatePick(237, point, 0, false, false, nullptr, -1, -1);
  EXPECT_EQ(Text(e[1]), "");
}

TEST_F(Interrogation, AStaleHandleInAGroupIsSkipped) {
  const GeoRef point = Point3(3, 4, 5);
  std::vector<HWND> e = NativeWindow(238, 3);
  for (HWND h : e) ASSERT_EQ(qv_SetInterrogGroup(238, 1, reinterpret_cast<intptr_t>(h)), 0);
  // A handle of another window, and a handle whose control went.
  HWND elsewhere = CreateWindowExA(0, "KVInterrogEdit", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                   nullptr);
  ASSERT_EQ(qv_SetInterrogGroup(238, 1, reinterpret_cast<intptr_t>(elsewhere)), 0);
  for (HWND h : {e[0], e[1], e[2], elsewhere}) gAnswers[h] = Answer{kInterrogX, 0, 2};
  DestroyWindow(e[1]);
  InterrogatePick(238, point, 0, true, false, nullptr, -1, -1);
  EXPECT_EQ(Text(e[0]), "3");
  EXPECT_EQ(Text(e[2]), "3");
  EXPECT_EQ(Text(elsewhere), "");
  EXPECT_EQ(gQueried, (std::vector<HWND>{e[0], e[2]}));
}

// The option pick as the geometry window hands it on: the front window's focused field takes it.
TEST_F(Interrogation, AnOptionPickOfACircleFillsTheFrontDialogsFieldOrTheModulesControl) {
  const GeoRef circle = CircleOfRadius(2.5);
  Fields(63, {{kInterrogX, 0}, {kInterrogRadius, 0}});
  WindowPtr d = GetWindowOfNumber(63);
  SelectWindow(d);
  SelectDialogItemText(d, 2, 0, 0);
  ASSERT_EQ(GetWindowNumber(FrontWindow()), 63);
  const int32_t saved = gPaletteToolState;
  gPaletteToolState = 40;
  DeliverEntityPick(circle, 0, true, false, Point{10, 10});
  char text[256] = {};
  TKGetItemText(63, 2, text);
  EXPECT_STREQ(text, "2.5");
  EXPECT_EQ(Calls(), "value 63.2 " + std::to_string(circle.slot) + " 0 -1 -1; after 63.2");

  const std::vector<HWND> edits = NativeWindow(234, 1);
  gAnswers[edits[0]] = Answer{kInterrogRadius, 0, 1};
  SelectWindow(GetWindowOfNumber(234));
  ASSERT_EQ(GetWindowNumber(FrontWindow()), 234);
  DeliverEntityPick(circle, 0, true, false, Point{10, 10});
  EXPECT_EQ(Text(edits[0]), "2.5");
  gPaletteToolState = saved;
}

}  // namespace

#include "app/api_geom_wiring.h"
#include "app/geo_window_wiring.h"
#include "plugins/api/cs/cs_api.h"
#include "plugins/api/geom/geom_api.h"
#include "plugins/api/qv_exports.h"

namespace {

// A plug-in finds the function by its exported name, as the host binds it.
TEST_F(Interrogation, APlugInRegistersGroupMembersThroughTheExport) {
  const ApiGeomHooks savedGeom = GetApiGeomHooks();
  const ApiCSHooks savedCS = GetApiCSHooks();
  WireApiGeom();
  size_t n = 0;
  const QvExport* table = QvPluginExports(&n);
  using Proc = int32_t (*)(int32_t, int32_t, intptr_t);
  Proc proc = nullptr;
  for (size_t i = 0; i < n; ++i)
    if (std::strcmp(table[i].name, "qv_SetInterrogGroup") == 0) proc = reinterpret_cast<Proc>(table[i].address);
  ASSERT_NE(proc, nullptr);
  const std::vector<HWND> edits = NativeWindow(236, 1);
  const intptr_t a = reinterpret_cast<intptr_t>(edits[0]);
  EXPECT_EQ(proc(65536 + 236, 1, a), -3) << "a number past 16 bits names no window";
  EXPECT_EQ(proc(-236, 1, a), -3);
  EXPECT_EQ(proc(240, 1, a), -3) << "no window in the slot";
  EXPECT_EQ(proc(236, 1, a), 0);
  EXPECT_EQ(proc(236, 1, a), -2);
  SetApiGeomHooks(savedGeom);
  SetApiCSHooks(savedCS);
}

// The utility dialog's rows take no interrogation kind: an option pick hands a point or line
// entity to the focused row's own pick procedure, which fills the row by its parameter.
TEST_F(Interrogation, AnOptionPickIntoAUtilityRowGoesToTheRowsPickProcedure) {
  programdlgtest::ProgramResourceFiles files;
  files.Open();
  UseResFile(files.program());
  const GeoRef point = Point3(4.25, 1.5);
  const GeoRef line = Line(1, 1, 1, 4);  // straight up: 90 degrees
  const GeoRef circle = CircleOfRadius(2.5);
  const int32_t saved = gPaletteToolState;
  gPaletteToolState = 40;
  const struct {
    int32_t action;     // Load Spindle rows: ZClearance XPosition FeedRate ...; Subspindle On's
    int16_t row;        // fifth row is "Orientation"
    GeoRef ref;
    const char* field;  // the value that changes, null for none
    double value;
  } cases[] = {
      {0, 1, point, "XPosition", 1.5},   {0, 0, point, "ZClearance", 4.25}, {0, 0, circle, nullptr, 0},
      {0, 2, point, nullptr, 0},          {3, 4, line, "Orientation", 90},   {3, 0, line, nullptr, 0},
  };
  for (const auto& c : cases) {
    auto access = std::make_unique<MemoryAccess>(c.action, c.action == 0 ? 3 : 0);
    MemoryAccess* record = access.get();
    ASSERT_NE(OpenUtilDlog(std::move(access), 5), nullptr);
    WindowPtr d = GetWindowOfNumber(kUtilDlogWindow);
    SelectWindow(d);
    const int16_t item = int16_t(kUtilFirstRowItem + 3 * c.row);
    SelectDialogItemText(d, item, 0, 0);
    ASSERT_EQ(GetWindowNumber(FrontWindow()), kUtilDlogWindow);
    DeliverEntityPick(c.ref, 0, true, false, Point{10, 10});
    if (c.field) {
      EXPECT_NEAR(record->reals[c.field], c.value, 1e-9) << c.field;
      EXPECT_EQ(record->reals.size(), 1u) << c.field;
    } else {
      EXPECT_TRUE(record->reals.empty()) << c.row << " " << c.ref.type;
    }
  }
  if (CDlog* open = DialogObjectOf(kUtilDlogWindow)) delete open;
  if (GetWindowOfNumber(kUtilDlogWindow)) TKCloseDialog(kUtilDlogWindow);
  gPaletteToolState = saved;
  files.Close();
}

}  // namespace

#include "display/geowindow/display_options.h"
#include "display/picking/pick_scans.h"
#include "geometry/constructions/construction_io.h"
#include "plugins/api/geom/geo_window_pick.h"
#include "app/geo_click.h"
#include "display/geowindow/geo_ports.h"
#include "platform/events.h"
#include "display/view/view_control.h"
#include "geometry/nearest_points.h"
#include "display/view/view_matrices.h"
#include "plugins/api/qv_plugin.h"
#include "services/callback_lists.h"

namespace {

bool gOptionToggle = false, gShiftToggle = false;

// The plug-in's interrogation at a screen point: the geometry window lies at global (0, 20), the
// world origin at its local (100, 75), 8 pixels a unit; the front dialog's focused field takes the
// value of the entity under the point while the option key is toggled on the modifier palette.
TEST_F(Interrogation, APlugInInterrogatesTheEntityUnderAScreenPointIntoTheFocusedField) {
  const ApiGeomHooks savedGeom = GetApiGeomHooks();
  const ApiCSHooks savedCS = GetApiCSHooks();
  const ApiGeoWindowHooks savedWindow = GetApiGeoWindowHooks();
  const ModifierKeyHooks savedKeys = GetModifierKeyHooks();
  WireApiGeom();
  ModifierKeyHooks keys;
  keys.paletteOpen = [] { return true; };
  keys.paletteToggleOn = [](int16_t item) {
    return (item == kModPaletteOption && gOptionToggle) || (item == kModPaletteShift && gShiftToggle);
  };
  SetModifierKeyHooks(keys);
  SetDisplayBarItem(5, 1);
  SetPickModeFlags(false, false, false, false);
  // The plain click, not a construction's candidate pick.
  SetPaletteState(kPaletteResting);
  const GeoClickHooks savedClick = GetGeoClickHooks();
  SetGeoClickHooks(GeoClickHooks{});
  // A circle of radius 2.5 about (-5, 2): its right-hand point (-2.5, 2) is local (80, 59), global
  // (80, 79), clear of the dialog and its frame. Another of radius 1.5 about (6.25, -1.625): its
  // bottom (6.25, -3.125) is local (150, 100), global (150, 120), under the dialog (global 100..400
  // across, 100..300 down).
  Circle(-5, 2, 2.5);
  Circle(6.25, -1.625, 1.5);
  Fields(63, {{kInterrogX, 0}, {kInterrogRadius, 1}, {kInterrogRadius, 1}});
  WindowPtr d = GetWindowOfNumber(63);
  SelectWindow(d);
  SelectDialogItemText(d, 2, 0, 0);
  ASSERT_EQ(GetWindowNumber(FrontWindow()), 63);
  const auto radiusText = [](int16_t item) {
    char text[256] = {};
    TKGetItemText(63, item, text);
    return std::string(text);
  };
  struct Case {
    const char* what;
    int32_t x, y;
    bool option, shift, dialogAside;
    int32_t result;
    const char* item2;
    const char* item3;
  } cases[] = {
      {"the option key up", 80, 79, false, false, false, -1, "", ""},
      {"on the circle", 80, 79, true, false, false, 0, "2.5", ""},
      {"with shift, the group too", 80, 79, true, true, false, 0, "2.5", "2.5"},
      {"on nothing", 60, 40, true, false, false, -1, "", ""},
      {"in the menu bar, above the window", 80, 10, true, false, false, -1, "", ""},
      {"right of the window", 260, 79, true, false, false, -1, "", ""},
      {"under the dialog", 150, 120, true, false, false, -1, "", ""},
      {"the dialog moved aside", 150, 120, true, false, true, 0, "1.5", ""},
      {"past 16 bits", 80 + 65536, 79, true, false, false, -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int16_t item : {2, 3}) TKSetItemText(63, item, "");
    gOptionToggle = c.option;
    gShiftToggle = c.shift;
    // Aside: right of the geometry window, still in front.
    if (c.dialogAside) MoveWindow(d, 210, 100, true);
    int32_t pt[2] = {c.x, c.y};
    EXPECT_EQ(qv_InterrogateGeo(pt), c.result);
    EXPECT_EQ(pt[0], c.x) << "the desk's coordinates are the screen's";
    EXPECT_EQ(pt[1], c.y);
    if (c.dialogAside) MoveWindow(d, 100, 100, true);
    SelectWindow(d);
    SelectDialogItemText(d, 2, 0, 0);
    EXPECT_EQ(radiusText(2), c.item2);
    EXPECT_EQ(radiusText(3), c.item3);
  }
  EXPECT_EQ(qv_InterrogateGeo(nullptr), -1);
  gOptionToggle = gShiftToggle = false;
  SetGeoClickHooks(savedClick);
  SetModifierKeyHooks(savedKeys);
  SetApiGeoWindowHooks(savedWindow);
  SetApiGeomHooks(savedGeom);
  SetApiCSHooks(savedCS);
}

// An option-click on no entity in the geometry window gives its position, in the current CS at
// depth 0, to the focused utility row's pick procedure, which fills the row by its parameter
// (XPosition the second coordinate, ZClearance the first). The window's view puts the world
// origin at its local (100, 75), 8 pixels a unit, so local (60, 20) is (-5, 6.875). A row that
// takes no position, the option key up, a palette tool waiting, or a click on an entity (its own
// delivery) leave the row unchanged by a position.
TEST_F(Interrogation, AnOptionClickOnNoEntityGivesItsPositionToTheFocusedUtilityRow) {
  constexpr int16_t kGeoWindow = 9;
  programdlgtest::ProgramResourceFiles files;
  files.Open();
  UseResFile(files.program());
  const ScreenViewHooks savedView = GetScreenViewHooks();
  WireScreenViewHooks();
  SetDisplayBarItem(5, 1);
  SetPickModeFlags(false, false, false, false);
  SetPaletteState(kPaletteResting);
  const GeoClickHooks savedClick = GetGeoClickHooks();
  SetGeoClickHooks(GeoClickHooks{});
  const int32_t savedTool = gPaletteToolState;
  Circle(6.25, -1.625, 1.5);  // its bottom (6.25, -3.125) is local (150, 100)
  WindowPtr geo = GetGeoWindow();
  ASSERT_NE(geo, nullptr);
  const struct Case {
    const char* what;
    int16_t row;  // Load Spindle: 0 ZClearance, 1 XPosition, 2 FeedRate
    Point local;
    bool option;
    int32_t tool;
    const char* field;  // the value that changes, null for none
    double value;
  } cases[] = {
      {"XPosition takes the second coordinate", 1, {20, 60}, true, kDefaultPaletteToolState, "XPosition", 6.875},
      {"ZClearance takes the first", 0, {20, 60}, true, kDefaultPaletteToolState, "ZClearance", -5},
      {"another spot", 1, {91, 124}, true, kDefaultPaletteToolState, "XPosition", -2},
      {"FeedRate takes no position", 2, {20, 60}, true, kDefaultPaletteToolState, nullptr, 0},
      {"the option key up", 1, {20, 60}, false, kDefaultPaletteToolState, nullptr, 0},
      {"a palette tool waiting", 1, {20, 60}, true, 41, nullptr, 0},
      {"on the circle, an entity that is no point", 1, {100, 150}, true, kDefaultPaletteToolState, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto access = std::make_unique<MemoryAccess>(0, 3);
    MemoryAccess* record = access.get();
    ASSERT_NE(OpenUtilDlog(std::move(access), 5), nullptr);
    WindowPtr d = GetWindowOfNumber(kUtilDlogWindow);
    SelectWindow(d);
    SelectDialogItemText(d, int16_t(kUtilFirstRowItem + 3 * c.row), 0, 0);
    ASSERT_EQ(GetWindowNumber(FrontWindow()), kUtilDlogWindow);
    gPaletteToolState = c.tool;
    GrafPtr saved = GetQDPort();
    SetPort(geo);
    Point global = c.local;
    LocalToGlobal(&global);
    EventRecord e{};
    e.what = mouseDown;
    e.where = global;
    e.modifiers = c.option ? optionKey : 0;
    const bool handled = GeoEntityClick(&e, kGeoWindow);
    SetPort(saved);
    gPaletteToolState = savedTool;
    if (c.field) {
      EXPECT_TRUE(handled);
      EXPECT_NEAR(record->reals[c.field], c.value, 1e-9) << c.field;
      EXPECT_EQ(record->reals.size(), 1u) << c.field;
    } else {
      EXPECT_TRUE(record->reals.empty());
    }
    if (CDlog* open = DialogObjectOf(kUtilDlogWindow)) delete open;
    if (GetWindowOfNumber(kUtilDlogWindow)) TKCloseDialog(kUtilDlogWindow);
  }
  SetGeoClickHooks(savedClick);
  SetScreenViewHooks(savedView);
  files.Close();
}

// A hole feature along X from (0, 0, 0) at its bottom to (4, 0, 0) at its top: a click near the
// upper half of the axis gives the top, a click near the lower half or away from it the bottom.
TEST_F(Interrogation, AHolePickGivesTheTopNearTheUpperHalfOfItsAxisElseTheBottom) {
  const GeoServiceHooks saved = GetGeoServiceHooks();
  GeoServiceHooks g = saved;
  g.isValidHoleIndex = [](int32_t hole) { return hole == 1; };
  g.readHoleFeatureAxis = [](int32_t, double out[6], int16_t* cs) {
    const double axis[6] = {4, 0, 0, 0, 0, 0};
    std::memcpy(out, axis, sizeof axis);
    *cs = GetCurCS();
    return true;
  };
  SetGeoServiceHooks(g);
  const ViewRecord& view = CurrentView();
  auto pixel = [&](double x, double y) {
    return TPt3d{std::round(view.zoom * x + view.panX), std::round(view.panY - view.zoom * y), 0};
  };
  struct Case {
    double x, y, want;
  } cases[] = {{3, 0, 4}, {2.5, 0, 4}, {1, 0, 0}, {3, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const TPt3d p = pixel(c.x, c.y);
    double v = -1;
    ASSERT_TRUE(InterrogationValue(kInterrogX, GeoRef{1, kGeoHole}, 0, true, &p, -1, -1, &v));
    EXPECT_DOUBLE_EQ(v, c.want);
  }
  double v = -1;
  EXPECT_TRUE(InterrogationValue(kInterrogX, GeoRef{1, kGeoHole}, 0, false, nullptr, -1, -1, &v));
  EXPECT_DOUBLE_EQ(v, 0) << "without a click the bottom";
  EXPECT_FALSE(InterrogationValue(kInterrogX, GeoRef{2, kGeoHole}, 0, false, nullptr, -1, -1, &v));
  SetGeoServiceHooks(saved);
}

// A solid picked into a field: a block of the body interface's test kit from (0, 0, 0) to
// (4, 2, 3) as solid 1. A pick of the whole body gives its box, a face or an edge the corners of
// its own box; the upper corner, or the lower one for kind 14. The faces and the edge are found
// by where the block's own boxes put them, not by the code under test.
class InterrogationSolids : public Interrogation {
 protected:
  void SetUp() override {
    Interrogation::SetUp();
    if (HasFatalFailure()) return;
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    body_ = BiPrimitiveBlock({0, 0, 0}, {4, 2, 3});
    ASSERT_TRUE(LoadSolidTable());
    SolidRec rec;
    rec.bodyId = uint64_t(body_);
    rec.cs = GetCurCS();
    ASSERT_EQ(AddSolidToList(rec, "block"), 1);
    const CBiBody body(body_);
    auto flat = [](double a, double b, double at) { return std::fabs(a - at) < 1e-9 && std::fabs(b - at) < 1e-9; };
    for (int i = 0; i < body.n_faces(); ++i) {
      const CBiFace f = body.face_n(i);
      const CBiBBox b = f.precise_bbox();
      if (flat(b.minpnt.z, b.maxpnt.z, 3)) top_ = int32_t(uint64_t(f.id()));
      if (flat(b.minpnt.x, b.maxpnt.x, 4)) side_ = int32_t(uint64_t(f.id()));
    }
    for (int i = 0; i < body.n_edges(); ++i) {
      const CBiEdge e = body.edge_n(i);
      if (e.n_vertices() != 2) continue;
      const CBiPoint a = e.vertex_n(0).point(), b = e.vertex_n(1).point();
      // The vertical edge at (4, 2).
      if (flat(a.x, b.x, 4) && flat(a.y, b.y, 2)) edge_ = int32_t(uint64_t(e.id()));
    }
    ASSERT_NE(top_, 0);
    ASSERT_NE(side_, 0);
    ASSERT_NE(edge_, 0);
  }
  void TearDown() override {
    DisposeSolidTable();
    BiDatabaseClose();
    Interrogation::TearDown();
  }
  CBiId body_{};
  int32_t top_ = 0, side_ = 0, edge_ = 0;
};

TEST_F(InterrogationSolids, ASolidGivesTheUpperCornerOfWhatWasPickedAndItsLowerOneForKind14) {
  const GeoRef solid{1, kGeoSolid};
  struct Case {
    const char* what;
    int32_t extra;
    int32_t kind;
    double value;
  };
  const Case cases[] = {
      {"body", kActiveBodyMarker, kInterrogX, 4},   {"body", kActiveBodyMarker, kInterrogY, 2},
      {"body", kActiveBodyMarker, kInterrogZ, 3},   {"body", kActiveBodyMarker, kInterrogOpLowZ, 0},
      {"body", kActiveBodyMarker, kInterrogOpZ, 3}, {"top", 0, kInterrogZ, 3},
      {"top", 0, kInterrogOpLowZ, 3},               {"top", 0, kInterrogX, 4},
      {"side", 0, kInterrogX, 4},                   {"side", 0, kInterrogOpLowZ, 0},
      {"side", 0, kInterrogDoubleY, 4},             {"edge", 0, kInterrogOpLowZ, 0},
      {"edge", 0, kInterrogZ, 3},                   {"edge", 0, kInterrogY, 2},
  };
  for (const Case& c : cases) {
    const std::string what = c.what;
    const int32_t extra = what == "top" ? top_ : what == "side" ? side_ : what == "edge" ? edge_ : c.extra;
    SCOPED_TRACE(what + " kind " + std::to_string(c.kind));
    double v = -123;
    ASSERT_TRUE(InterrogationValue(c.kind, solid, extra, false, nullptr, -1, -1, &v));
    EXPECT_NEAR(v, c.value, 1e-9);
  }
  double v = -123;
  EXPECT_FALSE(InterrogationValue(kInterrogZ, solid, 987654, false, nullptr, -1, -1, &v)) << "no such face";
  EXPECT_FALSE(InterrogationValue(kInterrogZ, GeoRef{2, kGeoSolid}, top_, false, nullptr, -1, -1, &v));
  EXPECT_DOUBLE_EQ(v, -123);
}

// In another CS the corners are those of the picked face's box there: the CS's origin moved 5
// along X puts the side face at X -1, as a point at the side's corner reads there too.
TEST_F(InterrogationSolids, TheCornersAreTakenInTheCurrentCS) {
  const GeoRef corner = Point3(4, 2, 3);
  trMatrix m{};
  GetIdentityMatrix(m);
  m.m[0][3] = 5;
  const int16_t moved = NewCSFromMatrix(m, 1, "Moved");
  ASSERT_GT(moved, 0);
  trPoint there{};
  ASSERT_TRUE(GetPointInCS(corner.slot, moved, there));
  ASSERT_GT(std::fabs(there.x - 4), 1) << "the CS is not moved";
  const int16_t was = GetCurCS();
  SetCurCS(moved, false);
  double v = -123;
  ASSERT_TRUE(InterrogationValue(kInterrogX, GeoRef{1, kGeoSolid}, side_, false, nullptr, -1, -1, &v));
  EXPECT_NEAR(v, there.x, 1e-9);
  ASSERT_TRUE(InterrogationValue(kInterrogZ, GeoRef{1, kGeoSolid}, top_, false, nullptr, -1, -1, &v));
  EXPECT_NEAR(v, there.z, 1e-9);
  SetCurCS(was, false);
}

// The option pick as the geometry window hands it on: the front dialog's focused field of kind 3
// takes the top of the picked side face, a field of kind 14 the bottom of the top face.
TEST_F(InterrogationSolids, AnOptionPickOfAFaceWritesItsCornerIntoTheFocusedField) {
  Fields(60, {{kInterrogZ, 0}, {kInterrogOpLowZ, 0}}, false);
  WindowPtr d = GetWindowOfNumber(60);
  ASSERT_NE(d, nullptr);
  SelectWindow(d);
  ASSERT_EQ(GetWindowNumber(FrontWindow()), 60);
  const int32_t saved = gPaletteToolState;
  gPaletteToolState = 40;
  SelectDialogItemText(d, 1, 0, 0);
  DeliverEntityPick(GeoRef{1, kGeoSolid}, side_, true, false, Point{10, 10});
  EXPECT_NEAR(GetItemReal(60, 1), 3, 1e-9);
  SelectDialogItemText(d, 2, 0, 0);
  DeliverEntityPick(GeoRef{1, kGeoSolid}, top_, true, false, Point{10, 10});
  EXPECT_NEAR(GetItemReal(60, 2), 3, 1e-9);
  SelectDialogItemText(d, 2, 0, 0);
  DeliverEntityPick(GeoRef{1, kGeoSolid}, side_, true, false, Point{10, 10});
  EXPECT_NEAR(GetItemReal(60, 2), 0, 1e-9) << "the side face's lower point";
  gPaletteToolState = saved;
}

}  // namespace
