// The program's list definitions are what the start-up step registers for their ids, so a list
// made with one of them draws through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/event_pending.h"
#include "app/startup_hooks.h"
#include "app/toolbox_setup.h"
#include "app/toolkit_wiring.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "platform/lists.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/draw/control_def_proc.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/framework/list_defs.h"

namespace {

// Covers the list definitions from two sides: the procedures that the start-up step registers, and
// the row texts kept in the language file. The first test wires the toolkit, runs the step by name
// and reads back ids 2 to 6. Wiring changes state shared by the whole process, so four sets of
// hooks are saved first and put back last. The second test needs only the resource file.
TEST(ListDefsWiring, TheListDefinitionsAreRegisteredAtTheirStartUpStep) {
  const ToolkitHooks saved = GetToolkitHooks();
  const auto savedTable = GetWindowTableHooks();
  const auto savedEvents = GetEventPendingHooks();
  const auto savedHelpers = GetWindowHelperHooks();
  // Emptied first, so that a definition found later can only have come from the step.
  for (int16_t id = 2; id <= 6; ++id) SetLdefProc(id, nullptr);
  WireToolkit();
  ASSERT_TRUE(IsAppStepRegistered("TKDefinitionProcs"));
  EXPECT_TRUE(RunAppStep("TKDefinitionProcs"));
  // Indexed by id minus 2: id 2 is compared with ListDefProc2, id 6 with ListDefProc6.
  const ListDefProcPtr expected[] = {ListDefProc2, ListDefProc3, ListDefProc4, ListDefProc5, ListDefProc6};
  for (int16_t id = 2; id <= 6; ++id) EXPECT_EQ(GetLdefProc(id), expected[id - 2]) << id;
  EXPECT_EQ(GetLdefProc(7), nullptr);
  for (int16_t id = 2; id <= 6; ++id) SetLdefProc(id, nullptr);
  // These are not in the four saved sets, so they are cleared one by one.
  SetCdefProc(0, nullptr);
  TKSetGlobalsBlock(nullptr);
  ClearWindowItemHandlers();
  SetToolkitHooks(saved);
  SetWindowTableHooks(savedTable);
  SetEventPendingHooks(savedEvents);
  SetWindowHelperHooks(savedHelpers);
}

// The texts the workgroup and coordinate-system lists show are in the language file.
TEST(ListDefsWiring, TheLanguageFileHoldsTheTextsOfTheListsExtraRows) {
  namespace fs = std::filesystem;
  // Two steps up, from the program file to its folder and then to the folder that holds Res.
  const fs::path share = fs::path(KV_PROGRAM_BINARY).parent_path().parent_path();
  const int16_t ref = openresfile((share / "Res/english.LOC").c_str(), fsRdPerm);
  ASSERT_GT(ref, 0);
  UseResFile(ref);
  struct Text {
    int16_t list, index;
    const char* text;
  };
  // The comparison is exact, so the spaces around the work piece text count.
  const Text texts[] = {{kWorkgroupStrings, kWorkgroupExtraRowString, "New WG"},
                        {kCSStrings, kCSExtraRowString, "New CS"},
                        {kCSStrings, kCSWorkpieceString, " - Work piece "}};
  for (const Text& t : texts) {
    char text[256];
    ASSERT_EQ(get1indstring(text, t.list, t.index), noErr) << t.list << "/" << t.index;
    EXPECT_EQ(std::string(text), t.text);
  }
  CloseResFile(ref);
}

}  // namespace
