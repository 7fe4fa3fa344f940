// The program's own utility dialog end to end on the shipped two-flow mill-turn, over the
// program's resource files and the standard utility layouts: the mill utility tile dropped on a
// process slot with the dialog-preference modifier held makes a lathe utility process there and
// opens window 208; the device, "SpindleOn", the spindle speed, the feed and the flow are edited
// through the shell's item routing. The values are read back from the process's custom data at
// the offsets its descriptor gives, and the utility operation made from the process carries them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dialog_events.h"
#include "app/tests/program_dialog_fixture.h"
#include "app/util_dlog_wiring.h"
#include "app/window_table.h"
#include "document/custom_fields.h"
#include "document/op_post_queries.h"
#include "document/opcreate/creation_state.h"
#include "document/process_groups.h"
#include "document/process_selection.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_select.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/resource_records.h"
#include "services/custom_op_registries.h"
#include "services/part_handling_names.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/dlog/cdlog.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"
#include "ui/dialogs/util_dlog_layout.h"
#include "ui/dialogs/util_dlog_window.h"
#include "ui/framework/tile_plugin_api.h"
#include "ui/framework/tooltips.h"
#include "services/res_access.h"

namespace {

constexpr int16_t W = kUtilDlogWindow;
constexpr int16_t kProcess = 4;

class UtilityDialogRun : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    if (HasFatalFailure()) return;
    UseMachine("millturn_2flow.mtk");
    ASSERT_EQ(MachDefQuery::FlowCount(), 2);
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    files_.Open();
    savedOpen_ = rPart.open;
    rPart.open = 1;
    CustomDataDescriptors::ClearAll();
    ASSERT_EQ(RegisterStdUtilOpDescriptors(), int32_t(std::size(PartHandlingNames)));
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    savedMachineHooks_ = GetMachineChangeHooks();
    WireUtilAndEngravingDialogs();
    SetKeyModifiers(0);
  }
  void TearDown() override {
    SetMachineChangeHooks(savedMachineHooks_);
    SetKeyModifiers(0);
    if (CDlog* d = DialogObjectOf(W)) delete d;
    ClearWindowTable();
    files_.Close();
    CustomDataDescriptors::ClearAll();
    rPart.open = savedOpen_;
    ReplayTest::TearDown();
  }
  static void Hit(int16_t item) {
    EventRecord e{};
    DoDialogItemHit(&e, W, item);
  }
  static void Type(int16_t item, const char* text) {
    TKSetItemText(W, item, text);
    Hit(item);
  }
  // A value straight from the block at the offset the process's descriptor gives: the dialog's
  // own reading is not the judge of what it wrote.
  template <typename T>
  static T Raw(const std::string& type, const std::vector<uint8_t>& block, const char* field) {
    int32_t kind = 0, offset = 0, length = 0;
    T v{};
    EXPECT_TRUE(CustomDataDescriptors::GetFieldInfo(type.c_str(), field, &kind, &offset, &length)) << field;
    EXPECT_EQ(size_t(length), sizeof v) << field;
    if (size_t(offset) + sizeof v <= block.size()) std::memcpy(&v, block.data() + offset, sizeof v);
    return v;
  }
  static std::vector<uint8_t> Block(int16_t process) {
    std::vector<uint8_t> block(size_t(std::max(0, GetProcessCustomDataSize(process))));
    if (!block.empty()) GetProcessCustomData(process, block.data());
    return block;
  }
  programdlgtest::ProgramResourceFiles files_;
  MachineChangeHooks savedMachineHooks_{};
  uint8_t savedOpen_ = 0;
};

TEST_F(UtilityDialogRun, TheTileOpensTheProgramsDialogAndItsEditsReachTheOperation) {
  // Without the modifier the simulation module's dialog is asked (it is not there): no window.
  MillUtilityTileCallback(kCamPalTileDrop, reinterpret_cast<void*>(intptr_t(kProcess)), nullptr);
  EXPECT_EQ(GetWindowOfNumber(W), nullptr);
  SetKeyModifiers(shiftKey);
  SetProcessListClassCache(3);  // a stale class from before the process was made
  EXPECT_EQ(MillUtilityTileCallback(kCamPalTileDrop, reinterpret_cast<void*>(intptr_t(kProcess)), nullptr), 0);
  // The list holds the lathe utility process alone now.
  EXPECT_EQ(GetProcessListClassCache(), 11);
  ASSERT_NE(GetWindowOfNumber(W), nullptr);
  ASSERT_NE(CurrentUtilDlog(), nullptr);
  EXPECT_EQ(GetCurrentProcess(), kProcess);
  EXPECT_TRUE(IsLatheUtilityProcess(kProcess));

  // Bar Feed is the third device button of Load Spindle (codes 0, 1, 2, ...).
  ASSERT_EQ(CurrentUtilDlog()->Model()->Action(), 0);
  Hit(kUtilFirstDeviceItem + 2);
  const std::string type = GetProcessCustomName(kProcess);
  EXPECT_EQ(type, UtilStdDescriptorName("LoadSpindleBarFeed"));
  // The spindle speed row is off until "SpindleOn" is.
  EXPECT_FALSE(TKIsItemEnabled(W, kUtilFirstRowItem));
  Hit(46);
  EXPECT_TRUE(TKIsItemEnabled(W, kUtilFirstRowItem));
  Type(kUtilFirstRowItem, "1200");          // SpindleSpeed
  Type(kUtilFirstRowItem + 3 * 3, "8.5");   // FeedRate, the fourth row
  // The flows of the machine; the second chosen.
  ASSERT_TRUE(TKIsItemVisible(W, kUtilFlowItem));
  MenuHandle flows = TKGetPopUpMenu(W, kUtilFlowItem);
  ASSERT_NE(flows, nullptr);
  ASSERT_EQ(CountMItems(flows), 2);
  PostMenuChoice((*flows)->menuID, 2);
  Hit(kUtilFlowItem);

  const std::vector<uint8_t> block = Block(kProcess);
  EXPECT_DOUBLE_EQ(Raw<double>(type, block, "SpindleSpeed"), 1200);
  EXPECT_DOUBLE_EQ(Raw<double>(type, block, "FeedRate"), 8.5);
  EXPECT_EQ(Raw<int32_t>(type, block, "SpindleOn"), 1);
  EXPECT_EQ(Raw<int32_t>(type, block, "UserFlow"), 2);

  // The operation made from the process carries the values.
  std::vector<int16_t> ops;
  NewUtilityOps(kProcess, ops);
  ASSERT_EQ(ops.size(), 1u);
  double speed = 0, feed = 0;
  int32_t on = 0;
  EXPECT_TRUE(GetOpCustomParam(ops[0], "SpindleSpeed", &speed));
  EXPECT_TRUE(GetOpCustomParam(ops[0], "FeedRate", &feed));
  EXPECT_TRUE(GetOpCustomParam(ops[0], "SpindleOn", &on));
  EXPECT_DOUBLE_EQ(speed, 1200);
  EXPECT_DOUBLE_EQ(feed, 8.5);
  EXPECT_EQ(on, 1);
}

int32_t OtherTile(int32_t, void*, void*) { return 0; }

// Every machine change takes the tile out and, on a machine with a lathe side and extras (here a
// simulation model), puts it back once after the tiles already in the mill row; the lathe row
// gets none. Without the extras the tile stays out.
TEST_F(UtilityDialogRun, AfterAMachineChangeTheMillRowEndsWithTheUtilityTileOnce) {
  ASSERT_FALSE(IsPlainLathe());
  const CMachDef saved = the_machine_def;
  ResetCamPalCustomTables();
  ASSERT_EQ(CamPalInsertCustomProc(kCamPalMillRow, 0, "Other.Tile", OtherTile, nullptr, 1), 0);
  const struct {
    const char* model;
    bool tile;
  } cases[] = {{"cell.qsx", true}, {"cell.qsx", true}, {"", false}, {"cell.qsx", true}};
  for (const auto& c : cases) {
    std::snprintf(the_machine_def.model_file, sizeof the_machine_def.model_file, "%s", c.model);
    ASSERT_EQ(MachDefHasExtras(), c.tile) << c.model;
    UpdateMillUtilityTile();
    const std::vector<CamPalCustomProc>& mill = CamPalTable(0);
    ASSERT_EQ(mill.size(), c.tile ? 2u : 1u) << c.model;
    EXPECT_EQ(mill[0].name, "Other.Tile");
    EXPECT_EQ(GetMillUtilityTile(), c.tile ? 1 : -1) << c.model;
    if (c.tile) {
      EXPECT_EQ(mill[1].name, kMillUtilityTileName);
      EXPECT_EQ(mill[1].callback, &MillUtilityTileCallback);
    }
    EXPECT_TRUE(CamPalTable(1).empty()) << c.model;
  }
  the_machine_def = saved;
  UpdateMillUtilityTile();
  ResetCamPalCustomTables();
}

// The tile shows bitmap 9053 of the program's file after every machine change that puts it back
// (the old picture is taken out first, so the second change is not refused). The spots checked
// are those of the drawing (make_mill_utility_tile.py): frame, ground, the two chucks, the bar
// and the arrow.
TEST_F(UtilityDialogRun, TheUtilityTileShowsTheProgramsBitmapAfterEachMachineChange) {
  const CMachDef saved = the_machine_def;
  ResetCamPalCustomTables();
  qv_ClearCustomTileBitmap(kMillUtilityTileName);
  std::snprintf(the_machine_def.model_file, sizeof the_machine_def.model_file, "%s", "cell.qsx");
  ASSERT_TRUE(MachDefHasExtras());
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    UpdateMillUtilityTile();
    ASSERT_EQ(GetMillUtilityTile(), 0);
    PicHandle pic = nullptr;
    ASSERT_EQ(qv_GetCustomTileBitmap(kMillUtilityTileName, &pic), 0);
    ASSERT_NE(pic, nullptr);
    const Rect frame = (*pic)->picFrame;
    ASSERT_EQ(frame.right - frame.left, 32);
    ASSERT_EQ(frame.bottom - frame.top, 32);
    CGrafPtr port = NewOffscreenPort(&frame, 32);
    ASSERT_NE(port, nullptr);
    GrafPtr savedPort = GetQDPort();
    SetPort(GrafPtr(port));
    DrawPicture(pic, &frame);
    auto at = [](int16_t x, int16_t y) {
      RGBColor c{};
      GetCPixel(x, y, &c);
      return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
    };
    const struct {
      int16_t x, y;
      uint32_t rgb;
    } spots[] = {{0, 0, 0x303030},  {31, 31, 0x303030}, {1, 1, 0xECECE0},  {30, 2, 0xECECE0}, {5, 10, 0x808080},
                 {27, 10, 0x808080}, {12, 15, 0x0040C8}, {20, 15, 0xD00000}, {24, 13, 0xECECE0}, {22, 14, 0xD00000}};
    for (const auto& s : spots) EXPECT_EQ(at(s.x, s.y), s.rgb) << s.x << "," << s.y;
    SetPort(savedPort);
    DisposeOffscreenPort(port);
  }
  the_machine_def = saved;
  UpdateMillUtilityTile();
  qv_ClearCustomTileBitmap(kMillUtilityTileName);
  ResetCamPalCustomTables();
}

TEST_F(UtilityDialogRun, AProcessWithoutUtilityDataIsAlertedAndNothingOpens) {
  SetKeyModifiers(shiftKey);
  OSKClearMessageBoxLog();
  EXPECT_FALSE(OpenUtilityProcessDialog(9));  // no process 9
  EXPECT_EQ(GetWindowOfNumber(W), nullptr);
  ASSERT_FALSE(OSKMessageBoxLog().empty());
}

// The tile's tip and balloon texts come from the program's tooltip and prompt files; a prompt
// file without the tile's own balloon gives its string 0; with neither file open the palette's
// cleared buffer stays empty. The buffer is filled with junk first so that the zero is checked.
TEST(MillUtilityTile, ItsTipAndBalloonComeFromTheProgramsFiles) {
  const RefNums saved = refnums;
  const TooltipHooks savedHooks = GetTooltipHooks();
  static int16_t tips = -1;
  tips = openresfile((programdlgtest::ProgramFolder() + "/../Res/tooltip.rsc").c_str(), fsRdPerm);
  const int16_t prompts = openresfile((programdlgtest::ProgramFolder() + "/../Res/prompt.rsc").c_str(), fsRdPerm);
  ASSERT_GT(tips, 0);
  ASSERT_GT(prompts, 0);
  TooltipHooks hooks;
  hooks.tooltipFile = [] { return tips; };
  SetTooltipHooks(hooks);
  refnums.promptRefNum = prompts;
  auto ask = [](int32_t request) {
    std::vector<char> buffer(1024, 'x');
    EXPECT_EQ(MillUtilityTileCallback(request, buffer.data(), nullptr), 0);
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
  };
  const struct {
    int32_t request;
    const char* text;
  } cases[] = {
      {kCamPalTileToolTip, "Lathe utility process"},
      {kCamPalTileBalloon, "Drag this tile onto a process slot to add a lathe utility process there for the "
                           "slot's tool; its dialog opens for the action and its values."},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(c.request), c.text) << c.request;
  EXPECT_EQ(MillUtilityTileCallback(kCamPalTileToolTip, nullptr, nullptr), 0);

  // A prompt file holding only its string 0.
  const std::string other = (std::filesystem::temp_directory_path() / ("kv-tileprompt-" + std::to_string(getpid()))).string();
  std::filesystem::remove(other);
  createresfile(other.c_str());
  const int16_t bare = openresfile(other.c_str());
  ASSERT_GT(bare, 0);
  const char fallback[] = "Choose a command.";
  Handle h = NewHandle(Size(sizeof fallback));
  (*h)[0] = char(sizeof fallback - 1);
  std::memcpy(*h + 1, fallback, sizeof fallback - 1);
  UseResFile(bare);
  AddResource(h, FourCC("STR "), 0, reinterpret_cast<ConstStr255Param>("\0"));
  refnums.promptRefNum = bare;
  EXPECT_EQ(ask(kCamPalTileBalloon), fallback);

  // Neither file open: the buffer as the palette hands it, cleared.
  SetTooltipHooks(TooltipHooks{});
  refnums.promptRefNum = -1;
  for (int32_t request : {kCamPalTileToolTip, kCamPalTileBalloon}) {
    std::vector<char> buffer(1024, 0);
    EXPECT_EQ(MillUtilityTileCallback(request, buffer.data(), nullptr), 0);
    EXPECT_EQ(buffer[0], 0) << request;
  }
  CloseResFile(bare);
  CloseResFile(prompts);
  CloseResFile(tips);
  std::filesystem::remove(other);
  refnums = saved;
  SetTooltipHooks(savedHooks);
}

}  // namespace
