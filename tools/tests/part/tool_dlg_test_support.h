#pragma once
// A tool dialog of the tests' own behind the plug-in look-up: it records what the program sends,
// answers whether it is open and shows the field values it was given. The fixture installs the
// bridge as the tool-dialog host over an inch part with the built-in tool kinds.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/in_win_dialog.h"
#include "services/plugin_lookup.h"
#include "tools/part/tool_dlg_bridge.h"
#include "tools/tests/tool_test_support.h"

namespace tooldlgtest {

struct FakeDialog {
  std::vector<std::string> paths{"/opt/kv/PlugIns/cutterui.so"};
  std::vector<std::pair<int32_t, int64_t>> messages;
  std::vector<intptr_t> data;      // each message's data pointer, as a number
  std::vector<bool> inDialogFlag;  // bInWinDialog as each message saw it
  std::map<int32_t, double> shown;
  ToolDlgRequestProc callback = nullptr;
  bool open = false;
  // Called for every message before it is answered (a test's look at the program's state).
  void (*onMessage)(int32_t message, int64_t wparam) = nullptr;

  // The messages the program sent, without the open questions (4102) it asks in between and
  // the tool events (4106) that every change of a tool sends.
  std::vector<std::pair<int32_t, int64_t>> Sent() const {
    std::vector<std::pair<int32_t, int64_t>> out;
    for (const auto& m : messages)
      if (m.first != 4102 && m.first != 4106) out.push_back(m);
    return out;
  }
  void Clear() {
    messages.clear();
    data.clear();
    inDialogFlag.clear();
  }
  int32_t Count(int32_t message) const {
    int32_t n = 0;
    for (const auto& m : messages) n += m.first == message ? 1 : 0;
    return n;
  }
};

inline FakeDialog& Dlg() {
  static FakeDialog d;
  return d;
}

inline int64_t FakeCall(int32_t, int32_t message, int64_t wparam, void* pointer) {
  FakeDialog& d = Dlg();
  d.messages.push_back({message, wparam});
  d.data.push_back(reinterpret_cast<intptr_t>(pointer));
  d.inDialogFlag.push_back(bInWinDialog);
  if (d.onMessage) d.onMessage(message, wparam);
  switch (message) {
    case 4096: d.callback = reinterpret_cast<ToolDlgRequestProc>(wparam); return 1;
    case 4099:
      if (pointer && d.shown.count(int32_t(wparam))) *static_cast<double*>(pointer) = d.shown[int32_t(wparam)];
      return 0;
    case 4100:
      if (pointer) d.shown[int32_t(wparam)] = *static_cast<double*>(pointer);
      return 0;
    case 4101:
      if (wparam == 1) d.open = true;
      if (wparam == 0) d.open = false;
      return 0;
    case 4102: return d.open ? 1 : 0;
    case 4107: return 7;
    default: return 0;
  }
}

inline const PlugInLookup& FakeLookup() {
  static const PlugInLookup lookup{
      [] { return int32_t(Dlg().paths.size()); },
      [](int32_t i, PlugInEntryInfo* info) {
        info->path = Dlg().paths[size_t(i)];
        info->name = info->path.substr(info->path.find_last_of("/\\") + 1);
        return true;
      },
      FakeCall};
  return lookup;
}

class ToolDlgTest : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    QVTools::RegisterToolKinds();
    Dlg() = FakeDialog{};
    GetToolDlgBridge().Reset();
    SetToolDlgBridgeHooks(ToolDlgBridgeHooks{});
    SetPlugInLookup(&FakeLookup());
    InstallToolDlgBridge();
  }
  void TearDown() override {
    GetToolDlgBridge().Reset();
    SetToolDlgBridgeHooks(ToolDlgBridgeHooks{});
    SetPlugInLookup(nullptr);
    ToolPartTest::TearDown();
  }

  // A tool of the type at n (status 2), made current.
  static QVTools::QV_MarskTool* Current(int32_t n, int32_t type) {
    EXPECT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(type), "", nullptr), 0);
    SetToolStatus(n, 2);
    SetDialogToolNumber(n);
    return QVTools::GetTool(n);
  }
  // The dialog found and open on the current tool.
  static void OpenDialog() {
    GetToolDlgBridge().Connect();
    Dlg().open = true;
  }
  static int64_t Ask(int32_t request, int32_t a, void* data) { return ToolDlgRequest(request, a, data); }
};

}  // namespace tooldlgtest
