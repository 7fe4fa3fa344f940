#include "app/holder_database_wiring.h"
#include "app/lathedlg/lathe_dialog_services.h"
#include "app/lathedlg/rough_dialog.h"
#include "app/lathedlg/lathe_dialog_hooks.h"
#include "app/lathedlg/lathe_tool_values.h"
#include "app/lathedlg/lathe_holder_checks.h"
#include "app/startup_hooks.h"
#include "geometry/coord_systems.h"
#include "machine/def/mach_def.h"
#include "machine/workpieces/tg_table.h"
#include "document/op_services.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "services/callback_lists.h"
#include "tools/classes/tool_services.h"
#include "tools/holders/holder_database.h"
#include "tools/keys/tool_info.h"
#include "app/lathedlg/thread_drill_dialogs.h"
#include "app/process_entry.h"
#include "app/tests/test_dialog.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "document/process_groups.h"
#include "document/partio/defaults_store.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "tools/holders/lathe_holder_data.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_dialog_records.h"
#include "tools/part/tool_dlg_bridge.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/material/material_records.h"
#include "tools/tests/material/material_test_home.h"
#include "platform/menus.h"
#include "platform/native_windows.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_picks.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/taborder/tab_order.h"
#include "ui/processdlg/machine_menus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Sections = std::vector<int16_t>;

class LatheDialogs : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    // A group left open by an earlier test would keep the process list from being made anew.
    SetCurrentGroupId(0);
    CreationTest::SetUp();
    SetLatheDialogHooks(LatheDialogHooks{});
    savedMachine_ = the_machine_def;
    SetPartUnits(true);
    // The dialogs store their edits as the process defaults of the defaults file.
    const std::string defaults = dir_ + "sysdef.rsc";
    createresfile(defaults.c_str());
    refnums.defaultRefNum = openresfile(defaults.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.defaultRefNum, 0);
    ASSERT_NE(LoadProcessDefaultsSection(0), nullptr);  // every factory section
    // The dialogs open from the program's own resource file, as the process dialog code opens
    // them; the part information window is a dialog of its 17 items. Each is set up once on a
    // process of its kind, so that its items are what the dialog makes them.
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    refnums.appRefNum = program_;
    for (auto [dlog, window] : {std::pair<int16_t, int16_t>{142, kLatheRoughWindow}, {145, kRoughSubWindow},
                                {143, kLatheThreadWindow}, {140, kLatheDrillWindow}})
      ASSERT_TRUE(NewDlogWindow(dlog, window, false)) << dlog;
    std::vector<DitlItem> info = kvtest::TestItems(17, statText);
    for (int16_t item : {2, 4, 6, 8, 12, 14}) info[size_t(item - 1)].kind = editText;
    kvtest::OpenTestDialog(kPartInfoWindow, info);
    MakeEdited(1);
    SetUpLatheRoughDialog(-1);
    SetUpRoughSubDialog();
    MakeEdited(2);
    SetUpLatheThreadDialog();
    MakeEdited(3);
    SetUpLatheDrillDialog(true);
    SetLatheDialogProcess(-1);
    Written();
  }
  void TearDown() override {
    // The marks the store still owes name handles of files the fixture closes.
    FlushDefaults();
    refnums.defaultRefNum = -1;
    SetLatheDialogHooks(LatheDialogHooks{});
    SetLatheDialogProcess(-1);
    for (int16_t w : {kLatheRoughWindow, kLatheThreadWindow, kLatheDrillWindow, kRoughSubWindow, kPartInfoWindow}) {
      UnregisterWindowItemHandler(w);
      DisposeTabOrder(w);
      TKCloseDialog(w);
      if (gWindowTable[w].itemRecords) DisposeHandle(gWindowTable[w].itemRecords);
      gWindowTable[w].itemRecords = nullptr;
    }
    if (program_ > 0) CloseResFile(program_);
    if (keepRes_ > 0) UseResFile(keepRes_);
    refnums.appRefNum = savedApp_;
    QDShutdown();  // the dialogs' screen, made at the first dialog
    the_machine_def = savedMachine_;
    SetPartUnits(true);
    CreationTest::TearDown();
  }
  // Lathe process 1 of a kind (1 rough, 2 thread, 3 drill), its record zeroed beyond the common
  // block, edited by the dialogs.
  static void MakeEdited(int32_t kind) {
    MakeLatheProcess(1, kind, false);
    trOpInfo info;
    GetProcessOpInfo(&info, 1);
    std::memset(info.bytes + 402, 0, kOpInfoSize - 402);
    info.set(OpInfoField<int32_t>{113}, 0);
    info.set(OpInfoField<int32_t>{9}, 0);
    SetProcessOpInfo(1, info);
    SetLatheDialogProcess(1);
  }
  // The sections written since the last call, in number order: the process defaults sections
  // given their mark and, as 14, the part's lathe clearance table. Both files are then written,
  // so the next call starts clean.
  static Sections Written() {
    FlushPendingDefaultsMarks();
    Sections out;
    const ResType type = DefaultsResType(FourCC("EngC"), FourCC("MetC"));
    for (int16_t s = 0; s < kProcessDefaultsSlots; ++s) {
      Handle h = s == kLatheClearanceSection ? Get1ResInFile(refnums.docRefNum, FourCC("LCLR"), 0, false)
                                              : Get1ResInFile(refnums.defaultRefNum, type, s, false);
      if (h && (GetResAttrs(h) & resChanged)) out.push_back(s);
    }
    UpdateResFile(refnums.defaultRefNum);
    UpdateResFile(refnums.docRefNum);
    return out;
  }
  // The bytes of a section as stored.
  static std::vector<uint8_t> Section(int16_t s) {
    Handle h = LoadProcessDefaultsSection(s);
    return h ? std::vector<uint8_t>(*h, *h + GetHandleSize(h)) : std::vector<uint8_t>{};
  }
  template <class T>
  static T SectionField(int16_t s, int32_t offset) {
    T v{};
    const std::vector<uint8_t> b = Section(s);
    if (b.size() >= size_t(offset) + sizeof v) std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
  }
  static trOpInfo Record() {
    trOpInfo info;
    GetProcessOpInfo(&info, 1);
    return info;
  }
  static void Edit(void (*change)(trOpInfo&)) {
    trOpInfo info = Record();
    change(info);
    SetProcessOpInfo(1, info);
  }
  template <class T>
  static T Field(int32_t offset) {
    return Record().get(OpInfoField<T>{offset});
  }
  static void Enter(int16_t window, int16_t item, double value) {
    SetItemRealValue(window, item, value);
    OnLatheProcessItem(item);
  }
  // A click: a radio is pressed (the others of its group go off), any other item takes the value.
  static void Click(int16_t window, int16_t item, int32_t value = 1) {
    if (TKGetItemKind(window, item) == kTKRadio && value != 0)
      TKSetRadio(window, item);
    else
      TKSetItemValue(window, item, value, true);
    OnLatheProcessItem(item);
  }
  CMachDef savedMachine_;
  int16_t keepRes_ = 0, savedApp_ = 0, program_ = 0;
};

// ---- Threading -----------------------------------------------------------------------------

TEST_F(LatheDialogs, ThreadDirectionOfTheOtherPairSwapsEndsAndLeads) {
  MakeEdited(2);
  Edit([](trOpInfo& i) {
    i.set(OpInfoField<double>{469}, 1.0);
    i.set(OpInfoField<double>{477}, 5.0);
    i.set(OpInfoField<double>{565}, 0.1);
    i.set(OpInfoField<double>{573}, 0.2);
    i.set(OpInfoField<double>{581}, 0.3);
    i.set(OpInfoField<double>{589}, 0.4);
  });
  SetUpLatheThreadDialog();
  Click(kLatheThreadWindow, 2);
  EXPECT_EQ(Field<int32_t>(441), 1);
  EXPECT_EQ(Field<double>(469), 5.0);
  EXPECT_EQ(Field<double>(477), 1.0);
  EXPECT_EQ(Field<double>(565), 0.2);
  EXPECT_EQ(Field<double>(573), 0.1);
  EXPECT_EQ(Field<double>(581), 0.4);
  EXPECT_EQ(Field<double>(589), 0.3);
  // The thread record is stored whole; its coolant goes to the other lathe kinds.
  EXPECT_EQ(Written(), (Sections{7, 8, kThreadDefaults, kDrillDefaults, kLathePositionDefaults}));
  EXPECT_EQ(SectionField<int32_t>(kThreadDefaults, 441), 1);
  EXPECT_EQ(SectionField<double>(kThreadDefaults, 469), 5.0);
  for (int16_t s : {7, 8, 10}) EXPECT_EQ(SectionField<int32_t>(s, 9), Field<int32_t>(9)) << s;
  // Direction 2 to 0 stays in its pair: nothing moves.
  Edit([](trOpInfo& i) { i.set(OpInfoField<int32_t>{441}, 2); });
  Click(kLatheThreadWindow, 1);
  EXPECT_EQ(Field<int32_t>(441), 0);
  EXPECT_EQ(Field<double>(469), 5.0);
  EXPECT_EQ(Field<double>(565), 0.2);
}

TEST_F(LatheDialogs, ThreadLeadAndPositionItemsFollowTheDirection) {
  MakeEdited(2);
  struct Case {
    int32_t direction;
    int16_t item;
    int32_t field;
  };
  const Case cases[] = {{0, 14, 589}, {0, 16, 573}, {0, 22, 565}, {0, 24, 581}, {2, 14, 589},
                        {1, 14, 581}, {1, 16, 565}, {1, 22, 573}, {3, 24, 589}, {0, 18, 477},
                        {0, 20, 469}, {1, 18, 469}, {1, 20, 477}};
  for (const Case& c : cases) {
    MakeEdited(2);
    Edit([](trOpInfo& i) { std::memset(i.bytes + 465, 0, 140); });
    trOpInfo info = Record();
    info.set(OpInfoField<int32_t>{441}, c.direction);
    SetProcessOpInfo(1, info);
    Enter(kLatheThreadWindow, c.item, 7.5);
    EXPECT_EQ(Field<double>(c.field), 7.5) << c.direction << " " << c.item;
    SetLatheDialogProcess(1);
    RefreshLatheProcessItem(c.item);
    EXPECT_EQ(GetItemReal(kLatheThreadWindow, c.item), 7.5);
  }
}

TEST_F(LatheDialogs, PitchEntries) {
  struct Case {
    bool tpi, inch;
    double entry, pitch;
  };
  const Case cases[] = {{true, true, 20, 0.05},   {true, false, 20, 1.27}, {false, true, 1.27, 0.05},
                        {false, false, 1.5, 1.5}, {true, true, 0, 0},      {true, true, 0.00004, 0}};
  for (const Case& c : cases) {
    trOpInfo info{};
    SetPitchFromEntry(c.tpi, c.inch, c.entry, info);
    EXPECT_NEAR(info.get(OpInfoField<double>{495}), c.pitch, 1e-12) << c.entry;
  }
  trOpInfo info{};
  info.set(OpInfoField<double>{495}, 1.27);
  EXPECT_NEAR(PitchForDisplay(true, false, info), 20, 1e-9);
  EXPECT_NEAR(PitchForDisplay(false, false, info), 1.27, 1e-12);
  info.set(OpInfoField<double>{495}, 0.0);
  EXPECT_EQ(PitchForDisplay(true, true, info), 0);
}

TEST_F(LatheDialogs, TwentyThreadsPerInchThroughTheDialog) {
  for (bool inch : {true, false}) {
    SetPartUnits(inch);
    MakeEdited(2);
    SetUpLatheThreadDialog();
    Enter(kLatheThreadWindow, 38, 20);
    EXPECT_NEAR(Field<double>(495), inch ? 0.05 : 1.27, 1e-12);
    EXPECT_NEAR(GetItemReal(kLatheThreadWindow, 91), 1.27, 1e-9);
    // The same value entered again is no change.
    Written();
    Enter(kLatheThreadWindow, 38, 20);
    EXPECT_TRUE(Written().empty());
  }
}

TEST_F(LatheDialogs, ThreadDepthMovesTheMajorInsideAndTheMinorOutside) {
  for (int32_t side : {0, 1}) {
    MakeEdited(2);
    Edit([](trOpInfo& i) {
      i.set(OpInfoField<double>{503}, 0.5);
      i.set(OpInfoField<double>{511}, 0.45);
    });
    trOpInfo info = Record();
    info.set(OpInfoField<int32_t>{113}, side);
    SetProcessOpInfo(1, info);
    Enter(kLatheThreadWindow, 54, 0.1);
    EXPECT_EQ(Field<double>(519), 0.1);
    if (side == 1) {
      EXPECT_DOUBLE_EQ(Field<double>(503), 0.55);
      EXPECT_DOUBLE_EQ(Field<double>(511), 0.45);
      EXPECT_DOUBLE_EQ(GetItemReal(kLatheThreadWindow, 48), 1.1);
    } else {
      EXPECT_DOUBLE_EQ(Field<double>(503), 0.5);
      EXPECT_DOUBLE_EQ(Field<double>(511), 0.4);
      EXPECT_DOUBLE_EQ(GetItemReal(kLatheThreadWindow, 51), 0.8);
    }
  }
  // Diameters entered give radii and the depth between them.
  Enter(kLatheThreadWindow, 48, 1.2);
  Enter(kLatheThreadWindow, 51, 1.0);
  EXPECT_DOUBLE_EQ(Field<double>(503), 0.6);
  EXPECT_NEAR(Field<double>(519), 0.1, 1e-12);
  EXPECT_NEAR(GetItemReal(kLatheThreadWindow, 54), 0.1, 1e-12);
}

TEST_F(LatheDialogs, ItemsOutsideTheTablesChangeNothing) {
  for (int32_t kind : {1, 2, 3}) {
    MakeEdited(kind);
    const trOpInfo before = Record();
    Written();
    for (int16_t item : {9, 13, 99, 200}) Enter(kind == 1 ? 69 : kind == 2 ? 70 : 71, item, 4.0);
    EXPECT_EQ(std::memcmp(Record().bytes, before.bytes, kOpInfoSize), 0) << kind;
    EXPECT_TRUE(Written().empty()) << kind;
  }
}

// ---- Drilling ------------------------------------------------------------------------------

TEST_F(LatheDialogs, DrillDepthsAtTheTipAndAtTheFullDiameter) {
  DrillToolGeom drill;
  drill.millType = 6;
  drill.cuttingRad = 0.25;
  drill.tipAngle = 118;
  trOpInfo info{};
  info.set(OpInfoField<double>{489}, -1.0);
  info.set(OpInfoField<int32_t>{113}, 3);
  const double tip = 0.25 / std::tan(59 * PI / 180);
  EXPECT_NEAR(GetDrillTipLength(drill, info), tip, 1e-12);
  EXPECT_NEAR(GetFullDiameterDepth(drill, info), -1.0 + tip, 1e-12);
  SetDepthFromFullDiameter(drill, -0.5, info);
  EXPECT_NEAR(info.get(OpInfoField<double>{489}), -0.5 - tip, 1e-12);
  info.set(OpInfoField<int32_t>{113}, 4);
  EXPECT_NEAR(GetDrillTipLength(drill, info), -tip, 1e-12);
  // A flat tip or a radius as large as the drill's: no tip length.
  DrillToolGeom flat = drill;
  flat.tipAngle = 180;
  EXPECT_EQ(GetDrillTipLength(flat, info), 0);
  DrillToolGeom round = drill;
  round.tipRad = 0.25;
  EXPECT_EQ(GetDrillTipLength(round, info), 0);
}

TEST_F(LatheDialogs, DrillDiameterAtTheTop) {
  DrillToolGeom drill;
  drill.millType = 6;
  drill.cuttingRad = 0.25;
  drill.tipAngle = 118;
  trOpInfo info{};
  info.set(OpInfoField<int32_t>{113}, 3);
  info.set(OpInfoField<double>{497}, 0.0);
  struct Case {
    double depth, diameter;
  };
  const double t = std::tan(59 * PI / 180);
  for (const Case& c : {Case{-0.1, 0.2 * t}, Case{-1.0, 0.5}, Case{0.0, 0.0}}) {
    info.set(OpInfoField<double>{489}, c.depth);
    EXPECT_NEAR(GetTopDiameter(drill, info), c.diameter, 1e-12) << c.depth;
  }
  // The inverse: the depth at which the cone is 0.2 wide.
  SetDepthFromTopDiameter(drill, 0.2, info);
  EXPECT_NEAR(info.get(OpInfoField<double>{489}), -0.1 / t, 1e-12);
  EXPECT_NEAR(GetItemReal(kLatheDrillWindow, 14), -0.1 / t, 1e-12);
  // Wider than the drill: clamped to its diameter.
  SetDepthFromTopDiameter(drill, 3.0, info);
  EXPECT_NEAR(info.get(OpInfoField<double>{489}), -0.25 / t, 1e-12);
  info.set(OpInfoField<int32_t>{113}, 4);
  SetDepthFromTopDiameter(drill, 0.2, info);
  EXPECT_NEAR(info.get(OpInfoField<double>{489}), 0.1 / t, 1e-12);
  EXPECT_NEAR(GetItemReal(kLatheDrillWindow, 16), 0.1 / t, 1e-12);
}

TEST_F(LatheDialogs, DwellInSecondsAndRevolutions) {
  MakeEdited(3);
  Edit([](trOpInfo& i) { i.set(OpInfoField<double>{65}, 600.0); });
  Enter(kLatheDrillWindow, 34, 2.0);
  EXPECT_DOUBLE_EQ(Field<double>(441), 2.0);
  EXPECT_DOUBLE_EQ(GetItemReal(kLatheDrillWindow, 48), 20.0);
  Enter(kLatheDrillWindow, 48, 10.0);
  EXPECT_DOUBLE_EQ(Field<double>(441), 1.0);
  EXPECT_DOUBLE_EQ(GetItemReal(kLatheDrillWindow, 34), 1.0);
  // A new speed keeps the revolutions and changes the seconds; no speed gives no dwell.
  Enter(kLatheDrillWindow, 37, 300.0);
  EXPECT_DOUBLE_EQ(Field<double>(441), 2.0);
  Enter(kLatheDrillWindow, 37, 0.0);
  EXPECT_EQ(Field<double>(441), 0.0);
  // The drill record is stored whole; the thread takes its coolant, the drill is no target.
  EXPECT_EQ(Written(), (Sections{7, 8, kThreadDefaults, kDrillDefaults, kLathePositionDefaults}));
  EXPECT_EQ(SectionField<double>(kDrillDefaults, 65), Field<double>(65));
  EXPECT_EQ(SectionField<int32_t>(kThreadDefaults, 9), Field<int32_t>(9));
}

TEST_F(LatheDialogs, DrillItemsStoreTheirFields) {
  MakeEdited(3);
  struct Case {
    int16_t item;
    int32_t field;
  };
  for (const Case& c : {Case{10, 49}, Case{64, 49}, Case{12, 57}, Case{66, 57}, Case{18, 497},
                        Case{70, 497}, Case{25, 457}, Case{28, 449}, Case{31, 465}, Case{40, 481},
                        Case{43, 473}, Case{14, 489}}) {
    Enter(kLatheDrillWindow, c.item, 0.625);
    EXPECT_EQ(Field<double>(c.field), 0.625) << c.item;
  }
  Click(kLatheDrillWindow, 4);
  EXPECT_EQ(Field<int32_t>(437), 3);
  Click(kLatheDrillWindow, 61);
  EXPECT_EQ(Field<int32_t>(113), 4);
}

// The drilling dialog's pop-ups list the machine's own coolants and usable further cycles, and
// the record keeps codes and cycle types, whatever positions they have in the menus.
TEST_F(LatheDialogs, DrillPopUpsListTheMachinesCoolantsAndCycles) {
  CMachDef d = the_machine_def;
  d.coolants().clear();
  for (auto [code, name] : {std::pair<int32_t, const char*>{0, "Off"}, {5, "Flood"}, {9, "Oil"}}) {
    CCoolant c;
    c.code = code;
    std::strncpy(c.name, name, sizeof c.name - 1);
    d.coolants().push_back(c);
  }
  d.drill_cycles().clear();
  for (auto [type, name] : {std::pair<int32_t, const char*>{7, "G73"}, {9, "G76"}}) {
    CDrillCycle c;
    c.type = type;
    std::strncpy(c.name, name, sizeof c.name - 1);
    d.drill_cycles().push_back(c);
  }
  SetCurrentMachineDef(d);
  LoadCustomDrillCycles();
  // The pop-ups' menus are the language file's.
  const int16_t savedLanguage = refnums.lumStrRefNum;
  const int16_t language = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  ASSERT_GT(language, 0);
  refnums.lumStrRefNum = language;
  MakeEdited(3);
  Edit([](trOpInfo& info) {
    info.set(OpInfoField<int32_t>{437}, 9);
    info.set(OpInfoCommon::kCoolant, 9);
  });
  SetUpLatheDrillDialog(true);
  auto entries = [](int16_t item) {
    std::vector<std::string> out;
    MenuHandle m = TKGetPopUpMenu(kLatheDrillWindow, item);
    for (int16_t i = 1; m && i <= CountMItems(m); ++i) {
      char text[256] = {};
      getmenuitemtext(m, i, text);
      out.emplace_back(text);
    }
    return out;
  };
  EXPECT_EQ(entries(8), (std::vector<std::string>{"G73", "G76"}));
  EXPECT_EQ(entries(52), (std::vector<std::string>{"Off", "Flood", "Oil"}));
  EXPECT_EQ(TKGetPopUpValue(kLatheDrillWindow, 8), 2);
  EXPECT_EQ(TKGetPopUpValue(kLatheDrillWindow, 52), 3);
  // Choosing the first entries stores their type and code.
  TKSetPopUpValue(kLatheDrillWindow, 8, 1, false);
  OnLatheProcessItem(8);
  EXPECT_EQ(Field<int32_t>(437), 7);
  TKSetPopUpValue(kLatheDrillWindow, 52, 2, false);
  OnLatheProcessItem(52);
  EXPECT_EQ(Field<int32_t>(9), 5);
  // A machine without further cycles hides the choice.
  d.drill_cycles().clear();
  SetCurrentMachineDef(d);
  LoadCustomDrillCycles();
  SetUpLatheDrillDialog(true);
  EXPECT_FALSE(TKIsItemVisible(kLatheDrillWindow, 7));
  refnums.lumStrRefNum = savedLanguage;
  CloseResFile(language);
}

// ---- Roughing ------------------------------------------------------------------------------

TEST_F(LatheDialogs, RoughPositionItemsStoreByCutSide) {
  struct Case {
    int32_t side;
    int16_t item;
    int32_t field;  // 0: stores nothing
  };
  const Case cases[] = {{3, 12, 49}, {3, 8, 0},   {3, 10, 0},  {3, 14, 0},  {0, 8, 49},
                        {0, 12, 57}, {0, 14, 475}, {0, 10, 0},  {1, 10, 49}, {1, 12, 475},
                        {1, 14, 57}, {1, 8, 0},   {4, 8, 49},  {4, 12, 0},  {0, 16, 57},
                        {3, 87, 57}, {1, 18, 475}};
  for (const Case& c : cases) {
    MakeEdited(1);
    Edit([](trOpInfo& i) {
      for (int32_t f : {49, 57, 475}) i.set(OpInfoField<double>{f}, -9.0);
    });
    trOpInfo info = Record();
    info.set(OpInfoField<int32_t>{113}, c.side);
    SetProcessOpInfo(1, info);
    SaveProcessDefaults(Record(), kRoughDefaults);
    Written();
    Enter(kLatheRoughWindow, c.item, 2.5);
    for (int32_t f : {49, 57, 475})
      EXPECT_EQ(Field<double>(f), f == c.field ? 2.5 : -9.0) << c.side << " " << c.item << " " << f;
    // The rough record is stored only when a value was; its shared values go to the contour
    // too then, and to the rough section itself otherwise. The clearance table follows every
    // position item.
    const Sections expected = c.field ? Sections{7, 8, 9, 10, kLathePositionDefaults}
                                      : Sections{8, 9, 10, kLathePositionDefaults};
    EXPECT_EQ(Written(), expected) << c.side << " " << c.item;
    for (int32_t f : {49, 57, 475})
      EXPECT_EQ(SectionField<double>(kRoughDefaults, f), f == c.field ? 2.5 : -9.0) << c.side << " " << c.item;
  }
}

TEST_F(LatheDialogs, RoughItemsSaveTheirSections) {
  // The item's own section, and the siblings its shared values go to: an edit stored in the
  // rough record shares with the contour; one of the second cut (11) leaves the rough section
  // alone; the others share into the rough section. The clearance table follows each share.
  struct Case {
    int16_t item;
    Sections written;
  };
  const Case cases[] = {{36, {7, kRoughDefaults, 9, 10, 14}},
                        {27, {9, 10, kRoughSecondDefaults, 14}},
                        {101, {9, 10, kRoughSecondDefaults, 14}},
                        {100, {9, 10, kRoughSecondDefaults, 14}},
                        {112, {kRoughDefaults, 9, 10, 14, kRoughMethodDefaults}},
                        {25, {kRoughDefaults, 9, 10, 14}},
                        {49, {7, kRoughDefaults, 9, 10, 14}}};
  for (const Case& c : cases) {
    MakeEdited(1);
    Written();
    SetItemRealValue(kLatheRoughWindow, c.item, 1.5);
    Click(kLatheRoughWindow, c.item);
    EXPECT_EQ(Written(), c.written) << c.item;
  }
  MakeEdited(1);
  Enter(kLatheRoughWindow, 36, 0.75);
  EXPECT_EQ(Field<double>(443), 0.75);
  Click(kLatheRoughWindow, 109);
  EXPECT_EQ(Field<int32_t>(483), 3);
  Click(kLatheRoughWindow, 84);
  EXPECT_EQ(Field<uint8_t>(783), 1);
}

TEST_F(LatheDialogs, RoughSideCombination) {
  struct Case {
    bool item1, item4, item25;
    int32_t sides;
  };
  for (const Case& c : {Case{true, false, false, 0}, Case{false, false, false, 1},
                        Case{true, true, true, 0}, Case{true, true, false, 3},
                        Case{false, true, false, 2}}) {
    MakeEdited(1);
    InitLatheRadios(kLatheRoughWindow, {24, 25, 26, 109}, c.item25 ? 25 : 24);
    TKSetItemValue(kLatheRoughWindow, 4, c.item4, true);
    Click(kLatheRoughWindow, 1, c.item1);
    EXPECT_EQ(Field<int32_t>(439), c.sides);
  }
}

TEST_F(LatheDialogs, PickedPointsFillThePositionsTheCutSideUses) {
  MakeEdited(1);
  SetUpLatheRoughDialog(-1);
  ItemPick pick;
  pick.pointGiven = true;
  pick.x = 3.0;
  pick.y = 1.25;
  // Radio 5 (side 0): item 10 is left alone, item 8 takes Y.
  SetItemRealValue(kLatheRoughWindow, 10, 0.5);
  DeliverItemPick(kLatheRoughWindow, 10, pick);
  EXPECT_EQ(GetItemReal(kLatheRoughWindow, 10), 0.5);
  DeliverItemPick(kLatheRoughWindow, 8, pick);
  EXPECT_EQ(GetItemReal(kLatheRoughWindow, 8), 1.25);
  EXPECT_EQ(Field<double>(49), 1.25);
  // Radio 7 (side 3): item 12 takes X.
  TKSetRadio(kLatheRoughWindow, 7);
  OnLatheRoughItem(7);
  DeliverItemPick(kLatheRoughWindow, 12, pick);
  EXPECT_EQ(Field<double>(49), 3.0);
  // A reference to something other than a point is ignored.
  ItemPick line;
  line.refIndex = 1;
  line.refType = 1;
  DeliverItemPick(kLatheRoughWindow, 12, line);
  EXPECT_EQ(Field<double>(49), 3.0);
}

TEST_F(LatheDialogs, FourthCutSideNeedsTheMachine) {
  MakeEdited(1);
  Edit([](trOpInfo& i) { i.set(OpInfoField<int32_t>{113}, 4); });
  the_machine_def.cut_side_4 = 1;
  SetUpLatheRoughDialog(-1);
  EXPECT_EQ(Field<int32_t>(113), 4);
  EXPECT_TRUE(TKIsItemVisible(kLatheRoughWindow, 89));
  the_machine_def.cut_side_4 = 0;
  SetUpLatheRoughDialog(-1);
  EXPECT_EQ(Field<int32_t>(113), 3);
  EXPECT_FALSE(TKIsItemVisible(kLatheRoughWindow, 89));
  EXPECT_EQ(TKGetRadioGroupChoice(kLatheRoughWindow, 5), 7);
  EXPECT_EQ(TKGetItemKind(kLatheRoughWindow, 8), kTKNumericEditText);
  // The tab order of the dialog is registered once per set-up.
  EXPECT_EQ(GetTabOrder(kLatheRoughWindow).size(), 22u);
}

TEST_F(LatheDialogs, PatternShiftSubDialog) {
  MakeEdited(1);
  SetUpRoughSubDialog();
  EXPECT_EQ(Field<uint8_t>(767), 1);
  struct Case {
    int16_t item;
    int32_t field;
  };
  for (const Case& c : {Case{1, 769}, Case{4, 777}, Case{8, 801}, Case{11, 793}}) {
    SetItemRealValue(kRoughSubWindow, c.item, 0.375);
    OnRoughSubItem(c.item);
    EXPECT_EQ(Field<double>(c.field), 0.375) << c.item;
  }
  SetItemRealValue(kRoughSubWindow, 15, 3.7);
  OnRoughSubItem(15);
  EXPECT_EQ(Field<int16_t>(809), 3);
  TKSetItemValue(kRoughSubWindow, 18, 0, true);
  OnRoughSubItem(18);
  EXPECT_EQ(Field<uint8_t>(437), 1);
  TKSetItemValue(kRoughSubWindow, 18, 1, true);
  OnRoughSubItem(18);
  EXPECT_EQ(Field<uint8_t>(437), 0);
  EXPECT_EQ(Written(), (Sections{kRoughSubDefaults}));
  EXPECT_EQ(SectionField<int16_t>(kRoughSubDefaults, 809 - 767), 3);
}

TEST_F(LatheDialogs, PartInformationWindowShowsTheMachineVector) {
  the_machine_def.part_info_vec = {0.0254, 1.0, 0.0508};
  the_machine_def.hide_part_info_items = 0;
  SetUpWindow81();
  EXPECT_NEAR(GetItemReal(kPartInfoWindow, 12), 1.0, 1e-9);
  EXPECT_NEAR(GetItemReal(kPartInfoWindow, 14), 2.0, 1e-9);
  EXPECT_TRUE(TKIsItemVisible(kPartInfoWindow, 12));
  the_machine_def.hide_part_info_items = 1;
  SetUpWindow81();
  for (int16_t item = 12; item <= 17; ++item) EXPECT_FALSE(TKIsItemVisible(kPartInfoWindow, item)) << item;
}

// ---- Window services ---------------------------------------------------------------------

int gHolderClosed = 0;

TEST_F(LatheDialogs, RegisteredMessagesAndTheHolderCloseHandler) {
  EXPECT_EQ(RegisterWindowMessageA("LMNRM_GETREADYSTATUS"), 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("SCRIPT_WIND_RESIZE"), 0xC001u);
  const uint32_t a = RegisterWindowMessageA("KV_TEST_MESSAGE_A");
  const uint32_t b = RegisterWindowMessageA("KV_TEST_MESSAGE_B");
  EXPECT_GE(a, 0xC002u);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(RegisterWindowMessageA("KV_TEST_MESSAGE_A"), a);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
  EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);

  LatheDialogHooks hooks = GetLatheDialogHooks();
  hooks.holderWindowClosed = [] { ++gHolderClosed; };
  SetLatheDialogHooks(hooks);
  gHolderClosed = 0;
  const uint32_t m = RegisterToolHolderCloseMessage();
  EXPECT_EQ(RegisterToolHolderCloseMessage(), m);
  EXPECT_EQ(RegisterWindowMessageA("QV_TOOL_HOLDER_WINCLOSE"), m);
  MainWindowProc(m, 0, 0);
  EXPECT_EQ(gHolderClosed, 1);  // one handler, however often it was registered
  EXPECT_EQ(RemoveWinEventHook(2, m, ToolHolderWinCloseHandler), 1);
  EXPECT_EQ(RemoveWinEventHook(2, m, ToolHolderWinCloseHandler), 0);
}

TEST_F(LatheDialogs, ToolDescriptionStartsWithItsPositionUnlessTheHolderSaysOtherwise) {
  QVTools::RegisterToolKind(QVTools::ToolType(203), "",
                   [](const QVTools::QV_MarskTool*) -> QVTools::QV_MarskTool* { return new QVTools::QV_RoundRLT(); });
  ASSERT_EQ(QVTools::CreateMarskTool(8, QVTools::ToolType(203), "", nullptr), 0);
  SetToolStatus(8, 1);
  QVTools::QV_LatheTool* tool = QVTools::GetLatheTool(8);
  ASSERT_NE(tool, nullptr);
  tool->SetHolderType(1);
  std::string text = "kept ";
  EXPECT_EQ(GetToolDescriptionText(8, text, 0, 3), 1);
  EXPECT_EQ(text.rfind(" 1/3\r", 0), 0u) << text;  // the list text is empty without resources
  // Other holders keep what the caller passed; the holder description follows in every case.
  for (int32_t holder : {2, 3, 4}) {
    tool->SetHolderType(holder);
    text = "kept ";
    GetToolDescriptionText(8, text, 0, 3);
    char described[256];
    DescribeLatheTool(8, described);
    EXPECT_NE(described[0], 0) << holder;
    EXPECT_EQ(text, "kept " + std::string(described)) << holder;
  }
  QVTools::RemoveToolAtSlot(tool->GetCellIndex());
  SetToolStatus(8, 0);  // the part's tool table is the process's: later tests find no tool 8
}

// The tool dialog's holder summary of a lathe tool is the program's tool description, with its
// lines ended for the dialog's text box; its machine flag is the machine definition's.
TEST_F(LatheDialogs, TheToolDialogAsksTheProgramForTheLatheSummaryAndTheMachineFlag) {
  WireHolderDatabase();
  QVTools::RegisterToolKind(QVTools::ToolType(203), "",
                   [](const QVTools::QV_MarskTool*) -> QVTools::QV_MarskTool* { return new QVTools::QV_RoundRLT(); });
  ASSERT_EQ(QVTools::CreateMarskTool(8, QVTools::ToolType(203), "", nullptr), 0);
  SetToolStatus(8, 1);
  QVTools::QV_LatheTool* tool = QVTools::GetLatheTool(8);
  tool->SetHolderType(1);
  SetDialogToolNumber(8);
  std::string expected;
  // No holder database: an empty list, in which the tool's holder has no place (-1).
  GetToolDescriptionText(8, expected, -1, 0);
  ASSERT_NE(expected.find('\r'), std::string::npos);
  std::u16string wide;
  for (const char c : expected) {
    if (c == '\r') wide += u"\r\n";
    else wide.push_back(char16_t(static_cast<unsigned char>(c)));
  }
  ToolDlgHolderSummary summary;
  EXPECT_EQ(ToolDlgRequest(4097, 3, &summary), 0);
  EXPECT_EQ(summary.count, 0);
  EXPECT_EQ(summary.index, -1);
  EXPECT_EQ(std::u16string(summary.text), wide.substr(0, 255));
  for (const uint8_t hidden : {uint8_t(1), uint8_t(0)}) {
    the_machine_def.hide_part_info_items = hidden;
    ToolDlgCodeRecord flag{-5, -5};
    ToolDlgRequest(4097, 32, &flag);
    EXPECT_EQ(flag.value, hidden);
  }
  SetDialogToolNumber(0);
  SetToolDlgBridgeHooks(ToolDlgBridgeHooks{});
  QVTools::RemoveToolAtSlot(tool->GetCellIndex());
  SetToolStatus(8, 0);
}

TEST_F(LatheDialogs, ThreadTypeEighteenIsTakenFromTheTool) {
  MakeEdited(2);
  Edit([](trOpInfo& i) { i.set(OpInfoField<int32_t>{437}, 18); });
  SetUpLatheThreadDialog();  // tool 6 does not exist: type 0
  EXPECT_EQ(Field<int32_t>(437), 0);

  QVTools::RegisterToolKind(QVTools::ToolType(212), "",
                            [](const QVTools::QV_MarskTool*) -> QVTools::QV_MarskTool* { return new QVTools::QV_ThreadNLT(); });
  ASSERT_EQ(QVTools::CreateMarskTool(6, QVTools::ToolType(212), "", nullptr), 0);
  auto* tool = dynamic_cast<QVTools::QV_ThreadNLT*>(QVTools::GetLatheTool(6));
  ASSERT_NE(tool, nullptr);
  tool->SetThreadStyle(3);
  tool->SetTPI(16);
  Edit([](trOpInfo& i) { i.set(OpInfoField<int32_t>{437}, 18); });
  SetUpLatheThreadDialog();
  EXPECT_EQ(Field<int32_t>(437), 3);
  EXPECT_NEAR(Field<double>(495), 1.0 / 16, 1e-12);
  EXPECT_EQ(TKGetPopUpValue(kLatheThreadWindow, 33), 4);
  EXPECT_NEAR(GetItemReal(kLatheThreadWindow, 38), 16, 1e-9);
  QVTools::RemoveToolAtSlot(tool->GetCellIndex());
}

TEST_F(LatheDialogs, RoughItem54IsRestoredWhenTheDialogIsReopened) {
  MakeEdited(1);
  SetUpLatheRoughDialog(-1);
  EXPECT_EQ(GetRememberedRoughItem54(), -1);
  SetItemRealValue(kLatheRoughWindow, 54, 0.3);
  RestoreRoughItem54(kLatheThreadWindow);  // another window: nothing
  EXPECT_EQ(GetRememberedRoughItem54(), -1);
  RestoreRoughItem54(kLatheRoughWindow);
  EXPECT_EQ(GetRememberedRoughItem54(), 0.3);
  EXPECT_TRUE(Written().empty());
  SetItemRealValue(kLatheRoughWindow, 54, 0.9);
  RestoreRoughItem54(kLatheRoughWindow);
  EXPECT_EQ(GetItemReal(kLatheRoughWindow, 54), 0.3);
  EXPECT_EQ(Field<double>(496), 0.3);
  EXPECT_EQ(GetRememberedRoughItem54(), 0.9);
  SetUpLatheRoughDialog(-1);
  EXPECT_EQ(GetRememberedRoughItem54(), -1);
}

TEST_F(LatheDialogs, DrillDepthItemsChangeOnlyBeyondTheDisplayStep) {
  MakeEdited(3);
  Edit([](trOpInfo& i) {
    i.set(OpInfoField<int32_t>{113}, 3);
    i.set(OpInfoField<double>{489}, -1.00002);
  });
  SetUpLatheDrillDialog(true);
  SetItemRealValue(kLatheDrillWindow, 14, -1.0);  // the record's depth as four decimals show it
  EXPECT_FALSE(IsDrillItemValueChanged(14));
  SetItemRealValue(kLatheDrillWindow, 14, -1.0001);
  EXPECT_TRUE(IsDrillItemValueChanged(14));
  // Through the toolkit: an unchanged entry does not reach the handler.
  Written();
  SetItemRealValue(kLatheDrillWindow, 14, -1.0);
  StoreItemByWindow(kLatheDrillWindow, 14);
  EXPECT_TRUE(Written().empty());
  SetItemRealValue(kLatheDrillWindow, 14, -2.0);
  StoreItemByWindow(kLatheDrillWindow, 14);
  EXPECT_EQ(Field<double>(489), -2.0);
}

// The lookup buttons of the roughing dialog, clicked through the toolkit's dispatch, put the
// part's cutting data into the dialog's items, and from there into the record and its defaults:
// a roughing process turns at the surface speed and feeds the chip load per turn.
TEST_F(LatheDialogs, RoughLookupButtonsStoreTheCuttingDataRow) {
  materialtest::TestHome home;
  home.Open("kvlathelookup");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(OpenMaterialDB());
  CuttingDataRow row{};
  SetFieldText(row.kind, sizeof row.kind, " 9");
  SetFieldText(row.hardness, sizeof row.hardness, "95 BHN");
  SetFieldText(row.toolMaterial, sizeof row.toolMaterial, " 2");
  FormatFixedNumber(640, row.speed, sizeof row.speed);
  FormatFixedNumber(0.012, row.chipLoad, sizeof row.chipLoad);
  const int16_t alu = AddFamily("Aluminium");
  ASSERT_GE(AddCuttingDataRow(alu, AddAlloy(alu, "6061"), row, ""), 0);
  SetPartMaterialNames("Aluminium", "6061", "95 BHN");
  MakeEdited(1);
  SetUpLatheRoughDialog(-1);
  SetCurrentProcess(1);
  Written();

  StoreItemByWindow(kLatheRoughWindow, 82);
  EXPECT_EQ(Field<double>(496), 640.0);
  StoreItemByWindow(kLatheRoughWindow, 83);  // the second feed and then the first
  EXPECT_EQ(Field<double>(512), 0.012);
  EXPECT_EQ(Field<double>(504), 0.012);
  EXPECT_EQ(Written(), (Sections{7, kRoughDefaults, 9, 10, 14}));  // as typed values share
  EXPECT_EQ(SectionField<double>(kRoughDefaults, 496), 640.0);

  // A metric part reads the row in its own units: 640 ft/min is 195.072 m/min.
  SetPartUnits(false);
  StoreItemByWindow(kLatheRoughWindow, 82);
  EXPECT_NEAR(Field<double>(496), 195.072, 1e-9);
  SetPartUnits(true);
  SetCurrentProcess(0);
  CloseMaterialDB();
  home.Close();
}

// ---- The lathe drilling window's item rules ---------------------------------------------------

// The cycle radios enable the values their cycle uses and put the text cursor in the first one.
TEST_F(LatheDialogs, DrillCycleRadiosEnableTheirValuesAndSelectTheFirst) {
  // The labels are the language file's.
  const int16_t savedLanguage = refnums.lumStrRefNum;
  const int16_t language = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  ASSERT_GT(language, 0);
  refnums.lumStrRefNum = language;
  MakeEdited(3);
  SetUpLatheDrillDialog(true);
  struct Case {
    int16_t radio;
    int32_t cycle;
    bool clearance, peck, retract;
    int16_t cursor;  // 0: the rules leave it
  };
  const Case cases[] = {{5, 4, true, true, false, 25}, {6, 5, false, true, true, 28}, {1, 0, false, false, false, 0},
                        {2, 1, false, false, false, 0}, {3, 2, false, false, false, 0}, {4, 3, false, false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("radio " + std::to_string(c.radio));
    if (WindowPtr w = GetWindowOfNumber(kLatheDrillWindow)) SelectDialogItemText(w, 34, 0, 32767);
    LatheDrillItemHit(c.radio);
    EXPECT_EQ(Field<int32_t>(437), c.cycle);
    EXPECT_EQ(TKIsItemEnabled(kLatheDrillWindow, 25), c.clearance);
    EXPECT_EQ(TKIsItemEnabled(kLatheDrillWindow, 28), c.peck);
    EXPECT_EQ(TKIsItemEnabled(kLatheDrillWindow, 31), c.retract);
    EXPECT_EQ(GetCurEditItem(kLatheDrillWindow), c.cursor ? c.cursor : int16_t(34));
    EXPECT_FALSE(TKIsItemVisible(kLatheDrillWindow, 75));
  }
  // Cycle 6 enables only the retract and selects it; cycle 10 names its two feeds.
  ApplyLatheDrillCycleRules(6);
  EXPECT_FALSE(TKIsItemEnabled(kLatheDrillWindow, 25));
  EXPECT_FALSE(TKIsItemEnabled(kLatheDrillWindow, 28));
  EXPECT_TRUE(TKIsItemEnabled(kLatheDrillWindow, 31));
  EXPECT_EQ(GetCurEditItem(kLatheDrillWindow), 31);
  auto text = [](int16_t list, int16_t entry) {
    char t[256] = {};
    getlocalresstr(t, list, entry);
    return std::string(t);
  };
  auto item = [](int16_t i) {
    char t[256] = {};
    TKGetItemText(kLatheDrillWindow, i, t);
    return std::string(t);
  };
  ApplyLatheDrillCycleRules(10);
  EXPECT_EQ(item(27), text(55, 1));
  EXPECT_EQ(item(30), text(55, 2));
  ApplyLatheDrillCycleRules(4);
  EXPECT_EQ(item(27), text(55, 3));
  EXPECT_EQ(item(30), text(55, 4));
  EXPECT_NE(text(55, 1), text(55, 3));
  EXPECT_FALSE(text(55, 3).empty());
  refnums.lumStrRefNum = savedLanguage;
  CloseResFile(language);
}

// Radios 3 and 4 (the tap cycles) show their own values; the others the plain ones.
TEST_F(LatheDialogs, DrillTapRadiosShowTheirOwnValues) {
  MakeEdited(3);
  SetUpLatheDrillDialog(true);
  struct Case {
    int16_t radio;
    bool i43, i45, i56, plain;
  };
  for (const Case& c : {Case{3, true, true, false, false}, Case{4, false, true, true, false}, Case{1, false, false, false, true}}) {
    LatheDrillItemHit(c.radio);
    EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 43), c.i43) << c.radio;
    EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 45), c.i45) << c.radio;
    EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 56), c.i56) << c.radio;
    EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 57), c.i56) << c.radio;
    for (int16_t i : {40, 59, 42, 47}) EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, i), c.plain) << c.radio << "/" << i;
  }
}

// The drilling rules by the tool's mill kind and radio 60, with the part's automatic clearances
// off (the program's default): check 74 is off and disabled and check 53 enabled.
TEST_F(LatheDialogs, DrillRulesFollowTheToolKindAndTheDepthRadio) {
  MakeEdited(3);
  struct Case {
    int32_t kind;
    bool special;
  };
  for (const Case c : {Case{6, true}, Case{0, false}, Case{12, false}, Case{13, true}}) {
    SCOPED_TRACE("mill kind " + std::to_string(c.kind));
    ASSERT_EQ(QVTools::CreateMarskTool(7, QVTools::ToolType(c.kind), "", nullptr), 0);
    SetToolStatus(7, 2);
    SetProcessTool(1, 7);
    SetUpLatheDrillDialog(true);
    for (const bool radio60 : {true, false}) {
      TKSetItemValue(kLatheDrillWindow, 60, radio60 ? 1 : 0, true);
      RefreshLatheDrillItems();
      const bool sp = c.special, r = radio60;
      EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 22), sp && r) << r;
      EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 23), !sp && r) << r;
      EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 18), r) << r;
      EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 14), sp || r) << r;
      EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 62), sp && !r) << r;
      EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 63), !sp && !r) << r;
      EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 16), sp || !r) << r;
      EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 10), r) << r;
      EXPECT_EQ(TKIsItemVisible(kLatheDrillWindow, 64), !r) << r;
      EXPECT_FALSE(TKIsItemEnabled(kLatheDrillWindow, 74));
      EXPECT_TRUE(TKIsItemEnabled(kLatheDrillWindow, 53));
    }
  }
}

// The custom cycle's button calls no dialog without the plug-in's callback or a custom entry.
TEST_F(LatheDialogs, DrillCustomCycleButtonNeedsThePlugInAndACustomEntry) {
  MakeEdited(3);
  SetUpLatheDrillDialog(true);
  const trOpInfo before = Record();
  LatheDrillItemHit(75);
  LatheDrillItemHit(76);  // beyond the window's items: ignored
  LatheDrillItemHit(0);
  const trOpInfo after = Record();
  EXPECT_EQ(std::memcmp(after.bytes, before.bytes, sizeof before.bytes), 0);
}

// ---- The lathe threading window's item rules --------------------------------------------------

TEST_F(LatheDialogs, ThreadDepthRadiosAndTheProfileSourceEnableTheirItems) {
  MakeEdited(2);
  SetUpLatheThreadDialog();
  struct Depth {
    int16_t radio;
    bool depth;
  };
  TKSetItemValue(kLatheThreadWindow, 64, 1, false);
  for (const Depth d : {Depth{62, true}, Depth{61, false}, Depth{63, true}}) {
    LatheThreadItemHit(d.radio);
    for (int16_t item : {57, 59, 60, 64}) EXPECT_EQ(TKIsItemEnabled(kLatheThreadWindow, item), d.depth) << d.radio << "/" << item;
    EXPECT_EQ(TKIsItemEnabled(kLatheThreadWindow, 65), d.depth) << d.radio;
    if (d.depth) EXPECT_EQ(GetCurEditItem(kLatheThreadWindow), 57);
  }
  // The finish pass's check turned off takes its two values with it.
  LatheThreadItemHit(64);
  EXPECT_FALSE(TKIsItemEnabled(kLatheThreadWindow, 65));
  EXPECT_FALSE(TKIsItemEnabled(kLatheThreadWindow, 67));
  // The profile from the tool: its own values on, the thread's off, item 75 off and disabled.
  TKSetItemValue(kLatheThreadWindow, 75, 1, false);
  LatheThreadItemHit(94);
  EXPECT_TRUE(TKIsItemEnabled(kLatheThreadWindow, 96));
  for (int16_t item : {35, 48, 1, 2, 18}) EXPECT_FALSE(TKIsItemEnabled(kLatheThreadWindow, item)) << item;
  EXPECT_EQ(TKGetItemValue(kLatheThreadWindow, 75), 0);
  EXPECT_FALSE(TKIsItemEnabled(kLatheThreadWindow, 75));
  EXPECT_EQ(GetCurEditItem(kLatheThreadWindow), 14);
  LatheThreadItemHit(95);
  EXPECT_FALSE(TKIsItemEnabled(kLatheThreadWindow, 96));
  for (int16_t item : {35, 48, 1, 2, 18}) EXPECT_TRUE(TKIsItemEnabled(kLatheThreadWindow, item)) << item;
  EXPECT_TRUE(TKIsItemEnabled(kLatheThreadWindow, 75));
  EXPECT_EQ(GetCurEditItem(kLatheThreadWindow), 12);
  // Without the part's automatic clearances check 90 is off and disabled.
  TKSetItemValue(kLatheThreadWindow, 90, 1, false);
  LatheThreadItemHit(4);
  EXPECT_EQ(TKGetItemValue(kLatheThreadWindow, 90), 0);
  EXPECT_FALSE(TKIsItemEnabled(kLatheThreadWindow, 90));
  EXPECT_TRUE(TKIsItemVisible(kLatheThreadWindow, 12));
}

// The direction radios swap the labels of the two ends.
TEST_F(LatheDialogs, ThreadDirectionRadiosSwapTheEndLabels) {
  const int16_t savedLanguage = refnums.lumStrRefNum;
  const int16_t language = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  ASSERT_GT(language, 0);
  refnums.lumStrRefNum = language;
  MakeEdited(2);
  SetUpLatheThreadDialog();
  auto text = [](int16_t list, int16_t entry) {
    char t[256] = {};
    getlocalresstr(t, list, entry);
    return std::string(t);
  };
  auto item = [](int16_t i) {
    char t[256] = {};
    TKGetItemText(kLatheThreadWindow, i, t);
    return std::string(t);
  };
  ASSERT_NE(text(22, 3), text(22, 4));
  LatheThreadItemHit(1);
  EXPECT_EQ(item(29), text(22, 3));
  EXPECT_EQ(item(30), text(22, 4));
  LatheThreadItemHit(2);
  EXPECT_EQ(item(29), text(22, 4));
  EXPECT_EQ(item(30), text(22, 3));
  refnums.lumStrRefNum = savedLanguage;
  CloseResFile(language);
}

// ---- The roughing options window ---------------------------------------------------------------

// Check 18 stores the turning levels' flag negated; the roughing window's items 36 and 38 follow
// the flag while the level mode is 2, are off for mode 1 and on for the others.
TEST_F(LatheDialogs, RoughOptionsCheck18DrivesTheLevelItemsByTheMode) {
  MakeEdited(1);
  SetUpLatheRoughDialog(-1);
  SetUpRoughSubDialog();
  struct Case {
    int32_t mode;
    bool check18;  // after the hit
    bool enabled;
  };
  const Case cases[] = {{2, true, false}, {2, false, true}, {1, true, false}, {1, false, false}, {0, true, true}, {3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.check18 ? " on" : " off"));
    trOpInfo info = Record();
    info.set(OpInfoField<int32_t>{483}, c.mode);
    SetProcessOpInfo(1, info);
    TKSetItemValue(kRoughSubWindow, 18, c.check18 ? 0 : 1, false);
    LatheRoughOptionsItemHit(18);
    EXPECT_EQ(TKGetItemValue(kRoughSubWindow, 18) != 0, c.check18);
    EXPECT_EQ(Field<uint8_t>(437), c.check18 ? 0 : 1);
    EXPECT_EQ(TKIsItemEnabled(kLatheRoughWindow, 36), c.enabled);
    EXPECT_EQ(TKIsItemEnabled(kLatheRoughWindow, 38), c.enabled);
  }
  LatheRoughOptionsItemHit(14);
  EXPECT_EQ(Field<uint8_t>(768), TKGetItemValue(kRoughSubWindow, 14) != 0 ? 1 : 0);
}

// ---- The lathe roughing window's item rules ---------------------------------------------------

// The hooks' answers the roughing tests set: the part's automatic clearances and the plunge
// module's calls.
bool gAutoClearances = false;
std::vector<std::pair<int32_t, int32_t>> gModuleCalls;

void UseRoughHooks() {
  gAutoClearances = false;
  gModuleCalls.clear();
  LatheDialogHooks hooks;
  hooks.autoClearancesOn = [] { return gAutoClearances; };
  hooks.callDlogModule = [](int32_t module, int32_t action, int16_t, int32_t) {
    gModuleCalls.emplace_back(module, action);
    return true;
  };
  SetLatheDialogHooks(hooks);
}

std::vector<int16_t> ShownPositions() {
  std::vector<int16_t> out;
  for (int16_t item : {8, 10, 12, 14, 16, 18, 87})
    if (TKIsItemVisible(kLatheRoughWindow, item)) out.push_back(item);
  return out;
}

// The cut side's radio shows its position items: the side's own unless the part's automatic
// clearances take them, the pattern shift's only while it runs; the radial sides show diameters.
TEST_F(LatheDialogs, RoughCutSideShowsItsPositionItems) {
  MakeEdited(1);
  UseRoughHooks();
  SetUpLatheRoughDialog(-1);
  ASSERT_NE(TKGetItemValue(kLatheRoughWindow, 24), 0);  // method 0: no plunge
  struct Case {
    int16_t radio;
    bool shift, automatic;
    std::vector<int16_t> shown;
    int16_t cursor;
  };
  const Case cases[] = {
      {5, false, false, {8, 12}, 8},       {5, true, false, {8, 12, 14}, 8},  {6, true, false, {10, 12, 14}, 10},
      {6, false, false, {10, 14}, 10},     {7, false, false, {12, 16}, 12},   {7, true, false, {12, 16, 18}, 12},
      {89, true, false, {8, 18, 87}, 8},   {5, true, true, {14}, 8},          {89, false, true, {}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("radio " + std::to_string(c.radio) + (c.shift ? " shift" : "") + (c.automatic ? " auto" : ""));
    gAutoClearances = c.automatic;
    TKSetItemValue(kLatheRoughWindow, 92, c.automatic ? 1 : 0, false);
    TKSetRadio(kLatheRoughWindow, c.shift ? 62 : 61);
    if (WindowPtr w = GetWindowOfNumber(kLatheRoughWindow)) SelectDialogItemText(w, 27, 0, 32767);
    LatheRoughItemHit(c.radio);
    EXPECT_EQ(ShownPositions(), c.shown);
    EXPECT_EQ(GetCurEditItem(kLatheRoughWindow), c.cursor);
    const bool radial = c.radio == 5 || c.radio == 6;
    EXPECT_EQ(TKGetItemKind(kLatheRoughWindow, 8), radial ? kTKRadDiaNumericEditText : kTKNumericEditText);
    EXPECT_EQ(TKIsItemVisible(kLatheRoughWindow, 22), radial);
    EXPECT_EQ(TKIsItemVisible(kLatheRoughWindow, 20), radial);
    EXPECT_EQ(TKIsItemVisible(kLatheRoughWindow, 21), !radial);
    EXPECT_EQ(TKIsItemEnabled(kLatheRoughWindow, 92), c.automatic);
    EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, 42));
    EXPECT_EQ(Field<int32_t>(113), c.radio == 5 ? 0 : c.radio == 6 ? 1 : c.radio == 7 ? 3 : 4);
  }
  // A position item shown again takes the record's value for the side.
  Edit([](trOpInfo& i) { i.set(OpInfoField<double>{57}, 2.5); });
  LatheRoughItemHit(7);
  EXPECT_NEAR(GetItemReal(kLatheRoughWindow, 16), 2.5, 1e-12);
}

// The pattern shift's radios take items 63 to 66 and allow check 69, which the plunge and method
// radios and the automatic clearances rule out: a check 69 left on is hit off before it goes.
TEST_F(LatheDialogs, RoughPatternShiftAndCheck69) {
  MakeEdited(1);
  UseRoughHooks();
  SetUpLatheRoughDialog(-1);
  LatheRoughItemHit(62);
  EXPECT_TRUE(TKIsItemEnabled(kLatheRoughWindow, 66));
  EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, 63));
  EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, 65));
  EXPECT_EQ(GetCurEditItem(kLatheRoughWindow), 63);
  ASSERT_TRUE(TKIsItemEnabled(kLatheRoughWindow, 69));
  LatheRoughItemHit(69);
  EXPECT_EQ(Field<uint8_t>(402), 1);
  EXPECT_TRUE(TKIsItemEnabled(kLatheRoughWindow, 79));
  LatheRoughItemHit(61);
  EXPECT_TRUE(TKIsItemEnabled(kLatheRoughWindow, 63));
  EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, 66));
  EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, 69));
  EXPECT_EQ(TKGetItemValue(kLatheRoughWindow, 69), 0);
  EXPECT_EQ(Field<uint8_t>(402), 0);
  EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, 79));
  // The options window's shift values follow radio 62 after every hit.
  LatheRoughItemHit(62);
  for (int16_t sub : {7, 8, 10, 11, 13, 14, 15, 17}) EXPECT_TRUE(TKIsItemEnabled(kRoughSubWindow, sub)) << sub;
  LatheRoughItemHit(61);
  for (int16_t sub : {7, 8, 10, 11, 13, 14, 15, 17}) EXPECT_FALSE(TKIsItemEnabled(kRoughSubWindow, sub)) << sub;
}

// Items 79, 105, 107 and 108 follow the record's options; the automatic clearances exclude a
// process that takes them.
TEST_F(LatheDialogs, RoughOptionItemsFollowTheRecord) {
  MakeEdited(1);
  UseRoughHooks();
  SetUpLatheRoughDialog(-1);
  struct Case {
    uint8_t own, more, autoClear;
    bool automatic;
    bool i79, i105;
  };
  const Case cases[] = {{0, 1, 0, false, false, false}, {1, 0, 0, false, true, false}, {1, 1, 0, false, true, true},
                        {1, 1, 1, false, true, true},   {1, 1, 1, true, false, false}, {1, 1, 0, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.own) + std::to_string(c.more) + std::to_string(c.autoClear) + (c.automatic ? " auto" : ""));
    gAutoClearances = c.automatic;
    Edit([](trOpInfo&) {});
    trOpInfo info = Record();
    info.set(OpInfoField<uint8_t>{402}, c.own);
    info.set(OpInfoField<uint8_t>{536}, c.more);
    info.set(OpInfoField<uint8_t>{436}, c.autoClear);
    SetProcessOpInfo(1, info);
    RefreshLatheRoughOptionItems();
    EXPECT_EQ(TKIsItemEnabled(kLatheRoughWindow, 79), c.i79);
    for (int16_t item : {105, 107, 108}) EXPECT_EQ(TKIsItemEnabled(kLatheRoughWindow, item), c.i105) << item;
  }
}

// The method radios load their defaults only when they were off, enable their own values, and
// send the plunge module and the options window their way.
TEST_F(LatheDialogs, RoughMethodRadiosLoadTheirDefaultsAndTheirItems) {
  MakeEdited(1);
  UseRoughHooks();
  SetUpLatheRoughDialog(-1);
  Edit([](trOpInfo& i) { i.set(OpInfoField<double>{767}, 9.0); });
  LatheRoughItemHit(24);  // already on: nothing is loaded
  EXPECT_EQ(Field<double>(767), 9.0);
  EXPECT_EQ(Field<int32_t>(483), 0);
  LatheRoughItemHit(25);
  // The second turning values' section holds 3.25, the record another value.
  Edit([](trOpInfo& i) { i.set(OpInfoField<double>{767}, 3.25); });
  SaveProcessDefaults(Record(), kRoughSecondDefaults);
  Edit([](trOpInfo& i) { i.set(OpInfoField<double>{767}, 9.0); });
  EXPECT_EQ(Field<int32_t>(483), 1);
  for (int16_t item : {27, 29, 30, 84}) EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, item)) << item;
  EXPECT_FALSE(TKIsItemVisible(kLatheRoughWindow, 4));
  EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, 69));
  LatheRoughItemHit(24);
  EXPECT_EQ(Field<double>(767), 3.25);
  EXPECT_NEAR(GetItemReal(kLatheRoughWindow, 27), 3.25, 1e-12);
  for (int16_t item : {27, 29, 30, 84}) EXPECT_TRUE(TKIsItemEnabled(kLatheRoughWindow, item)) << item;
  EXPECT_TRUE(TKIsItemVisible(kLatheRoughWindow, 4));
  EXPECT_EQ(GetCurEditItem(kLatheRoughWindow), 27);
  LatheRoughItemHit(109);
  EXPECT_EQ(Field<int32_t>(483), 3);
  for (int16_t item : {112, 110, 111}) EXPECT_TRUE(TKIsItemEnabled(kLatheRoughWindow, item)) << item;
  EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, 27));
  EXPECT_EQ(GetCurEditItem(kLatheRoughWindow), 112);
  // Every method radio but 26 closes the options window; 25 passes the process to the plunge
  // module, the others tell it to close.
  const std::vector<std::pair<int32_t, int32_t>> calls = {{2, 2}, {2, 0}, {2, 2}, {2, 2}};
  EXPECT_EQ(gModuleCalls, calls);
  EXPECT_EQ(GetWindowOfNumber(kRoughSubWindow), nullptr);  // closed by the method radios
}

// Check 49's lookup labels: the plain text, or the unit's text with the unit's item.
TEST_F(LatheDialogs, RoughLookupLabelsByTheUnits) {
  const int16_t savedLanguage = refnums.lumStrRefNum;
  const int16_t language = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  ASSERT_GT(language, 0);
  refnums.lumStrRefNum = language;
  auto text = [](int16_t entry) {
    char t[256] = {};
    getlocalresstr(t, 5, entry);
    return std::string(t);
  };
  ASSERT_NE(text(16), text(17));
  ASSERT_NE(text(17), text(18));
  struct Case {
    bool inch, lookup;
    int16_t entry;
    bool i56, i77, i78;
  };
  for (const Case& c : {Case{true, false, 16, true, false, false}, Case{true, true, 17, false, true, false},
                        Case{false, true, 18, false, false, true}, Case{false, false, 16, true, false, false}}) {
    SCOPED_TRACE(std::string(c.inch ? "inch" : "metric") + (c.lookup ? " lookup" : ""));
    SetPartUnits(c.inch);
    MakeEdited(1);
    SetUpLatheRoughDialog(-1);
    TKSetItemValue(kLatheRoughWindow, 49, c.lookup ? 0 : 1, false);
    LatheRoughItemHit(49);
    EXPECT_EQ(Field<uint8_t>(487), c.lookup ? 1 : 0);
    char label[256] = {};
    TKGetItemText(kLatheRoughWindow, 82, label);
    EXPECT_EQ(std::string(label), text(c.entry));
    EXPECT_EQ(TKIsItemVisible(kLatheRoughWindow, 56), c.i56);
    EXPECT_EQ(TKIsItemVisible(kLatheRoughWindow, 77), c.i77);
    EXPECT_EQ(TKIsItemVisible(kLatheRoughWindow, 78), c.i78);
    EXPECT_EQ(TKIsItemEnabled(kLatheRoughWindow, 51), c.lookup);
    EXPECT_EQ(TKIsItemEnabled(kLatheRoughWindow, 53), c.lookup);
  }
  refnums.lumStrRefNum = savedLanguage;
  CloseResFile(language);
}

// A groove tool's own finish items stand in for item 84; otherwise check 100 is kept on while 84
// is off, and 84 without 100 rules out check 69.
TEST_F(LatheDialogs, RoughGrooveToolFinishItems) {
  MakeEdited(1);
  UseRoughHooks();
  QVTools::RegisterToolKind(QVTools::ToolType(210), "",
                            [](const QVTools::QV_MarskTool*) -> QVTools::QV_MarskTool* { return new QVTools::QV_GrooveLT(); });
  ASSERT_EQ(QVTools::CreateMarskTool(9, QVTools::ToolType(210), "", nullptr), 0);
  SetToolStatus(9, 2);
  SetProcessTool(1, 9);
  SetUpLatheRoughDialog(-1);
  EXPECT_TRUE(TKIsItemVisible(kLatheRoughWindow, 114));
  EXPECT_TRUE(TKIsItemEnabled(kLatheRoughWindow, 114));  // method radio 24 is on
  TKSetItemValue(kLatheRoughWindow, 100, 1, false);
  TKSetItemValue(kLatheRoughWindow, 84, 0, false);
  LatheRoughItemHit(114);  // on
  EXPECT_EQ(Field<uint8_t>(793), 1);
  for (int16_t item : {101, 103, 104}) {
    EXPECT_TRUE(TKIsItemVisible(kLatheRoughWindow, item)) << item;
    EXPECT_TRUE(TKIsItemEnabled(kLatheRoughWindow, item)) << item;
  }
  EXPECT_FALSE(TKIsItemVisible(kLatheRoughWindow, 84));
  EXPECT_TRUE(TKIsItemEnabled(kLatheRoughWindow, 84));
  EXPECT_EQ(TKGetItemValue(kLatheRoughWindow, 100), 1);  // not forced by 84 while the groove's own items run
  QVTools::RemoveToolAtSlot(QVTools::GetLatheTool(9)->GetCellIndex());
  SetProcessTool(1, 6);

  // Without a groove tool: 84 off keeps 100 on; 84 on with 100 off takes check 69 away.
  SetUpLatheRoughDialog(-1);
  EXPECT_FALSE(TKIsItemVisible(kLatheRoughWindow, 114));
  EXPECT_TRUE(TKIsItemVisible(kLatheRoughWindow, 84));
  for (int16_t item : {101, 103, 104}) EXPECT_FALSE(TKIsItemVisible(kLatheRoughWindow, item)) << item;
  TKSetItemValue(kLatheRoughWindow, 100, 0, false);
  TKSetItemValue(kLatheRoughWindow, 84, 1, false);
  LatheRoughItemHit(84);  // off
  EXPECT_EQ(TKGetItemValue(kLatheRoughWindow, 100), 1);
  EXPECT_EQ(Field<uint8_t>(784), 1);
  EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, 100));
  LatheRoughItemHit(62);
  LatheRoughItemHit(69);
  ASSERT_EQ(Field<uint8_t>(402), 1);
  TKSetItemValue(kLatheRoughWindow, 100, 0, false);
  LatheRoughItemHit(84);  // on, with 100 off
  EXPECT_EQ(Field<uint8_t>(783), 1);
  EXPECT_EQ(TKGetItemValue(kLatheRoughWindow, 69), 0);
  EXPECT_EQ(Field<uint8_t>(402), 0);
  EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, 69));
  EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, 79));
}

// Turning the part's automatic clearances off turns off the automatic check of the first open
// lathe window only, stores it and runs that window's rules again.
TEST_F(LatheDialogs, PartOptionOffDropsTheFirstOpenWindowsAutomaticCheck) {
  MakeEdited(1);
  UseRoughHooks();
  gAutoClearances = true;
  SetUpLatheRoughDialog(-1);
  TKSetRadio(kLatheRoughWindow, 5);
  LatheRoughItemHit(92);
  ASSERT_EQ(Field<uint8_t>(436), 1);
  ASSERT_NE(TKGetItemValue(kLatheRoughWindow, 62), 0);  // the pattern shift's position stays
  EXPECT_EQ(ShownPositions(), std::vector<int16_t>{14});
  TKSetItemValue(kLatheThreadWindow, 90, 1, false);
  gAutoClearances = false;
  RefreshLatheDialogsForPartOption();
  EXPECT_EQ(TKGetItemValue(kLatheRoughWindow, 92), 0);
  EXPECT_EQ(Field<uint8_t>(436), 0);
  EXPECT_FALSE(TKIsItemEnabled(kLatheRoughWindow, 92));
  EXPECT_EQ(ShownPositions(), (std::vector<int16_t>{8, 12, 14}));
  EXPECT_EQ(TKGetItemValue(kLatheThreadWindow, 90), 1);  // window 70 is not the first open one
  // With the option still on nothing is turned off.
  gAutoClearances = true;
  RefreshLatheDialogsForPartOption();
  ASSERT_TRUE(TKIsItemEnabled(kLatheRoughWindow, 92));
  LatheRoughItemHit(92);
  RefreshLatheDialogsForPartOption();
  EXPECT_EQ(TKGetItemValue(kLatheRoughWindow, 92), 1);
  EXPECT_EQ(Field<uint8_t>(436), 1);
  // Without window 69 the threading window is the first.
  gAutoClearances = false;
  TKCloseDialog(kLatheRoughWindow);
  ASSERT_EQ(GetWindowOfNumber(kLatheRoughWindow), nullptr);
  MakeEdited(2);
  SetUpLatheThreadDialog();
  TKSetItemValue(kLatheThreadWindow, 90, 1, false);
  RefreshLatheDialogsForPartOption();
  EXPECT_EQ(TKGetItemValue(kLatheThreadWindow, 90), 0);
  EXPECT_FALSE(TKIsItemEnabled(kLatheThreadWindow, 90));
}

// In native window mode the diagrams of windows 69 and 70 are background pictures, otherwise
// picture switches.
TEST_F(LatheDialogs, DiagramsAreBackgroundPicturesInNativeMode) {
  MakeEdited(1);
  UseRoughHooks();
  SetUpLatheRoughDialog(-1);
  for (const bool native : {true, false}) {
    ZMKXSetNativeModeForTests(native);
    RefreshLatheRoughItems(false);
    RefreshLatheThreadItems();
    const int32_t kind = native ? kTKBGPict : kTKPictureCOCO;
    EXPECT_EQ(TKGetItemKind(kLatheRoughWindow, 23), kind) << native;
    EXPECT_EQ(TKGetItemKind(kLatheThreadWindow, 28), kind) << native;
  }
  ZMKXSetNativeModeForTests(false);
}

// ---- Lathe tool values ------------------------------------------------------------------------

// Each kind answers the tip radius, size and thickness by its own queries, as the tool stores
// them: the values set are distinct, so a wrong query shows.
TEST_F(LatheDialogs, LatheToolValuesByKind) {
  QVTools::RegisterToolKinds();
  struct Case {
    int32_t kind;
    double tipRad, size, thickness;
  };
  // Every tool holds tip radius 0.011, size 0.5, thickness 0.13 and length 0.75; the cut-off
  // kinds a tip width of 0.09 and a face angle of 7.5, the groove tool a tip offset of 0.02, the
  // thread tool a width of 0.35. 209 has no insert index, so its length is its size.
  const Case cases[] = {{209, 0.011, 0.75, 0.13}, {210, 0.09, 0.011, 0.09 + 0.02}, {211, 0.5, 0.011, 7.5},
                        {212, 0.011, 0.5, 0.35},  {200, 0.011, 0.5, 0.13}};
  int32_t n = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ASSERT_EQ(QVTools::CreateMarskTool(++n, QVTools::ToolType(c.kind), "", nullptr), 0);
    QVTools::QV_LatheTool* t = QVTools::GetLatheTool(n);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(int32_t(t->GetType()), c.kind);
    t->SetTipRad(0.011);
    t->SetSize(0.5);
    t->SetThickness(0.13);
    t->SetLen(0.75);
    if (auto* cut = dynamic_cast<QVTools::QV_CutOffLT*>(t)) {
      cut->SetTipWidth(0.09);
      cut->SetFaceAngle(7.5);
    }
    t->SetTipOffset(0.02);
    if (auto* thread = dynamic_cast<QVTools::QV_ThreadNLT*>(t)) thread->SetWidth(0.35);
    if (c.kind == 209) ASSERT_LE(t->GetIndex(), 0);
    EXPECT_NEAR(GetLatheToolTipRadius(n), c.tipRad, 1e-12);
    EXPECT_NEAR(GetLatheToolSize(n), c.size, 1e-12);
    EXPECT_NEAR(GetLatheToolThickness(n), c.thickness, 1e-12);
    EXPECT_EQ(LatheToolValue(0, n), GetLatheToolTipRadius(n));
    EXPECT_EQ(LatheToolValue(1, n), GetLatheToolSize(n));
    EXPECT_EQ(LatheToolValue(2, n), GetLatheToolThickness(n));
    EXPECT_EQ(LatheToolValue(3, n), 0);
  }
  // The values are the tool's own, not converted into a metric part's units.
  SetPartUnits(false);
  EXPECT_NEAR(GetLatheToolThickness(n), 0.13, 1e-12);
  SetPartUnits(true);
  for (int32_t i = 21; i <= n; ++i) QVTools::RemoveToolAtSlot(QVTools::GetLatheTool(i)->GetCellIndex());
  EXPECT_EQ(GetLatheToolThickness(21), 0);  // no tool
}

// ---- Work pieces, the material switches and the lookup's spindle speed ----------------------

// A machine of two work pieces (1 "Main", 3 "Sub") that turret group tg reaches.
void TwoWorkPieces(int32_t tg) {
  InstallMachineTableServices();
  CMachDef d;
  CWPDef main(1), sub(3);
  main.set_user_name("Main");
  sub.set_user_name("Sub");
  d.add_component(main);
  d.add_component(sub);
  CTGDef group(tg);
  group.add_access_wp(CAccessWP(1, ""));
  group.add_access_wp(CAccessWP(3, ""));
  d.add_component(group);
  SetCurrentMachineDef(d);
}

std::vector<std::string> PopUpTexts(int16_t window, int16_t item) {
  std::vector<std::string> out;
  MenuHandle menu = TKGetPopUpMenu(window, item);
  if (!menu) return out;
  for (int16_t n = 1; n <= CountMItems(menu); ++n) {
    Str255 text{};
    GetMenuItemText(menu, n, text);
    out.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
  }
  return out;
}

// The three lathe windows with their kinds, set-ups and item handlers; items are the one item
// of each window a test works on (rough, thread, drill).
struct LatheWindowCase {
  int32_t kind;
  int16_t window, item;
  void (*setUp)();
  void (*hit)(int16_t);
};
std::vector<LatheWindowCase> LatheWindowCases(int16_t roughItem, int16_t threadItem, int16_t drillItem) {
  return {
      {1, kLatheRoughWindow, roughItem, [] { SetUpLatheRoughDialog(-1); }, LatheRoughItemHit},
      {2, kLatheThreadWindow, threadItem, [] { SetUpLatheThreadDialog(); }, LatheThreadItemHit},
      {3, kLatheDrillWindow, drillItem, [] { SetUpLatheDrillDialog(true); }, LatheDrillItemHit},
  };
}

// Each lathe window's work-piece pop-up lists the work pieces the process tool's group reaches,
// and a choice there makes a CS of the chosen work piece current; a number naming no work piece
// changes nothing.
TEST_F(LatheDialogs, WorkPiecePopUpsListTheGroupsWorkPiecesAndTakeAChoice) {
  // Menu 327 is the language file's.
  const int16_t savedLanguage = refnums.lumStrRefNum;
  const int16_t language = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  ASSERT_GT(language, 0);
  refnums.lumStrRefNum = language;
  // The processes' tool 6 works in turret group 2.
  const OpServiceHooks savedServices = GetOpServiceHooks();
  OpServiceHooks services = savedServices;
  services.getToolTG = [](int32_t tool) { return tool == 6 ? int32_t(2) : int32_t(0); };
  SetOpServiceHooks(services);
  for (const LatheWindowCase& c : LatheWindowCases(85, 85, 72)) {
    SCOPED_TRACE(c.window);
    MakeEdited(c.kind);
    TwoWorkPieces(2);
    ASSERT_EQ(GetProcessToolTG(1), 2);
    c.setUp();
    EXPECT_EQ(PopUpTexts(c.window, c.item), (std::vector<std::string>{"1:Main", "3:Sub"}));
    TKSetPopUpEntryText(c.window, c.item, 2, "9:Gone");
    const uint16_t cs = GetCurOpCS();
    PostMenuChoice(327, 2);
    c.hit(c.item);
    EXPECT_EQ(GetCurOpCS(), cs) << "a number naming no work piece changes nothing";
    PostMenuChoice(327, 1);
    c.hit(c.item);
    EXPECT_EQ(GetCSWorkpiece(int16_t(GetCurOpCS())), 1);
    SetCurrentMachineDef(CMachDef{});
  }
  SetOpServiceHooks(savedServices);
  refnums.lumStrRefNum = savedLanguage;
  CloseResFile(language);
}

int32_t gMaterialOpens = 0, gMaterialCloses = 0, gMaterialAnswer = 0;
int32_t MaterialWindowEntry(int32_t, void*, int32_t value) {
  ++(value == 0 ? gMaterialOpens : gMaterialCloses);
  return gMaterialAnswer;
}

// The material database switch of each lathe window: turned on it asks the database to open its
// window and goes back off when refused; turned off it closes that window.
TEST_F(LatheDialogs, MaterialSwitchesAskTheDatabaseAndGoBackWhenRefused) {
  SetMaterialUICallback(0, MaterialWindowEntry);
  for (const LatheWindowCase& c : LatheWindowCases(50, 76, 54)) {
    SCOPED_TRACE(c.window);
    MakeEdited(c.kind);
    c.setUp();
    ASSERT_EQ(TKGetItemValue(c.window, c.item), 0);
    gMaterialOpens = gMaterialCloses = 0;
    gMaterialAnswer = 0;
    c.hit(c.item);
    EXPECT_EQ(gMaterialOpens, 1);
    EXPECT_EQ(TKGetItemValue(c.window, c.item), 0) << "refused: the switch goes back";
    gMaterialAnswer = 1;
    c.hit(c.item);
    EXPECT_EQ(gMaterialOpens, 2);
    EXPECT_EQ(TKGetItemValue(c.window, c.item), 1);
    c.hit(c.item);
    EXPECT_EQ(gMaterialCloses, 1);
    EXPECT_EQ(TKGetItemValue(c.window, c.item), 0);
  }
  SetMaterialUICallback(0, nullptr);
}

// Check 49 (the spindle speed from the material lookup) and the typed speed take turns in item
// 54: each flip shows the value the item held before the last flip and stores it.
TEST_F(LatheDialogs, RoughLookupCheckSwapsTheSpeedItWasShowingBefore) {
  MakeEdited(1);
  SetUpLatheRoughDialog(-1);
  Enter(kLatheRoughWindow, 54, 500);
  LatheRoughItemHit(49);
  EXPECT_EQ(GetRememberedRoughItem54(), 500.0);
  EXPECT_EQ(GetItemReal(kLatheRoughWindow, 54), 500.0) << "nothing was remembered before";
  Enter(kLatheRoughWindow, 54, 900);
  LatheRoughItemHit(49);
  EXPECT_EQ(GetItemReal(kLatheRoughWindow, 54), 500.0);
  EXPECT_EQ(Field<double>(496), 500.0);
  EXPECT_EQ(GetRememberedRoughItem54(), 900.0);
  LatheRoughItemHit(49);
  EXPECT_EQ(GetItemReal(kLatheRoughWindow, 54), 900.0);
  EXPECT_EQ(Field<double>(496), 900.0);
}

// ---- The tool dialog's lathe holder questions ---------------------------------------------------

// Each look-up goes to the holder database; without one every look-up is one "not available".
TEST_F(LatheDialogs, HolderChecksRunTheLookUpsTheHolderTypeCallsFor) {
  // A database an earlier test of the process opened would answer the look-ups itself.
  CloseHolderDatabase(GetHolderDatabase());
  ASSERT_FALSE(IsHolderDBReady());
  QVTools::RegisterToolKinds();
  ASSERT_EQ(QVTools::CreateMarskTool(31, QVTools::ToolType(200), "", nullptr), 0);
  QVTools::QV_LatheTool* tool = QVTools::GetLatheTool(31);
  ASSERT_NE(tool, nullptr);
  struct Case {
    int32_t holderType;
    int32_t lookUps;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 0}}) {
    SCOPED_TRACE(c.holderType);
    tool->SetHolderType(c.holderType);
    ASSERT_EQ(GetLTlHolderType(31), c.holderType);
    const int32_t before = HolderDBAlertCount();
    CheckLatheHolderAssignment(31);
    EXPECT_EQ(HolderDBAlertCount() - before, c.lookUps);
    EXPECT_EQ(LatheHolderCheckTool(), 31);
  }
  // No holder list to find the tool's holder in: nothing is assigned.
  AssignLatheHolder(31);
  EXPECT_FALSE(LatheHolderAssigned());
  QVTools::RemoveToolAtSlot(tool->GetCellIndex());
}

// Whether a lathe tool lacks the shape its holder is drawn from, by its custom holder type.
TEST_F(LatheDialogs, AToolLacksItsShapeByItsHolderKindAndItsStoredOutline) {
  QVTools::RegisterToolKinds();
  ASSERT_EQ(QVTools::CreateMarskTool(32, QVTools::ToolType(200), "", nullptr), 0);
  SetToolStatus(32, 2);
  QVTools::QV_LatheTool* tool = QVTools::GetLatheTool(32);
  ASSERT_NE(tool, nullptr);
  struct Case {
    const char* name;
    int32_t holderType, customType;
    bool outline, lacks;
  };
  const Case cases[] = {
      {"no holder", 2, 0, false, true},
      {"dimensions without an outline", 3, 2, false, true},
      {"a profile without an outline", 3, 3, false, true},
      {"a solid that is not there", 3, 4, false, true},
      {"an outline kind of no shape of its own", 3, 1, false, false},
      {"dimensions with their outline", 3, 2, true, false},
      {"a profile with its outline", 3, 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tool->SetHolderType(c.holderType);
    tool->SetCustomHolderType(c.customType);
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    if (c.outline) {
      CFeature f = MakeLineFeature({0, 0, 0}, {1, 0, 0});
      path.append(f);
    }
    StoreToolHolderPath(32, path);
    path.close();
    EXPECT_EQ(LatheToolLacksShape(32), c.lacks);
  }
  EXPECT_FALSE(LatheToolLacksShape(99)) << "no lathe tool";
  QVTools::RemoveToolAtSlot(tool->GetCellIndex());
  SetToolStatus(32, 0);
}

// The tool dialog opened on a lathe tool: its holders are checked at once and the host hears
// whether it lacks its shape at the next idle pass, after which the question is off the list.
TEST_F(LatheDialogs, TheToolDialogOpenedOnALatheToolHearsOfItsShapeWhenIdle) {
  WireHolderDatabase();
  QVTools::RegisterToolKinds();
  ASSERT_EQ(QVTools::CreateMarskTool(33, QVTools::ToolType(200), "", nullptr), 0);
  SetToolStatus(33, 2);
  QVTools::QV_LatheTool* tool = QVTools::GetLatheTool(33);
  tool->SetHolderType(2);  // no holder: no shape
  SetDialogToolNumber(33);
  GetToolDlgBridge().toolLacksShape = false;
  const int32_t idle = CountIdleCallbacks();
  EXPECT_EQ(ToolDlgRequest(4101, 1, nullptr), 0);
  EXPECT_EQ(LatheHolderCheckTool(), 33);
  EXPECT_TRUE(ToolShapeCheckPending());
  EXPECT_EQ(CountIdleCallbacks(), idle + 1);
  ToolDlgRequest(4101, 1, nullptr);
  EXPECT_EQ(CountIdleCallbacks(), idle + 1) << "registered once";
  EXPECT_FALSE(GetToolDlgBridge().toolLacksShape);
  RunIdleCallbacks();
  EXPECT_TRUE(GetToolDlgBridge().toolLacksShape);
  EXPECT_FALSE(ToolShapeCheckPending());
  EXPECT_EQ(CountIdleCallbacks(), idle);
  // A question still waiting at the end goes with the program's shutdown step.
  ToolDlgRequest(4101, 1, nullptr);
  ASSERT_TRUE(ToolShapeCheckPending());
  EXPECT_TRUE(RunAppStep("RemoveLatheIdleCallback", false));
  EXPECT_FALSE(ToolShapeCheckPending());
  EXPECT_EQ(CountIdleCallbacks(), idle);
  GetToolDlgBridge().toolLacksShape = false;
  SetDialogToolNumber(0);
  SetToolDlgBridgeHooks(ToolDlgBridgeHooks{});
  QVTools::RemoveToolAtSlot(tool->GetCellIndex());
  SetToolStatus(33, 0);
}

}  // namespace
