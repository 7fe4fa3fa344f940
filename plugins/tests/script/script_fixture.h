#pragma once
// A program folder of its own for the script player, its QA log in that folder, the shell hooks
// recording what they are asked, and the tick clock stepped by the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/toolbox_util.h"
#include "plugins/script/script_commands.h"
#include "plugins/script/script_hooks.h"
#include "plugins/script/script_player.h"
#include "services/folders.h"
#include "services/qa_log.h"
#include "services/run_mode.h"
#include "services/ticks.h"

namespace scripttest {

namespace fs = std::filesystem;

inline uint32_t gNow = 0;
inline uint32_t Now() { return gNow; }

// What the fake shell was asked, one text per call.
inline std::vector<std::string> gCalls;
inline bool gAutoTrace = true;
inline std::vector<int16_t> gOpenWindows;
inline bool gItemOn[17] = {};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-script-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    fs::create_directories(dir_ + "Scripts");
    SetProgramFolder(dir_.c_str());
    gNow = 1000;
    SetTickSource(Now);
    qv_Log_FileName("QA_Log.txt");
    qv_Log_FilePath(dir_.c_str());
    qv_Log_InitStats();
    ResetScriptPlayer();
    ResetScriptCommands();
    gCalls.clear();
    gAutoTrace = true;
    gOpenWindows = {9};
    for (bool& on : gItemOn) on = false;
    ScriptShellHooks h;
    h.doMenuCommand = [](int32_t choice, bool option) {
      gCalls.push_back("menu " + std::to_string(choice >> 16) + "," + std::to_string(choice & 0xFFFF) +
                       (option ? " option" : ""));
      return (choice >> 16) == 2 && (choice & 0xFFFF) == 15;  // File > Quit
    };
    h.windowOrigin = [](int16_t window, Point* origin) {
      for (int16_t w : gOpenWindows)
        if (w == window) {
          *origin = Point{int16_t(100 + window), int16_t(200 + window)};
          return true;
        }
      return false;
    };
    h.moveWindow = [](int16_t w, int16_t hh, int16_t v) {
      gCalls.push_back("move " + std::to_string(w) + " " + std::to_string(hh) + " " + std::to_string(v));
    };
    h.scrollTileList = [](int16_t w, int32_t value) {
      gCalls.push_back("scroll " + std::to_string(w) + " " + std::to_string(value));
    };
    h.actionsItemOn = [](int16_t item) { return gItemOn[item]; };
    h.toggleActionsItem = [](int16_t item) {
      gItemOn[item] = !gItemOn[item];
      gCalls.push_back("toggle " + std::to_string(item));
    };
    h.isAutoTraceMode = [] { return gAutoTrace; };
    h.forceAutoTraceMode = [] { gAutoTrace = true; };
    h.setTraceMode = [](int32_t mode) { gCalls.push_back("trace " + std::to_string(mode)); };
    h.updateScriptMenu = [] { gCalls.push_back("menu update"); };
    SetScriptShellHooks(h);
  }
  void TearDown() override {
    StopScript();
    ResetScriptPlayer();
    ResetScriptCommands();
    SetScriptShellHooks(ScriptShellHooks{});
    SetTickSource(nullptr);
    // The log stays pointed into the removed folder (its writes then go nowhere): pointing it
    // back at the current folder would make a log file there.
    qv_Log_FileName("QA_Log.txt");
    SetProgramFolder(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Writes the script under the program folder and starts it.
  void Start(const std::string& text, const std::string& name = "Scripts/test.txt") {
    std::ofstream(dir_ + name, std::ios::binary) << text;
    SetScriptFilePath(name.c_str());
    StartScript();
    ASSERT_TRUE(IsScriptRunning());
  }

  // Plays lines until the script stops or `max` events came; the events, the exit flag last seen.
  std::vector<EventRecord> PlayAll(int max = 100, bool* exitSeen = nullptr) {
    std::vector<EventRecord> events;
    for (int i = 0; i < max && IsScriptRunning(); ++i) {
      EventRecord e{};
      bool exitFlag = false;
      if (ReadScriptEvent(&e, &exitFlag)) events.push_back(e);
      if (exitFlag) {
        if (exitSeen) *exitSeen = true;
        break;
      }
    }
    return events;
  }

  std::string QaLog() const { return ReadText(dir_ + "QA_Log.txt"); }

  std::string dir_;
};

}  // namespace scripttest
