/*
 * Gives command tests a fixture in which operations get stored paths from short element lists and
 * chosen values in their records, commands run through the script player, and logs are read back
 * as text. SetUp builds on the creation fixture, and TearDown drops the hooks, commands, pending
 * events and drawing state before that base goes. An operation must exist before its path or
 * record is set.
 */
#pragma once
// Operations with hand-built stored paths for the test commands, over the creation tests'
// process table: the QA log in the part's folder, the messages of string list 148 as "m<item>"
// in the part file, and the commands registered.
#include "document/tests/opcreate/creation_fixture.h"
#include "geometry/plane_geom.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "plugins/script/script_commands.h"
#include "plugins/script/script_hooks.h"
#include "plugins/script/test_harness.h"
#include "services/qa_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace harnesstest {

// A file that cannot be opened reads as an empty string, so a log never written equals "".
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct El {
  int32_t type;
  TPt3d s, e;
  int32_t code = 0;  // CTOOL
};
inline El Rapid(TPt3d s, TPt3d e) { return {3, s, e}; }
inline El Feed(TPt3d s, TPt3d e) { return {1, s, e}; }
inline El Arc(TPt3d s, TPt3d e) { return {2, s, e}; }
// The points stay empty because SetPath reads only the code of a type 4 element.
inline El Marker(int32_t code) { return {4, {}, {}, code}; }

class HarnessTest : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    SetPartUnits(true);
    qv_Log_FileName("QA_Log.txt");
    qv_Log_FilePath(dir_.c_str());
    qv_Log_InitStats();
    ResetScriptCommands();
    RegisterTestHarnessCommands();
    // 'STR#' 148: "m1" to "m13".
    std::string list;
    // The count comes first as two bytes, low byte first, then each string behind its length byte:
    // "m1" is 2, 'm', '1'.
    list += char(13);
    list += char(0);
    for (int i = 1; i <= 13; ++i) {
      const std::string t = "m" + std::to_string(i);
      list += char(t.size());
      list += t;
    }
    PutPartRes("STR#", kHarnessStrings, list);
  }
  void TearDown() override {
    ResetTestHarness();
    SetScriptShellHooks(ScriptShellHooks{});
    ResetScriptCommands();
    qv_Log_FileName("QA_Log.txt");
    FlushEvents(everyEvent, 0);
    QDShutdown();
    CreationTest::TearDown();
  }

  // Operation op's stored path replaced by the elements.
  static void SetPath(int16_t op, const std::vector<El>& elements) {
    CPath path;
    // A failed ASSERT leaves this helper only; the calling test runs on.
    ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(op), false, 1, 0));
    path.clear();
    for (const El& el : elements) {
      CFeature f;
      f.set_type(el.type);
      if (el.type == 4) {
        f.u.ctool.code = el.code;
      } else {
        f.set_start(el.s);
        f.set_end(el.e);
      }
      path.append(f);
    }
    ASSERT_EQ(path.commit(), noErr);
    path.close();
  }
  static void SetInfo(int16_t op, int32_t machine, double bottom, double stock, double height) {
    trOpInfo info;
    // The record is read whole first, so fields not set below keep their values when it is written
    // back.
    GetOpInfo(&info, op);
    info.setMachineType(machine);
    info.set(OpInfoField<double>{402}, bottom);
    info.set(OpInfoField<double>{3444}, stock);
    info.set(OpInfoField<double>{3452}, 0.0);
    info.set(OpInfoField<double>{57}, height);
    SetOpInfo(op, info);
  }
  static bool Run(const std::string& text) {
    bool advance = true;
    return RunScriptCommand(text, &advance, nullptr);
  }
  std::string QaLog() const { return ReadFile(dir_ + "QA_Log.txt"); }
};

}  // namespace harnesstest
