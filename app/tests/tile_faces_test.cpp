// The faces of the palette tiles: an operation list of five tiles against its golden image and
// against the places the marks must take by the tile geometry, the installed tile pictures, a
// face without its pictures, and the tool labels of the tiles.
#include "app/tile_faces.h"

#include "app/tests/shell_window_fixture.h"
#include "app/tile_drawing.h"
#include "display/tests/support/image_compare.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/op_tile_list_state.h"
#include "machine/def/mach_queries.h"
#include "machine/tests/def/mach_def_test_support.h"
#include "machine/workpieces/tg_table.h"
#include "pathdata/store/path_tables.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using shelltest::ShellWindowTest;

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr uint32_t kMillFamily = 0x285AC8, kLatheFamily = 0x1E963C, kFace = 0xECECEC;
constexpr uint32_t kModifierRed = 0xC81E1E;

uint32_t Px(GrafPtr port, int h, int v) {
  GrafPtr saved = GetQDPort();
  SetPort(port);
  RGBColor c;
  GetCPixel(int16_t(h), int16_t(v), &c);
  SetPort(saved);
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}
int Count(GrafPtr port, const Rect& r, uint32_t rgb) {
  int n = 0;
  for (int v = r.top; v < r.bottom; ++v)
    for (int h = r.left; h < r.right; ++h) n += Px(port, h, v) == rgb;
  return n;
}

int32_t FirstError(int16_t op) { return op == 3 ? 1 : 0; }
bool HasModifier(int16_t op) { return op == 4; }

// The installed picture file of the build.
std::string ImagesFile() {
  const std::filesystem::path share = std::filesystem::path(KV_PROGRAM_BINARY).parent_path().parent_path();
  return (share / "Res" / "images.rsc").string();
}

class TileFaces : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    createresfile((root_ + "part.kvx").c_str());
    refnums.docRefNum = openresfile((root_ + "part.kvx").c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.docRefNum, 0);
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    InitProcessList();
    ResetOpTileModel();
    SetFirstOpErrorHook(FirstError);
    TileFaceHooks hooks;
    hooks.opHasModifier = HasModifier;
    SetTileFaceHooks(hooks);
    InstallTileFaces();
  }
  void TearDown() override {
    SetTileListProcs(3, TileListProcs{});
    SetTileListProcs(4, TileListProcs{});
    SetTileListProcs(5, TileListProcs{});
    SetTileFaceHooks(TileFaceHooks{});
    SetFirstOpErrorHook(nullptr);
    DisposeOpList();
    DisposeProcessList();
    ResetPathTables();
    if (images_ > 0) CloseResFile(images_);
    if (refnums.docRefNum > 0) CloseResFile(refnums.docRefNum);
    refnums.docRefNum = -1;
    ResetOpTileModel();
    ShellWindowTest::TearDown();
  }
  void OpenImages() {
    images_ = openresfile(ImagesFile().c_str(), fsRdPerm);
    ASSERT_GT(images_, 0) << ImagesFile();
  }
  // Five operations: 1 a synchronised mill contour, 2 a synchronised lathe contour with the
  // lathe flag, 3 an invalid mill pocket, 4 a mill drill with a modifier, 5 a plain lathe rough.
  static void MakeOps() {
    struct Op {
      int32_t machine, kind;
      bool sync, latheFlag;
    } ops[] = {{0, 1, true, false}, {1, 0, true, true}, {0, 2, false, false}, {0, 0, false, false}, {1, 1, false, false}};
    for (int16_t op = 1; op <= 5; ++op) {
      const Op& o = ops[op - 1];
      ASSERT_TRUE(NewOp(op));
      SetOpStatus(op, 2);
      trOpInfo info{};
      info.setMachineType(o.machine);
      info.setKind(o.kind);
      if (o.latheFlag) info.set(OpInfoLathe::kAutoClearance, uint8_t(1));
      SetOpInfo(op, info);
      SetOpTool(op, int16_t(op + 10));
      if (o.sync) SetOpSync(op, 1, op);
    }
  }
  // The operation list in window 3: arrows as items 1 and 2, five visible tiles as items 3 to 7,
  // 34 pixels apart from row 19, each 60 by 32.
  TileList& FiveTiles() {
    window_ = OpenDialog(3, 12, Rect{100, 100, 300, 180});
    TileList& l = GetTileList(3);
    l.count = 5;
    l.firstVisible = 1;
    l.pageSize = 5;
    l.firstItem = 3;
    l.lastItem = 7;
    kvtest::SetTestItemRect(3, 1, Rect{0, 0, 12, 60});
    kvtest::SetTestItemRect(3, 2, Rect{189, 0, 200, 60});
    for (int16_t i = 0; i < 5; ++i) kvtest::SetTestItemRect(3, int16_t(3 + i), TileRect(i));
    return l;
  }
  static Rect TileRect(int i) { return Rect{int16_t(19 + 34 * i), 0, int16_t(51 + 34 * i), 60}; }
  void Clear() {
    SetPort(window_);
    ForeColor(whiteColor);
    PaintRect(&window_->portRect);
    ForeColor(blackColor);
  }

  WindowPtr window_ = nullptr;
  int16_t images_ = -1;
};

TEST_F(TileFaces, FiveOperationTilesMatchTheirGoldenAndTheirMarksLieWhereTheTileSays) {
  OpenImages();
  MakeOps();
  ASSERT_TRUE(IsOpSynchronised(1));
  ASSERT_TRUE(IsOpSynchronised(2));
  ASSERT_TRUE(GetOpLatheFlag(2));
  ASSERT_FALSE(ValidOp(3));
  TileList& l = FiveTiles();
  Clear();
  UseResFile(images_);
  DrawTileList(l, true);
  const std::string diff = kvimage::CompareWithGolden(kvimage::FromPort(window_), "tile_list_five_operations_80x200.png", {});
  EXPECT_TRUE(diff.empty()) << diff;

  // By hand, for tile i at (top, 0)-(top + 32, 60): the button is the tile less 8 pixels at the
  // bottom, (top, 0)-(top + 24, 60); the 22 x 16 kind picture sits in its middle, from
  // ((60 - 22) / 2, top + (24 - 16) / 2) = (19, top + 4).
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    const int top = TileRect(i).top;
    const bool lathe = i == 1 || i == 4;
    // Its frame's lower corners and the face inside (the tool text covers its upper half).
    EXPECT_EQ(Px(window_, 19, top + 19), lathe ? kLatheFamily : kMillFamily) << "the picture's lower left corner";
    EXPECT_EQ(Px(window_, 40, top + 19), lathe ? kLatheFamily : kMillFamily) << "its lower right corner";
    EXPECT_EQ(Px(window_, 41, top + 19), 0xDEDEDE) << "the button face beside it";
    EXPECT_EQ(Px(window_, 20, top + 18), kFace) << "inside its frame";
    EXPECT_EQ(Px(window_, 19, top + 3), 0xDEDEDE) << "the button face above it";
    // "T" and the tool number at (18, top + 12): ink between the baseline and 9 rows above it.
    EXPECT_GT(Count(window_, Rect{int16_t(top + 3), 18, int16_t(top + 13), 40}, kBlack), 4);
  }
  // The corner flags: a 3 x 3 square from (4, top + 4), blue for the synchronised mill
  // operation, green for the lathe one with its flag; none on the others.
  for (int i = 0; i < 5; ++i) {
    const int top = TileRect(i).top;
    const uint32_t want = i == 0 ? 0x0000FF : i == 1 ? 0x00FF00 : 0xDEDEDE;
    EXPECT_EQ(Count(window_, Rect{int16_t(top + 4), 4, int16_t(top + 7), 7}, want), 9) << i + 1;
  }
  // The invalid cross of tile 3 through its centre (30, top + 16); pen 3 by 3, red.
  const int top3 = TileRect(2).top;
  EXPECT_EQ(Px(window_, 30, top3 + 16), 0xFF0000);
  EXPECT_EQ(Px(window_, 19, top3 + 10), 0xFF0000) << "the cross's first stroke, 11 left and 6 up";
  EXPECT_EQ(Count(window_, Rect{int16_t(TileRect(0).top + 8), 17, int16_t(TileRect(0).top + 24), 44}, 0xFF0000), 0)
      << "no cross on a valid tile";
  // The modifier icon of tile 4 in (bottom - 12, 7)-(bottom - 4, 15): its red border.
  const int bottom4 = TileRect(3).bottom;
  EXPECT_EQ(Px(window_, 7, bottom4 - 12), kModifierRed);
  EXPECT_EQ(Px(window_, 14, bottom4 - 5), kModifierRed);
  EXPECT_EQ(Count(window_, Rect{int16_t(TileRect(4).bottom - 12), 7, int16_t(TileRect(4).bottom - 4), 15}, kModifierRed), 0);
}

TEST_F(TileFaces, EveryTilePictureIsInstalled) {
  OpenImages();
  std::vector<int16_t> ids{10006, 9055, 147, 148, 155, 156};
  for (int16_t k = 0; k < 5; ++k) {
    ids.push_back(int16_t(71 + k));
    ids.push_back(int16_t(11071 + k));
  }
  for (int16_t k = 0; k <= 25; ++k) ids.push_back(int16_t(4501 + k));
  for (int16_t t = 200; t <= 218; ++t) ids.push_back(int16_t(12301 + t));
  for (int16_t id : ids) EXPECT_NE(Get1Resource(FourCC("PICT"), id), nullptr) << id;
}

TEST_F(TileFaces, WithoutItsPictureATileStillShowsItsButtonAndTexts) {
  MakeOps();
  TileList& l = FiveTiles();
  Clear();
  DrawTileList(l, true);
  const int top = TileRect(0).top;
  EXPECT_EQ(Count(window_, Rect{int16_t(top + 4), 19, int16_t(top + 20), 41}, kMillFamily), 0) << "no picture";
  EXPECT_EQ(Px(window_, 30, top + 12 + 8), 0xDEDEDE) << "the button face";
  EXPECT_GT(Count(window_, Rect{int16_t(top + 3), 18, int16_t(top + 13), 40}, kBlack), 4) << "the tool text";
  EXPECT_EQ(Count(window_, Rect{int16_t(top + 4), 4, int16_t(top + 7), 7}, 0x0000FF), 9) << "the flag";
  EXPECT_EQ(Px(window_, 30, TileRect(2).top + 16), 0xFF0000) << "the cross";
}

// With tool position numbers shown, a lathe utility without a tool shows its own flow at the
// tile's right: one digit 9 pixels in from the right edge, any longer number 13, so the same
// leading digit starts 4 pixels further left for 11 and at the same place for 111.
TEST_F(TileFaces, AFlowNumberOfTenOrMoreStartsFourPixelsFurtherLeft) {
  CMachDef d;
  d.set_flows(2);
  SetCurrentMachineDef(d);
  ASSERT_TRUE(NeedsToolPosIDs());
  const int32_t flows[] = {1, 11, 111};
  for (int16_t op = 1; op <= 3; ++op) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, 2);
    trOpInfo info{};
    info.setMachineType(1);
    info.setKind(4);
    info.set(OpInfoLathe::kUtilityFlow, flows[op - 1]);
    SetOpInfo(op, info);
    ASSERT_EQ(GetOpFlow(op), flows[op - 1]);
  }
  TileList& l = FiveTiles();
  l.count = 3;
  Clear();
  DrawTileList(l, false);
  auto leftmostInk = [&](int i) {
    const int top = TileRect(i).top;
    for (int h = 30; h < 60; ++h)
      for (int v = top + 2; v < top + 11; ++v)
        if (Px(window_, h, v) == kBlack) return h;
    return -1;
  };
  const int one = leftmostInk(0), two = leftmostInk(1), three = leftmostInk(2);
  ASSERT_GT(one, 0) << "the one-digit flow";
  ASSERT_GT(two, 0) << "the two-digit flow";
  EXPECT_EQ(one - two, 4);
  EXPECT_EQ(three, two) << "three digits start where two do";
  EXPECT_GE(one, 60 - 9) << "the single digit starts 9 pixels in";
  // The work piece label of the operation's system below: "S1".
  EXPECT_GT(Count(window_, Rect{int16_t(TileRect(0).top + 12), 45, int16_t(TileRect(0).top + 21), 60}, kBlack), 4);
}

int32_t gProcessBits = 0;

// A process tile: the tile inset by 2, its tool box (top + 4, left + 12)-(top + 15, left + 26)
// filled white and framed black with "T" and the tool number when the process uses a tool; the
// invalid mark for any status bit but bit 3; with tool position numbers the upper corner flag
// green for its own lathe flag, blue when a later process carries one.
TEST_F(TileFaces, AProcessTileShowsItsToolBoxItsStatusAndItsLatheFlags) {
  struct Case {
    const char* what;
    int16_t tool;
    int32_t bits;
    bool posIds, ownFlag, laterFlag;
    bool box, cross;
    uint32_t flag;  // the corner flag's colour, white for none
  } cases[] = {
      {"a process with its tool", 7, 0, false, false, false, true, false, kWhite},
      {"no tool: no box", -1, 0, false, false, false, false, false, kWhite},
      {"bit 3 alone is no fault", 7, 0x8, false, false, false, true, false, kWhite},
      {"another bit marks it invalid", 7, 0x1, false, false, false, true, true, kWhite},
      {"its own lathe flag", 7, 0, true, true, false, true, false, 0x00FF00},
      {"a later process's lathe flag", 7, 0, true, false, true, true, false, 0x0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMachDef d;
    if (c.posIds) d.set_flows(2);
    SetCurrentMachineDef(d);
    // A fresh list outside any process group (the machine change above opens one).
    SetCurrentGroupId(0);
    DisposeProcessList();
    InitProcessList();
    for (int16_t n : {int16_t(1), int16_t(2)}) {
      NewProcessSlot(n);
      SetProcessStatus(n, 2);
      SetProcessMachineType(n, 1);
      SetLProcessType(n, 1, true);
    }
    // Status 2 needs a tool of status 2 in the part's table.
    QVTools::RegisterToolKinds();
    ResetToolTable();
    QVTools::ClearPartTools();
    for (int32_t t : {7, 8}) {
      ASSERT_EQ(QVTools::CreateMarskTool(t, QVTools::ToolType(1), "", nullptr), 0);
      SetToolStatus(t, 2);
    }
    SetProcessTool(1, c.tool);
    SetProcessTool(2, 8);
    ASSERT_EQ(GetProcessStatus(2), 2);
    SetProcessLatheFlag(1, c.ownFlag);
    SetProcessLatheFlag(2, c.laterFlag);
    ASSERT_EQ(GetProcessLatheFlag(1), c.ownFlag);
    gProcessBits = c.bits;
    TileFaceHooks hooks;
    hooks.processStatusBits = [](int16_t) { return gProcessBits; };
    SetTileFaceHooks(hooks);
    window_ = Open(5, Rect{100, 100, 300, 180});
    Clear();
    const Rect tile = TileRect(0);  // (19, 0)-(51, 60); inset by 2: (21, 2)-(49, 58)
    DrawProcessTile(tile, 1);
    const int shift = c.posIds ? 5 : 0;
    const Rect box{25, int16_t(14 + shift), 36, int16_t(28 + shift)};
    EXPECT_EQ(Px(window_, box.left, box.top), c.box ? kBlack : kWhite) << "the box's corner";
    EXPECT_EQ(Px(window_, box.right - 1, box.bottom - 1), c.box ? kBlack : kWhite);
    if (c.box) {
      const Rect inside{int16_t(box.top + 1), int16_t(box.left + 1), int16_t(box.bottom - 1), int16_t(box.right - 1)};
      EXPECT_GT(Count(window_, inside, kBlack), 4) << "T and the number";
      EXPECT_GT(Count(window_, inside, kWhite), 10);
    }
    EXPECT_EQ(Px(window_, 30, 35) == 0xFF0000, c.cross) << "the cross through the centre (30, 35)";
    EXPECT_EQ(Px(window_, 7, 26), c.flag) << "the corner flag 4 to 7 in from (2, 21)";
    DisposeWindow(window_);
    gWindowTable[5].window = nullptr;
  }
  ResetToolTable();
  QVTools::ClearPartTools();
  SetCurrentGroupId(0);
}

// The label of a tool on its tile: its number when its turret group shows tool numbers ("--"
// without automatic change, "###" from 1000), else its position in the group; -1 and no text
// for a tool whose group the machine does not have.
TEST(TileToolLabels, NumberOrPositionByTheGroupsSetting) {
  constexpr int32_t kTextOnly = -2;  // the text is the label; the number is the tool's id as read
  QVTools::RegisterToolKinds();
  InstallToolInfoServices();
  struct Case {
    const char* what;
    bool showIds, atc;
    int32_t id, tg, position;
    int32_t answer;
    const char* text;
  } cases[] = {
      {"the tool number", true, true, 12, 1, 3, 12, "12"},
      {"no automatic change", true, false, 12, 1, 3, kTextOnly, "--"},
      {"a number of four digits", true, true, 1234, 1, 3, 1234, "###"},
      {"the position in the group", false, true, 12, 1, 3, 3, "3"},
      {"a group the machine lacks", true, true, 12, 7, 3, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMachDef d = mach_test::Mill3();
    static_cast<CTGDef*>(d.node(FindMachNode(d, MakeCompName(1, 1))))->set_show_tl_id(c.showIds);
    SetCurrentMachineDef(d);
    BuildTGTable();
    ResetToolTable();
    QVTools::ClearPartTools();
    ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(1), "", nullptr), 0);
    QVTools::QV_MarskTool* t = QVTools::GetTool(5);
    t->SetTG(c.tg);
    t->SetTGPos(c.position);
    t->SetUseID(c.atc);
    t->SetID(c.id);
    SetToolStatus(5, 2);
    std::string text = "stale";
    const int32_t answer = TileToolLabel(5, &text);
    if (c.answer != kTextOnly) EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(text, c.text);
  }
  ResetToolTable();
  QVTools::ClearPartTools();
  SetCurrentMachineDef(CMachDef{});
  BuildTGTable();
}

// A mill tool's tile: its kind's picture (4501 + kind) in the button, which starts 12 pixels
// below the tile's top, and its tile text centred, baseline 3 pixels above the bottom.
TEST_F(TileFaces, AToolTileShowsItsKindsPictureAndItsTextCentred) {
  OpenImages();
  QVTools::RegisterToolKinds();
  ResetToolTable();
  QVTools::ClearPartTools();
  ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(1), "", nullptr), 0);
  SetToolStatus(5, 2);
  const int32_t kind = GetMTlTypeChecked(5);
  ASSERT_GE(kind, 0);
  ASSERT_LT(kind, 26);
  char text[QVTools::kToolTextSize] = {};
  QVTools::GetTool(5)->GetTileString(text);
  ASSERT_NE(text[0], 0) << "a tool with a tile text";
  window_ = Open(4, Rect{100, 100, 300, 180});
  Clear();
  UseResFile(images_);
  const Rect tile = TileRect(0);  // (19, 0)-(51, 60); the button (31, 0)-(51, 60)
  DrawToolTile(tile, 5);
  // The 22 x 16 picture centred in the button: from (19, 31 + 2) to (41, 49).
  EXPECT_EQ(Px(window_, 19, 33), 0xC86E14) << "the tool family's frame, upper left";
  EXPECT_EQ(Px(window_, 40, 48), 0xC86E14) << "lower right";
  EXPECT_EQ(Px(window_, 19, 25), kWhite) << "nothing above the button";
  // The text's ink on rows above the baseline 48, balanced about the centre 30.
  int left = 60, right = -1;
  for (int v = 38; v < 48; ++v)
    for (int h = 0; h < 60; ++h)
      if (Px(window_, h, v) == kBlack) {
        left = std::min(left, h);
        right = std::max(right, h);
      }
  ASSERT_GE(right, left) << "the tile text";
  EXPECT_LE(std::abs((left + right) / 2 - 30), 3) << left << ".." << right;
  ResetToolTable();
  QVTools::ClearPartTools();
}

// The tool position digits: one character a row in a column at left + 3; a two-digit position
// takes two rows, one digit one row, the column centred in the rectangle less 6 pixels.
TEST_F(TileFaces, ToolPositionDigitsStandInAColumnOneARow) {
  QVTools::RegisterToolKinds();
  ResetToolTable();
  QVTools::ClearPartTools();
  ASSERT_EQ(QVTools::CreateMarskTool(5, QVTools::ToolType(1), "", nullptr), 0);
  SetToolStatus(5, 2);
  window_ = Open(4, Rect{100, 100, 300, 180});
  auto rowsWithInk = [&](int32_t position) {
    QVTools::GetTool(5)->SetTGPos(position);
    Clear();
    DrawToolPositionDigits(Rect{0, 0, 60, 20}, 5);
    std::vector<int> rows;
    int leftmost = 20;
    for (int v = 0; v < 60; ++v) {
      bool ink = false;
      for (int h = 0; h < 20; ++h)
        if (Px(window_, h, v) == kBlack) {
          ink = true;
          leftmost = std::min(leftmost, h);
        }
      if (ink) rows.push_back(v);
    }
    EXPECT_GE(leftmost, 3) << "the column starts 3 pixels in";
    return rows;
  };
  const std::vector<int> one = rowsWithInk(7), two = rowsWithInk(12);
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  // Two digits stand taller than one, and their rows are not one band: a gap between them.
  EXPECT_GT(two.back() - two.front(), one.back() - one.front());
  bool gap = false;
  for (size_t i = 1; i < two.size(); ++i) gap = gap || two[i] > two[i - 1] + 1;
  EXPECT_TRUE(gap) << "one digit a row";
  // Centred in the rectangle less 6: the middle of the ink lies near (60 - 6) / 2.
  EXPECT_NEAR((two.front() + two.back()) / 2.0, 27, 4);
  ResetToolTable();
  QVTools::ClearPartTools();
}

}  // namespace
