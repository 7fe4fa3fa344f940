// Items 10 to 14 of the Diagnostics menu are taken by the toolpath diagnostics; the rest go on. Without the file-dialog module the two file commands say so
// and write nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/event_pending.h"
#include "app/toolpath_diagnostics_wiring.h"
#include "document/partio/file_dialogs.h"
#include "platform/os.h"

namespace {

std::vector<int32_t> gForwarded;

TEST(ToolpathDiagnosticsMenu, ItemsTenToFourteenAreTakenAndTheRestGoOn) {
  const EventPendingHooks saved = GetEventPendingHooks();
  EventPendingHooks hooks = saved;
  hooks.menuCommand = [](const char*, int32_t command) { gForwarded.push_back(command); };
  ClearNamedHandlers();
  SetEventPendingHooks(hooks);
  WireToolpathDiagnostics();
  gForwarded.clear();
  const bool noModule = GetFileDialogEntries().doSaveAs == nullptr;
  OSKClearMessageBoxLog();
  for (const int16_t item : {10, 12, 13, 14}) RunPendingMenuCommand("MenuItem", (138 << 16) | item);
  EXPECT_TRUE(gForwarded.empty());
  if (noModule) {
    size_t reinstall = 0;
    for (const auto& box : OSKMessageBoxLog()) reinstall += box.text.find(kReinstallMessage) != std::string::npos;
    EXPECT_EQ(reinstall, 2u);
  }
  const std::vector<int32_t> others{(138 << 16) | 16, (138 << 16) | 1, (139 << 16) | 13};
  for (const int32_t c : others) RunPendingMenuCommand("MenuItem", c);
  RunPendingMenuCommand("MenuCommand", (138 << 16) | 13);
  std::vector<int32_t> expected = others;
  expected.push_back((138 << 16) | 13);
  EXPECT_EQ(gForwarded, expected);
  SetEventPendingHooks(saved);
}

}  // namespace
