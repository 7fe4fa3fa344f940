// The tool-dialog host: finding the plug-in, its messages, opening a tool tile, the holder
// choice and the information and action requests.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pathdata/store/path_tables.h"
#include "services/callback_lists.h"
#include "services/tests/text_fixture.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/store/path_reader.h"
#include "tools/holders/lathe_holder_data.h"
#include "tools/holders/holder_database.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/part/tool_dialog_fields.h"
#include "tools/part/tool_dialog_records.h"
#include "platform/quickdraw.h"
#include "tools/part/tool_marks.h"
#include "tools/catalogue/insert_lists.h"
#include "tools/tests/catalogue/test_insert_source.h"
#include "tools/tests/part/tool_dlg_test_support.h"

namespace {

using namespace QVTools;
using namespace tooltest;
using namespace tooldlgtest;

// The module counts at the path's start or right after a separator, in any letter case.
TEST_F(ToolDlgTest, ThePlugInIsFoundByItsFileNameAfterASeparator) {
  struct Case {
    const char* path;
    bool connects;
  };
  for (const Case c : {Case{"/opt/x/cutterui.so", true}, Case{"cutterui.so", true},
                       Case{"C:\\x\\CutterUI.SO", true}, Case{"mycutterui.so", false},
                       Case{"/opt/x/mycutterui.so", false}, Case{"/opt/x/cutter.so", false}}) {
    SCOPED_TRACE(c.path);
    GetToolDlgBridge().Reset();
    Dlg() = FakeDialog{};
    Dlg().paths = {"/opt/x/settingsui.so", c.path};
    const int32_t idle = CountIdleCallbacks();
    GetToolDlgBridge().Connect();
    EXPECT_EQ(GetToolDlgBridge().PlugInIndex(), c.connects ? 1 : -1);
    // 4096 once, with the request callback; the idle tick joins the idle callbacks.
    EXPECT_EQ(Dlg().Count(4096), c.connects ? 1 : 0);
    EXPECT_EQ(Dlg().callback, c.connects ? &ToolDlgRequest : nullptr);
    EXPECT_EQ(CountIdleCallbacks(), idle + (c.connects ? 1 : 0));
    GetToolDlgBridge().Connect();
    EXPECT_EQ(Dlg().Count(4096), c.connects ? 1 : 0);
    if (c.connects) {
      RunIdleCallbacks();
      EXPECT_EQ(Dlg().Count(4107), 1);
      EXPECT_TRUE(Dlg().inDialogFlag.front());  // plug-in calls run inside the dialog flag
    }
  }
  EXPECT_FALSE(bInWinDialog);
}

TEST_F(ToolDlgTest, SimulationPreviewMessagesAreNeverForwarded) {
  GetToolDlgBridge().Connect();
  ASSERT_EQ(GetToolDlgBridge().PlugInIndex(), 0);
  Dlg().Clear();
  EXPECT_EQ(SendToolDialogMessage(4114, 0, nullptr), 0);
  EXPECT_EQ(SendToolDialogMessage(4115, 0, nullptr), 0);
  EXPECT_TRUE(Dlg().messages.empty());
  // Any other message goes to the plug-in unchanged, with its answer.
  EXPECT_EQ(SendToolDialogMessage(4107, 0, nullptr), 7);
  ASSERT_EQ(Dlg().messages.size(), 1u);
}

// Without the plug-in every message answers 0 and the dialog reads as closed.
TEST_F(ToolDlgTest, WithoutThePlugInEveryMessageAnswersZero) {
  Dlg().paths.clear();
  Place<FlatEndMill>(3);
  OpenToolTile(3);
  EXPECT_EQ(GetToolDlgBridge().PlugInIndex(), -1);
  EXPECT_FALSE(ToolDialogOpen());
  for (int32_t m : {4099, 4101, 4102, 4107, 4108, 4110}) EXPECT_EQ(SendToolDialogMessage(m, 1, nullptr), 0);
  // A holder selection changes nothing on the tool while the dialog is closed.
  QV_MillTool* mill = GetMillTool(3);
  mill->SetCustomHolderOffset(1.5);
  SetCurHolderIndex(0, false);
  EXPECT_EQ(mill->GetCustomHolderOffset(false), 1.5);
  EXPECT_EQ(ShowITOffsetPage(true), -1);
}

TEST_F(ToolDlgTest, OpeningAnEmptyTileMakesTheToolAndOpensTheDialogOnIt) {
  Place<FlatEndMill>(1);
  SetLastUsedToolNumber(1);
  Notices().clear();
  OpenToolTile(3);
  ASSERT_NE(GetTool(3), nullptr);
  EXPECT_EQ(GetToolTableStatus(3), 2);
  EXPECT_EQ(GetCurrentToolNumber(), 3);
  EXPECT_EQ(DialogToolNumber(), 3);
  EXPECT_EQ(GetToolDlgBridge().dialogTool, 3);
  using M = std::pair<int32_t, int64_t>;
  EXPECT_EQ(Dlg().Sent(), (std::vector<M>{{4096, reinterpret_cast<int64_t>(&ToolDlgRequest)},
                                          {4101, 1},
                                          {4108, 1}}));
  // Tool events 0 and 1 of the tile, around the dialog's opening.
  std::vector<Notice> tileEvents;
  for (const Notice& n : Notices())
    if (n.event == 0 || n.event == 1) tileEvents.push_back(n);
  EXPECT_EQ(tileEvents, (std::vector<Notice>{{0, 3}, {1, 3}}));

  // Another tile while the dialog is open: told with 4108 kind 1 and 4103, not opened again.
  Place<FlatEndMill>(4);
  Dlg().Clear();
  OpenToolTile(4);
  EXPECT_EQ(GetCurrentToolNumber(), 4);
  EXPECT_EQ(Dlg().Sent(), (std::vector<M>{{4108, 1}, {4103, 0}}));

  // The dialog reports it closed: no dialog tool, and tool event 4.
  Notices().clear();
  EXPECT_EQ(Ask(4101, 0, nullptr), 0);
  EXPECT_EQ(GetToolDlgBridge().dialogTool, -1);
  EXPECT_EQ(Notices(), (std::vector<Notice>{{4, 4}}));
}

int32_t Veto(int32_t, void*) { return 1; }

TEST_F(ToolDlgTest, AVetoOfToolEventZeroLeavesTheCurrentToolAlone) {
  Place<FlatEndMill>(3);
  Place<FlatEndMill>(5);
  SetDialogToolNumber(5);
  AddToolCallBack(0, &Veto);
  OpenToolTile(3);
  EXPECT_EQ(GetCurrentToolNumber(), 5);
  EXPECT_TRUE(Dlg().messages.empty());
}

TEST_F(ToolDlgTest, HolderChoiceFollowsTheHolderType) {
  struct Case {
    int32_t type;
    int32_t holderType;
    int32_t choice;
  };
  for (const Case c : {Case{200, 0, 3}, Case{200, 1, 4}, Case{200, 3, 2}, Case{200, 4, 0},
                       Case{200, 2, 1}, Case{0, 0, 3}, Case{0, 1, 2}, Case{0, 2, 1}}) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.holderType);
    QV_MarskTool* t = Current(3, c.type);
    if (QV_LatheTool* l = GetLatheTool(t)) l->SetHolderType(c.holderType);
    else GetMillTool(t)->SetHolderType(c.holderType);
    EXPECT_EQ(GetHolderChoice(), c.choice);
    ToolDlgCodeRecord rec;
    EXPECT_EQ(Ask(4097, 1, &rec), 0);
    EXPECT_EQ(rec.value, c.choice);
  }
  SetDialogToolNumber(0);
  EXPECT_EQ(GetHolderChoice(), 1);
}

TEST_F(ToolDlgTest, HolderPickingIsAnnouncedOnChangeOnly) {
  Current(3, 0);
  auto events8 = [] {
    int32_t n = 0;
    for (const Notice& x : Notices()) n += x.event == 8 ? 1 : 0;
    return n;
  };
  Notices().clear();
  ToolDlgFlagRecord rec;
  rec.flag[1] = 1;
  rec.flag[0] = 9;
  Ask(4098, 0, &rec);
  EXPECT_TRUE(GetToolDlgBridge().HolderPicking());
  EXPECT_EQ(GetToolDlgBridge().HolderPickValue(), 9);
  rec.flag[1] = 0;
  Ask(4098, 0, &rec);
  Ask(4098, 0, &rec);
  EXPECT_EQ(events8(), 2);  // on, then off once
  ToolDlgFlagRecord info;
  Ask(4097, 0, &info);
  EXPECT_EQ(info.flag[1], 0);
}

TEST_F(ToolDlgTest, TheLastEditedFieldIsTheOneReportedLast) {
  QV_MarskTool* t = Current(3, 0);
  EXPECT_EQ(Ask(4111, 43, nullptr), 0);
  EXPECT_EQ(Ask(4112, 43, nullptr), 1);
  EXPECT_EQ(Ask(4112, 44, nullptr), 0);
  Ask(4111, 44, nullptr);
  EXPECT_EQ(Ask(4112, 44, nullptr), 1);
  EXPECT_EQ(Ask(4112, 43, nullptr), 0);
  // A diameter edit of a tool without options ends its update before the recomputation: the
  // last edited code stays cleared. With options on it is kept.
  Ask(4111, 85, nullptr);
  EXPECT_EQ(Ask(4112, 85, nullptr), 0);
  GetMillTool(t)->SetOptions(true);
  Ask(4111, 85, nullptr);
  EXPECT_EQ(Ask(4112, 85, nullptr), 1);
  EXPECT_EQ(Ask(9999, 0, nullptr), 0);
}

TEST_F(ToolDlgTest, ANullRecordAnswersMinusOne) {
  Current(3, 0);
  for (int32_t request : {4097, 4098, 4099, 4100}) EXPECT_EQ(Ask(request, 1, nullptr), -1) << request;
}

// Without a tool, information is not answered and actions change nothing.
TEST_F(ToolDlgTest, RequestsForANumberWithoutAToolChangeNothing) {
  SetDialogToolNumber(7);
  ToolDlgCodeRecord rec{42, 43};
  EXPECT_EQ(Ask(4097, 2, &rec), 0);
  EXPECT_EQ(rec.value, 42);
  EXPECT_EQ(Ask(4098, 10, &rec), 0);
  double v = 5;
  EXPECT_EQ(Ask(4099, 85, &v), 0);
  EXPECT_EQ(v, 5);
}

TEST_F(ToolDlgTest, TurretGroupAndPositionTakeOnlyIndicesOfTheirLists) {
  InstallTestMachine();  // groups 1 (positions 1 to 6) and 2 (position 5)
  QV_MarskTool* t = Current(3, 0);
  t->SetTG(1);
  t->SetTGPos(2);
  struct Case {
    int32_t group;
    int32_t offset;
    int32_t tg;
    int32_t pos;
  };
  // The move to group 2 puts the tool on that group's one position (5).
  for (const Case c : {Case{0, -1, 1, 2}, Case{0, 3, 1, 4}, Case{0, 6, 1, 2}, Case{0, -7, 1, 2},
                       Case{5, 0, 1, 2}, Case{-1, 0, 1, 2}, Case{1, -1, 2, 5}}) {
    SCOPED_TRACE(testing::Message() << c.group << " " << c.offset);
    t->SetTG(1);
    t->SetTGPos(2);
    ToolDlgCodeRecord rec{c.group, c.offset};
    EXPECT_EQ(Ask(4098, 10, &rec), 0);
    EXPECT_EQ(t->GetTG(), c.tg);
    EXPECT_EQ(t->GetTGPos(), c.pos);
  }
  t->SetTG(1);
  t->SetTGPos(4);
  ToolDlgCodeRecord info;
  Ask(4097, 10, &info);
  EXPECT_EQ(info.value, 0);
  EXPECT_EQ(info.second, 3);
  Ask(4097, 30, &info);
  EXPECT_EQ(info.value, 2);
  Ask(4097, 31, &info);
  EXPECT_EQ(info.value, 5);
}

TEST_F(ToolDlgTest, GroupAndPositionListsNameEveryEntry) {
  InstallTestMachine();
  ToolDlgBridgeHooks h;
  h.turretGroupName = [](int32_t tg) { return std::string(tg == 1 ? "Upper" : "Lower"); };
  SetToolDlgBridgeHooks(h);
  QV_MarskTool* t = Current(3, 0);
  t->SetTG(2);
  std::vector<std::u16string> groups, positions;
  Ask(4097, 21, &groups);
  Ask(4097, 22, &positions);
  // Without the program's string list the leading texts are empty.
  EXPECT_EQ(groups, (std::vector<std::u16string>{u"1:Upper", u"2:Lower"}));
  EXPECT_EQ(positions, (std::vector<std::u16string>{u"5"}));
}

TEST_F(ToolDlgTest, AHolderIndexOutsideTheListChangesNothing) {
  QV_MarskTool* t = Current(3, 0);
  t->SetHolderID(77);
  t->SetCustomHolderOffset(1.25);
  for (int32_t index : {-1, 0, 4}) {
    ToolDlgCodeRecord rec{0, index};
    EXPECT_EQ(Ask(4098, 3, &rec), 0);
    EXPECT_EQ(t->GetHolderID(), 77);
    EXPECT_EQ(t->GetCustomHolderOffset(false), 1.25);
  }
  Current(4, 200)->SetHolderID(12);
  ToolDlgCodeRecord rec{0, 2};
  EXPECT_EQ(Ask(4098, 3, &rec), 0);
  EXPECT_EQ(GetTool(4)->GetHolderID(), 12);
}

TEST_F(ToolDlgTest, AnIntermediateToolingIndexOutsideItsListChangesNothing) {
  static std::u16string named;
  ToolDlgBridgeHooks hooks;
  hooks.itPositionNames = [](int32_t, std::vector<std::u16string>* names) { *names = {u"IT-A", u"IT-B"}; };
  hooks.setITPositionName = [](int32_t, const std::u16string& name) { named = name; };
  SetToolDlgBridgeHooks(hooks);
  Current(3, 0);
  named.clear();
  for (int32_t index : {-1, 2, 99}) {
    ToolDlgCodeRecord rec{index, 0};
    EXPECT_EQ(Ask(4098, 8, &rec), 0);
    EXPECT_TRUE(named.empty()) << index;
  }
  ToolDlgCodeRecord rec{1, 0};
  Ask(4098, 8, &rec);
  EXPECT_EQ(named, u"IT-B");
}

// The comment: a copy the plug-in frees; a text without its terminator is read to 256 characters.
TEST_F(ToolDlgTest, CommentTextsAreCopiedAndCutAtTheRecordsLength) {
  QV_MarskTool* t = Current(3, 0);
  t->SetComment(L"flat 10");
  char16_t* copy = nullptr;
  EXPECT_EQ(Ask(4099, 36, &copy), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), u"flat 10");
  std::free(copy);

  // Exactly the record's characters, none of them 0: the sanitizer sees any read beyond.
  auto text = std::make_unique<char16_t[]>(kToolDlgTextChars);
  for (size_t i = 0; i < kToolDlgTextChars; ++i) text[i] = u'a' + char16_t(i % 26);
  EXPECT_EQ(Ask(4100, 36, text.get()), 0);
  EXPECT_EQ(t->GetComment().size(), kToolDlgTextChars);
  EXPECT_EQ(t->GetComment().substr(0, 3), L"abc");
  char16_t shortText[kToolDlgTextChars] = u"new";
  Ask(4100, 36, shortText);
  EXPECT_EQ(t->GetComment(), L"new");
}

TEST_F(ToolDlgTest, ToolEventSevenDropsTheProfileAndMarkBeforeTheDialogHearsIt) {
  static bool profileWhenTold = true;
  static int32_t markWhenTold = -2;
  GetToolDlgBridge().Connect();
  QV_MarskTool* t = Current(3, 0);
  const int16_t cell = int16_t(GetToolCellIndex(3));
  StoreLinePath(kToolShapePathKind, cell);
  SetToolMark(3, 5);
  SetToolStoreChanged(false);
  Dlg().Clear();
  Dlg().onMessage = [](int32_t message, int64_t) {
    if (message != 4106) return;
    profileWhenTold = StoredPathExists(kToolShapePathKind, int16_t(GetToolCellIndex(3)));
    markWhenTold = GetToolMark(3);
  };
  CallToolCallBacks(7, 3, nullptr);
  EXPECT_FALSE(profileWhenTold);
  EXPECT_EQ(markWhenTold, 0);
  EXPECT_TRUE(ToolStoreChanged());
  EXPECT_EQ(Dlg().Count(4106), 1);
  // Another event keeps the profile.
  StoreLinePath(kToolShapePathKind, cell);
  CallToolCallBacks(2, 3, nullptr);
  EXPECT_TRUE(StoredPathExists(kToolShapePathKind, cell));
  (void)t;
}

TEST_F(ToolDlgTest, InformationCodes) {
  InstallTestMachine();
  QV_MarskTool* t = Current(3, 0);
  QV_MillTool* m = GetMillTool(t);
  m->SetFrontHolderType(2);
  m->SetSpindleDir(0);
  t->SetUseID(true);
  struct Case {
    int32_t code;
    int32_t value;
  };
  for (const Case c : {Case{2, 2}, Case{12, 3}, Case{25, 3}, Case{30, 2}, Case{33, 0}}) {
    ToolDlgCodeRecord rec{-5, -5};
    Ask(4097, c.code, &rec);
    EXPECT_EQ(rec.value, c.value) << c.code;
  }
  for (const Case c : {Case{5, 1}, Case{6, 1}, Case{15, 0}, Case{18, 0}, Case{35, 1}, Case{39, 0}, Case{41, 1}}) {
    ToolDlgFlagRecord rec;
    rec.flag[0] = 7;
    Ask(4097, c.code, &rec);
    EXPECT_EQ(rec.flag[0], c.value) << c.code;
  }
  // Lathe tools: the front-holder type is -1; types 210 to 213 and 215 to 217 clear flag 39.
  Current(4, 200);
  ToolDlgCodeRecord rec;
  Ask(4097, 2, &rec);
  EXPECT_EQ(rec.value, -1);
  for (const Case c : {Case{200, 1}, Case{210, 0}, Case{213, 0}, Case{214, 1}, Case{217, 0}, Case{218, 1}}) {
    Current(5, c.code);
    ToolDlgFlagRecord f;
    Ask(4097, 39, &f);
    EXPECT_EQ(f.flag[0], c.value) << c.code;
  }
  // Code 42: whether the lathe holder allows a tool block, by holder type and dimension type.
  struct Block {
    int32_t holderType;
    int32_t dimType;
    int32_t flag;
  };
  for (const Block c : {Block{1, 0, 0}, Block{2, 1, 0}, Block{3, 1, 0}, Block{3, 0, 1}, Block{0, 0, 1},
                        Block{4, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.holderType << " " << c.dimType);
    QV_LatheTool* l = GetLatheTool(Current(5, 200));
    l->SetHolderType(2);
    l->SetHolderDataDimType(c.dimType);
    l->SetHolderType(c.holderType);
    ToolDlgFlagRecord f;
    f.flag[0] = 9;
    Ask(4097, 42, &f);
    EXPECT_EQ(f.flag[0], c.flag);
  }
  // Code 19 without the holder database: no holders either way; byte 2 the lathe flag.
  GetToolDlgBridge().latheDBFlag = true;
  ToolDlgFlagRecord f19;
  Ask(4097, 19, &f19);
  EXPECT_EQ(f19.flag[0], 0);
  EXPECT_EQ(f19.flag[1], 0);
  EXPECT_EQ(f19.flag[2], 1);
  // Code 28: five decimals for an inch tool, three for a metric one.
  Current(6, 0);
  ToolDlgNumberText num;
  num.value = 1.234567;
  Ask(4097, 28, &num);
  EXPECT_EQ(std::u16string(num.text), u"1.23457");
  GetTool(6)->SetUnits(kToolMM);
  Ask(4097, 28, &num);
  EXPECT_EQ(std::u16string(num.text), u"1.235");
}

// Action 13 hands its three values to the simulation preview and answers what the preview
// answers; without a preview, or without a tool, nothing is sent and the answer is 0. Code 32
// is the machine definition's flag.
TEST_F(ToolDlgTest, ThePreviewActionAndTheMachineFlagGoThroughTheirHooks) {
  static std::vector<std::array<int64_t, 3>> sent;
  static bool hidden = false;
  sent.clear();
  ToolDlgPreviewRecord preview;
  preview.message = 7;
  preview.a = 9;
  preview.b = 1;
  Current(3, 0);
  EXPECT_EQ(Ask(4098, 13, &preview), 0);
  ToolDlgCodeRecord flag{-5, -5};
  Ask(4097, 32, &flag);
  EXPECT_EQ(flag.value, 0);

  ToolDlgBridgeHooks h;
  h.simPreview = [](int32_t message, int64_t a, int64_t b) -> int64_t {
    sent.push_back({message, a, b});
    return 42;
  };
  h.machineItemsHidden = [] { return hidden; };
  SetToolDlgBridgeHooks(h);
  EXPECT_EQ(Ask(4098, 13, &preview), 42);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::array<int64_t, 3>{7, 9, 1}));
  for (const bool on : {true, false}) {
    hidden = on;
    flag.value = -5;
    Ask(4097, 32, &flag);
    EXPECT_EQ(flag.value, on ? 1 : 0);
  }
  SetDialogToolNumber(8);  // no tool there
  EXPECT_EQ(Ask(4098, 13, &preview), 0);
  EXPECT_EQ(sent.size(), 1u);
}

// The actions on flags: a byte at offset 0 of the record.
TEST_F(ToolDlgTest, FlagActionsSetTheTool) {
  struct Case {
    int32_t type;
    int32_t code;
    uint8_t value;
    bool (*holds)(int32_t tool);
  };
  const Case cases[] = {
      {1, 5, 1, [](int32_t n) { return GetTool(n)->UseID(); }},
      {1, 5, 0, [](int32_t n) { return !GetTool(n)->UseID(); }},
      {1, 6, 1, [](int32_t n) { return GetMillTool(n)->GetSpindleDir() == 0; }},
      {1, 6, 0, [](int32_t n) { return GetMillTool(n)->GetSpindleDir() == 1; }},
      {200, 6, 1, [](int32_t n) { return !IsLatheToolFlipped(n); }},
      {200, 6, 0, [](int32_t n) { return IsLatheToolFlipped(n); }},
      {1, 18, 1, [](int32_t n) { return GetMillTool(n)->GetOptions(); }},
      {1, 34, 1, [](int32_t n) { return GetTool(n)->GetUseSubPos(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " action " << c.code << " " << int(c.value));
    Current(3, c.type);
    if (c.value == 0) {  // from the other state
      ToolDlgFlagRecord on;
      on.flag[0] = 1;
      Ask(4098, c.code, &on);
    }
    ToolDlgFlagRecord rec;
    rec.flag[0] = c.value;
    EXPECT_EQ(Ask(4098, c.code, &rec), 0);
    EXPECT_TRUE(c.holds(3));
    // Information reads the same flag back (5 use id, 6 spindle or not reversed, 18 options).
    if (c.code == 5 || c.code == 6 || c.code == 18) {
      ToolDlgFlagRecord info;
      info.flag[0] = 9;
      Ask(4097, c.code, &info);
      EXPECT_EQ(info.flag[0], c.value);
    }
  }
  // Lathe: the holder dimension type is set unless the value is 3.
  Current(4, 200)->SetUnits(kToolInch);
  GetLatheTool(4)->SetHolderType(2);
  ToolDlgCodeRecord dim{4, 0};
  Ask(4098, 43, &dim);
  ToolDlgCodeRecord info;
  Ask(4097, 43, &info);
  EXPECT_EQ(info.value, GetLatheTool(4)->GetHolderDataDimType() != 0 ? 4 : 3);
}

// The tool changed as a whole: its profile is made again, and the dialog refreshes its form
// diameter (mill tools) or insert dimension (2-D lathe form tools).
TEST_F(ToolDlgTest, AWholeChangeRebuildsTheProfile) {
  OpenDialog();
  static std::vector<int32_t> tiles;
  ToolDlgBridgeHooks hooks;
  hooks.refreshToolTile = [](int32_t tool) { tiles.push_back(tool); };
  SetToolDlgBridgeHooks(hooks);
  struct Case {
    int32_t type;
    int64_t field;  // refreshed, 0: none
    bool tile;
  };
  for (const Case c : {Case{1, 105, true}, Case{216, 57, false}, Case{200, 0, false}}) {
    SCOPED_TRACE(c.type);
    Current(3, c.type);
    tiles.clear();
    Dlg().Clear();
    ToolDlgFlagRecord rec;
    // (A dimensioned tool's new profile cell goes again with the change notice that follows:
    // it is made afresh when next asked for.)
    EXPECT_EQ(Ask(4098, 26, &rec), 0);
    std::vector<int64_t> refreshed;
    for (size_t i = 0; i < Dlg().messages.size(); ++i)
      if (Dlg().messages[i].first == 4108 && Dlg().messages[i].second == 2) refreshed.push_back(Dlg().data[i]);
    EXPECT_EQ(refreshed, c.field ? std::vector<int64_t>{c.field} : std::vector<int64_t>{});
    EXPECT_EQ(tiles, c.tile ? std::vector<int32_t>{3} : std::vector<int32_t>{});
  }
}

// The tool's picture: the size asked, a light grey ground and the outline drawn across it.
TEST_F(ToolDlgTest, ThePictureShowsTheToolOnGrey) {
  QV_MillTool* m = GetMillTool(Current(3, 1));
  m->SetRad(0.25);
  m->SetFluteLen(1);
  m->SetLen(2);
  ToolDlgPictureRecord rec;
  rec.width = 60;
  rec.height = 80;
  ASSERT_EQ(Ask(4097, 24, &rec), 0);
  ASSERT_NE(rec.picture, nullptr);
  auto* pic = static_cast<PicHandle>(rec.picture);
  EXPECT_EQ(CheckPicture(pic), noErr);
  // Drawn back into a port of the same size: grey in the corner, dark pixels along the middle
  // row where the outline's sides cross it.
  const Rect frame{0, 0, 80, 60};
  CGrafPtr port = NewOffscreenPort(&frame, 32);
  ASSERT_NE(port, nullptr);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(reinterpret_cast<GrafPtr>(port));
  DrawPicture(pic, &frame);
  RGBColor c;
  GetCPixel(0, 0, &c);
  EXPECT_EQ(c.red, 0xF2F2);
  EXPECT_EQ(c.blue, 0xF2F2);
  int dark = 0;
  for (int16_t h = 0; h < 60; ++h) {
    GetCPixel(h, 40, &c);
    dark += c.red < 0x8000 ? 1 : 0;
  }
  EXPECT_GE(dark, 2);
  SetPort(saved);
  DisposeOffscreenPort(port);
  KillPicture(pic);
  // No size: no picture.
  ToolDlgPictureRecord none;
  Ask(4097, 24, &none);
  EXPECT_EQ(none.picture, nullptr);
}

// The lathe insert choice: the lists of the tool's record and the positions of its texts; a pick
// in a column applies the record it leads to.
TEST_F(ToolDlgTest, TheInsertChoiceListsAndAppliesRecords) {
  auto iso = [](double tipRad, double size, double thickness) {
    trInsertRecord r;
    std::memset(&r, 0, sizeof r);
    r.tip_rad = tipRad;
    r.size = size;
    r.thickness = thickness;
    return r;
  };
  Catalogue().clear();
  Catalogue().push_back({200, 0, iso(1.0 / 64, 0.5, 3.0 / 16)});
  Catalogue().push_back({200, 1, iso(1.0 / 32, 0.5, 3.0 / 16)});
  Catalogue().push_back({200, 2, iso(3.0 / 64, 0.25, 1.0 / 8)});
  SetLatheInsertSource(&AddKindRecords);
  QV_LatheTool* l = GetLatheTool(Current(3, 200));
  ASSERT_EQ(l->GetIndex(), 0);  // the tool's record
  ToolDlgInsertChoice rec;
  EXPECT_EQ(Ask(4097, 14, &rec), 0);
  EXPECT_EQ(rec.list0, (std::vector<std::u16string>{u"1/64", u"1/32", u"3/64"}));
  EXPECT_EQ(rec.text0, u"1/64");
  EXPECT_EQ(rec.index0, 0);
  ASSERT_FALSE(rec.list1.empty());
  EXPECT_EQ(rec.list1[size_t(rec.index1)], rec.text1);
  EXPECT_EQ(rec.text1, u"1/2");

  // A position outside the picked column's list changes nothing.
  rec.value = 0;
  const double tip = l->GetTipRad(false);
  for (int32_t bad : {-1, 3, 40}) {
    rec.index0 = bad;
    EXPECT_EQ(Ask(4098, 14, &rec), 0);
    EXPECT_EQ(l->GetTipRad(false), tip);
  }
  // Picking 3/64 in the first column applies record 2.
  rec.index0 = 2;
  EXPECT_EQ(Ask(4098, 14, &rec), 0);
  EXPECT_DOUBLE_EQ(l->GetTipRad(false), 3.0 / 64);
  EXPECT_DOUBLE_EQ(l->GetSize(false), 0.25);

  // The database flag on (action 18, or field 13 with 1): the type's first record is applied.
  l->SetTipRad(0.3);
  ToolDlgFlagRecord on;
  on.flag[0] = 1;
  EXPECT_EQ(Ask(4098, 18, &on), 0);
  EXPECT_TRUE(GetToolDlgBridge().latheDBFlag);
  EXPECT_DOUBLE_EQ(l->GetTipRad(false), 1.0 / 64);
  ToolDlgFlagRecord off;
  Ask(4098, 18, &off);
  EXPECT_FALSE(GetToolDlgBridge().latheDBFlag);
  int32_t one = 1;
  l->SetTipRad(0.3);
  Ask(4100, 13, &one);
  EXPECT_TRUE(GetToolDlgBridge().latheDBFlag);
  EXPECT_DOUBLE_EQ(l->GetTipRad(false), 1.0 / 64);
  // Opening the dialog on the tool loads the tables of its own record first (record 1 here).
  ASSERT_GE(l->SetValuesFromIndex(1), 0);
  ASSERT_EQ(l->GetIndex(), 1);
  SetInsertListTool(-1);
  ClearInsertLists();
  SetDialogToolNumber(0);
  OpenToolTile(3);
  ASSERT_EQ(Dlg().Count(4101), 1);
  EXPECT_EQ(GetInsertListTool(), 3);
  EXPECT_EQ(GetInsertList(0).size(), 3u);
  EXPECT_EQ(GetSelectedInsertText(0), "1/32");

  SetLatheInsertSource(nullptr);
  InsertRecordContainer::instance().clear_inserts();
  ClearInsertLists();
  SetInsertListTool(-1);
  Catalogue().clear();
}

// A laydown thread tool that no record describes shows, as its first text, the style text of
// the first record of its own thread style.
TEST_F(ToolDlgTest, ALaydownToolOfNoRecordShowsTheFirstRecordOfItsStyle) {
  UseResFile(doc_);
  addresource(kvtest::StrListHandle({"S0", "S1", "S2", "S3", "S4", "S5", "S6"}), FourCC("STR#"), 31, "");
  ASSERT_EQ(ResError(), noErr);
  const int16_t savedLanguage = refnums.lumStrRefNum;
  refnums.lumStrRefNum = doc_;
  auto laydown = [](int32_t styleCode, double size) {
    trInsertRecord r;
    std::memset(&r, 0, sizeof r);
    r.thread_style = styleCode;
    r.thread_value = 16;
    r.size = size;
    return r;
  };
  Catalogue().clear();
  Catalogue().push_back({213, 0, laydown(1, 0.375)});
  Catalogue().push_back({213, 1, laydown(3, 0.375)});
  Catalogue().push_back({213, 2, laydown(3, 0.5)});
  SetLatheInsertSource(&AddKindRecords);
  struct Case {
    double baseAngle;  // not 0: the tool matches no record; 0: it has its record (style 3: id 1)
    int32_t style;
    std::u16string text0;
  };
  for (const Case& c : {Case{7, 3, u"S3"}, Case{7, 1, u"S1"}, Case{7, 5, u"S1"}, Case{0, 3, u"S3"}}) {
    SCOPED_TRACE(testing::Message() << c.baseAngle << " " << c.style);
    auto* l = dynamic_cast<QV_ThreadLLT*>(Current(3, 213));
    ASSERT_NE(l, nullptr);
    l->SetBaseAngle(c.baseAngle);
    l->SetThreadStyle(qv_eThreadLStyle(c.style));
    if (c.baseAngle == 0) {
      ASSERT_GE(l->SetValuesFromIndex(0), 0);
      l->SetThreadStyle(qv_eThreadLStyle(c.style));
    }
    ASSERT_EQ(l->GetIndex() < 0, c.baseAngle != 0);
    ToolDlgInsertChoice rec;
    rec.index0 = -9;
    EXPECT_EQ(Ask(4097, 14, &rec), 0);
    EXPECT_EQ(rec.text0, c.text0);
    ASSERT_GE(rec.index0, 0);
    ASSERT_LT(size_t(rec.index0), rec.list0.size());
    EXPECT_EQ(rec.list0[size_t(rec.index0)], c.text0);
  }
  refnums.lumStrRefNum = savedLanguage;
  SetLatheInsertSource(nullptr);
  InsertRecordContainer::instance().clear_inserts();
  ClearInsertLists();
  SetInsertListTool(-1);
  Catalogue().clear();
}

#ifdef KV_HOLDER_DB_MODULE
const char* kMillHolders =
    "KVHOLDERDB 1\n"
    "mill 100 0 3 16 mm 40 40 63 0 0 50 10 20 0 0 ER25|collet\n"
    "mill 102 0 0.125 0.625 in 1 1.25 1.5 0 0 2 0.5 1 0 0 inch collet\n"
    "backend 8 in 1.75 2.5 0 0 0 0.5 0.25 0 0 0 0 0 0 0\n"
    // Lathe holders of the 0.5 in diamond, by holder type: 0 two, 1 two, 4 one; each with an
    // insert angle of its own.
    "lathe 1001 0 0 7,11 1 0 0.03 1.25 3 6 5 1 10 -1 0.75 1 55 1 0 11 4 "
    "0 0 0 6 0 0 6 1 0 0 1 0 LH-1\n"
    "lathe 1002 0 0 7,11 1 0 0 0 4 8 0 0 0 1 0.5 0 0 0 1 12 0 LH-2\n"
    "lathe 1004 1 0 7,11 1 0 0 0 5 6 0 0 0 1 0.5 0 0 0 0 0 3 0 0 0 6 0.5 0 0 1 0 TRI\n"
    "lathe 1006 1 0 7,11 1 0 0 0 6 6 0 0 0 1 0.5 0 0 0 0 0 0 T6\n"
    "lathe 1007 4 0 7,11 1 0 0 0 7 6 0 0 0 1 0.5 0 0 0 0 0 0 T7\n";

class ToolDlgHolderTest : public HolderDbTest {
 protected:
  void SetUp() override {
    HolderDbTest::SetUp();
    RegisterToolKinds();
    InitBackendGaugeOffsets();
    OpenHolderDb("kv_tooldlg_holders", kMillHolders);
    Dlg() = FakeDialog{};
    GetToolDlgBridge().Reset();
    SetPlugInLookup(&FakeLookup());
    InstallToolDlgBridge();
  }
  void TearDown() override {
    GetToolDlgBridge().Reset();
    SetPlugInLookup(nullptr);
    HolderDbTest::TearDown();
  }
  static int64_t Ask(int32_t request, int32_t a, void* data) { return ToolDlgRequest(request, a, data); }
};

// Choice 3 gives the first fitting database holder with its outline and offset; choice 1 takes
// them away again.
TEST_F(ToolDlgHolderTest, DatabaseHolderChoiceThroughTheDialog) {
  ASSERT_TRUE(IsHolderDBReady());
  ASSERT_EQ(CreateMarskTool(3, ToolType(0), "", nullptr), 0);
  SetToolStatus(3, 2);
  QV_MillTool* m = GetMillTool(3);
  m->SetUnits(kToolInch);
  m->SetShankRad(0.25);
  m->SetFrontHolderType(0);
  m->SetHolderType(2);
  OpenToolTile(3);
  ASSERT_TRUE(ToolDialogOpen());
  EXPECT_EQ(GetToolDlgBridge().holderChoice, 1);

  ToolDlgCodeRecord rec{3, 0};
  EXPECT_EQ(Ask(4098, 1, &rec), 0);
  EXPECT_EQ(m->GetHolderType(), 0);
  EXPECT_EQ(m->GetHolderID(), 100);
  EXPECT_TRUE(HasLatheToolShapePath(3));
  // 80 mm of holder in inches, and the gauge offset of back-end kind 8.
  EXPECT_NEAR(m->GetCustomHolderOffset(false), 80 / 25.4 + GetBackendGaugeOffset(8), 1e-9);
  EXPECT_EQ(GetHolderChoice(), 3);

  // Chosen again while it is a database holder: nothing but the remembered choice.
  m->SetCustomHolderOffset(9);
  GetToolDlgBridge().holderChoice = 1;
  Ask(4098, 1, &rec);
  EXPECT_EQ(m->GetCustomHolderOffset(false), 9);
  EXPECT_EQ(GetToolDlgBridge().holderChoice, 3);

  // The holder summary lists the two fitting holders.
  ToolDlgHolderSummary summary;
  Ask(4097, 3, &summary);
  EXPECT_EQ(summary.count, 2);
  EXPECT_EQ(summary.index, 0);
  EXPECT_NE(std::u16string(summary.text).find(u"\r\ncollet"), std::u16string::npos);

  rec.value = 1;
  Ask(4098, 1, &rec);
  EXPECT_EQ(m->GetHolderType(), 2);
  EXPECT_EQ(m->GetCustomHolderOffset(false), 0);
  EXPECT_FALSE(HasLatheToolShapePath(3));
}

// The holder line of a mill tool: its place in the fitting holders' list (counted from the
// database, or as the caller gives it), the turret group's back-end and the holder's name, and the
// gauge length the entry gives the tool (lengths plus the back-end's gauge offset) in its units.
TEST_F(ToolDlgHolderTest, TheHolderLineNamesTheEntryAndItsGaugeLength) {
  ASSERT_TRUE(IsHolderDBReady());
  ASSERT_EQ(CreateMarskTool(3, ToolType(0), "", nullptr), 0);
  ASSERT_EQ(CreateMarskTool(5, ToolType(0), "", nullptr), 0);
  ASSERT_EQ(CreateMarskTool(4, ToolType(200), "", nullptr), 0);
  QV_MillTool* inch = GetMillTool(3);
  inch->SetUnits(kToolInch);
  inch->SetShankRad(0.25);
  inch->SetFrontHolderType(0);
  QV_MillTool* metric = GetMillTool(5);
  metric->SetUnits(kToolMM);
  metric->SetShankRad(6.35);
  metric->SetFrontHolderType(0);
  // The texts the line is made of, from a strings file of the test's own.
  const std::string path = ::testing::TempDir() + "kv_holder_line_strings";
  std::filesystem::remove(path);
  createresfile(path.c_str());
  const int16_t strings = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GE(strings, 0);
  std::vector<std::string> backends;
  for (int k = 0; k <= 8; ++k) backends.push_back("Back-end " + std::to_string(k));
  addresource(kvtest::StrListHandle(backends), FourCC("STR#"), 153, "");
  addresource(kvtest::StrListHandle({"Holder: ", "Holder", ", gauge length:"}), FourCC("STR#"), 154, "");
  ASSERT_EQ(ResError(), noErr);
  const int16_t savedLanguage = refnums.lumStrRefNum;
  refnums.lumStrRefNum = strings;
  const std::string head = "\rHolder: Back-end 8 ";
  struct Case {
    int32_t tool, position, count;
    bool built;
    std::string text;
  };
  // Holder 100 is 80 mm long, holder 102 3.5 in; back-end 8 gauges 19.1 mm.
  const Case cases[] = {
      {3, 0, -1, true, "Holder 1/2" + head + "ER25, gauge length:\r3.902"},
      {3, 1, -1, true, "Holder 2/2" + head + "inch collet, gauge length:\r4.252"},
      {3, 1, 7, true, "Holder 2/7" + head + "inch collet, gauge length:\r4.252"},
      {5, 0, -1, true, "Holder 1/2" + head + "ER25, gauge length:\r99.1"},
      {3, -1, 2, false, ""},
      {4, 0, 2, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = "left over";
    if (c.count == -1) {
      // The name comes from the list the count loads: load it once to read it.
      ASSERT_TRUE(BuildHolderText(c.tool, c.position, -1, "", text));
    }
    const std::string name = " " + RegisteredHolderName(c.position);
    EXPECT_EQ(BuildHolderText(c.tool, c.position, c.count, name, text), c.built);
    EXPECT_EQ(text, c.text);
  }
  EXPECT_EQ(RegisteredHolderName(2), "");
  // The rest of the description, from its line break on, comes with the name from the same entry.
  std::string rest = "left over";
  EXPECT_EQ(RegisteredHolderName(0, &rest), "ER25");
  ASSERT_EQ(rest.size(), 7u);
  EXPECT_TRUE(rest[0] == '\r' || rest[0] == '\n') << rest;
  EXPECT_EQ(rest.substr(1), "collet");
  EXPECT_EQ(RegisteredHolderName(2, &rest), "");
  EXPECT_EQ(rest, "") << "outside the list: no rest";

  // The dialog's summary of a tool on database holder 100 leads with that line, then the rest of
  // the holder's description.
  SetToolStatus(3, 2);
  inch->SetHolderType(0);
  inch->SetHolderID(100);
  SetDialogToolNumber(3);
  ToolDlgHolderSummary summary;
  Ask(4097, 3, &summary);
  EXPECT_EQ(std::u16string(summary.text),
            u"Holder 1/2\r\nHolder: Back-end 8 ER25, gauge length:\r\n3.902\r\ncollet");
  refnums.lumStrRefNum = savedLanguage;
  CloseResFile(strings);
  std::filesystem::remove(path);
}

// A lathe tool's holder choice keeps the holder's place in the new type's list (the first
// holder when the list is shorter) and takes the matched holder's insert angle; the summary
// lists the holders and the list's choice gives the tool that holder.
TEST_F(ToolDlgHolderTest, LatheHolderChoiceSummaryAndListThroughTheDialog) {
  ASSERT_TRUE(IsHolderDBReady());
  MachineDefHooks machine;
  machine.tg1ShankSize = [] { return 0.0254; };  // 1 in
  SetMachineDefHooks(machine);
  static std::vector<std::pair<int32_t, int32_t>> described;
  described.clear();
  ToolDlgBridgeHooks h;
  h.latheToolDescription = [](int32_t, int32_t position, int32_t count, std::string* text) {
    described.push_back({position, count});
    *text = "D80\rholder";
  };
  SetToolDlgBridgeHooks(h);
  ASSERT_EQ(CreateMarskTool(4, ToolType(200), "", nullptr), 0);
  SetToolStatus(4, 2);
  QV_LatheTool* l = GetLatheTool(4);
  l->SetUnits(kToolInch);
  l->SetSize(0.5);
  l->SetHolderType(2);
  SetDialogToolNumber(4);
  GetToolDlgBridge().holderChoice = GetHolderChoice();
  ASSERT_EQ(GetToolDlgBridge().holderChoice, 1);

  struct Step {
    int32_t choice;
    int32_t holderType;
    double id;
    double insertAngle;
  };
  const Step steps[] = {
      {3, 0, 1001, 3},  // no holder before: the list's first
      {4, 1, 1004, 5},  // 1001 was first: 1004 is first of type 1
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.choice);
    ToolDlgCodeRecord rec{st.choice, 0};
    EXPECT_EQ(Ask(4098, 1, &rec), 0);
    EXPECT_EQ(l->GetHolderType(), st.holderType);
    EXPECT_EQ(l->GetHolderID(), st.id);
    EXPECT_NEAR(l->GetInsertAngle(), st.insertAngle, 1e-12);
  }
  // The list's second entry, chosen in the list (action 3), then the holder type changed: the
  // second of the other type's list, and with a list of one its first.
  ToolDlgCodeRecord pick{0, 1};
  EXPECT_EQ(Ask(4098, 3, &pick), 0);
  EXPECT_EQ(l->GetHolderID(), 1006);
  EXPECT_NEAR(l->GetInsertAngle(), 6, 1e-12);
  EXPECT_EQ(GetCurHolderIndex(), 1);
  const Step later[] = {
      {3, 0, 1002, 4},
      {0, 4, 1007, 7},
  };
  for (const Step& st : later) {
    SCOPED_TRACE(st.choice);
    ToolDlgCodeRecord rec{st.choice, 0};
    EXPECT_EQ(Ask(4098, 1, &rec), 0);
    EXPECT_EQ(l->GetHolderType(), st.holderType);
    EXPECT_EQ(l->GetHolderID(), st.id);
    EXPECT_NEAR(l->GetInsertAngle(), st.insertAngle, 1e-12);
  }
  // An index outside the list changes nothing.
  for (const int32_t bad : {-1, 1, 5}) {
    pick.second = bad;
    EXPECT_EQ(Ask(4098, 3, &pick), 0);
    EXPECT_EQ(l->GetHolderID(), 1007);
  }

  // The summary of a tool on holder 1002 of type 0: two holders, it is the second; the insert
  // angle comes from the holder again; the description's carriage returns end lines.
  ToolDlgCodeRecord back{3, 0};
  Ask(4098, 1, &back);
  l->SetHolderID(1002);
  l->SetInsertAngle(20);
  ToolDlgHolderSummary summary;
  summary.count = -3;
  summary.index = -3;
  EXPECT_EQ(Ask(4097, 3, &summary), 0);
  EXPECT_EQ(summary.count, 2);
  EXPECT_EQ(summary.index, 1);
  EXPECT_NEAR(l->GetInsertAngle(), 4, 1e-12);
  EXPECT_EQ(std::u16string(summary.text), u"D80\r\nholder");
  ASSERT_FALSE(described.empty());
  EXPECT_EQ(described.back(), (std::pair<int32_t, int32_t>{1, 2}));

  // No holder fits a 2 in shank: an empty list, and the tool's holder outline goes.
  l->SetHolderID(1001);
  CPath outline;
  ASSERT_TRUE(GetHolderOutlinePath(4, nullptr, outline));
  ASSERT_EQ(StoreToolHolderPath(4, outline), 0);
  outline.close();
  ASSERT_TRUE(HasLatheToolShapePath(4));
  machine.tg1ShankSize = [] { return 0.0508; };
  SetMachineDefHooks(machine);
  ToolDlgHolderSummary none;
  Ask(4097, 3, &none);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.index, -1);
  EXPECT_FALSE(HasLatheToolShapePath(4));
  SetMachineDefHooks(MachineDefHooks{});
  SetToolDlgBridgeHooks(ToolDlgBridgeHooks{});
}

// A new front-holder type reloads the list for it: the tool takes the entry chosen there, and its
// custom holder type says whether holders were found.
TEST_F(ToolDlgHolderTest, AFrontHolderTypeChangeReloadsTheHolders) {
  ASSERT_EQ(CreateMarskTool(3, ToolType(0), "", nullptr), 0);
  SetToolStatus(3, 2);
  QV_MillTool* m = GetMillTool(3);
  m->SetUnits(kToolInch);
  m->SetShankRad(0.25);
  m->SetFrontHolderType(4);
  SetDialogToolNumber(3);
  struct Case {
    int32_t front;
    double id;
    int32_t customType;
  };
  for (const Case c : {Case{0, 100, 3}, Case{1, 100, 0}}) {
    SCOPED_TRACE(c.front);
    ToolDlgCodeRecord rec{c.front, 0};
    EXPECT_EQ(Ask(4098, 2, &rec), 0);
    EXPECT_EQ(m->GetFrontHolderType(), c.front);
    EXPECT_EQ(m->GetHolderID(), c.id);
    EXPECT_EQ(m->Record().custom_holder_info.eToolHolderType, c.customType);
  }
  ASSERT_EQ(CreateMarskTool(4, ToolType(200), "", nullptr), 0);
  SetDialogToolNumber(4);
  ToolDlgCodeRecord rec{0, 0};
  EXPECT_EQ(Ask(4098, 2, &rec), -1);
}
#endif

}  // namespace
