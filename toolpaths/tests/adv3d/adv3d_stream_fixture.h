/*
 * Builds toolpath streams in memory, writes them to a temporary folder and collects what a reader
 * leaves behind. A test chains records into a byte string, saves it under a leaf name, and then
 * looks at the path stored for an operation and at the events the recorder module logged. Setup
 * loads the tables and the module before any test body runs, and teardown releases them and
 * removes the folder.
 */
#pragma once
// A part with coordinate systems and operations, stream files the test assembles byte by byte,
// and the task-manager recorder that hears what the readers report.
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/processes/task_manager.h"
#include "document/tests/ops_fixture.h"
#include "geometry/plane_geom.h"
#include "geometry/tests/cs_fixture.h"
#include "geometry/workgroups.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace adv3dtest {

// Stream bytes: a 32-bit code, then the record's bytes as they lie in memory.
struct Stream {
  std::string s;
  template <typename T>
  Stream& rec(int32_t code, const T& record) {
    // Code and record go out in the host's byte order, and sizeof(T) takes in padding, so the
    // bytes match only a reader built with the same struct layout.
    s.append(reinterpret_cast<const char*>(&code), 4);
    s.append(reinterpret_cast<const char*>(&record), sizeof(T));
    return *this;
  }
  Stream& code(int32_t c) {
    s.append(reinterpret_cast<const char*>(&c), 4);
    return *this;
  }
  Stream& header() { return rec(2, Adv3DToolpathHeader{}); }
  Stream& move(double x, double y, double z, int32_t kind) {
    return rec(3, Adv3DMove{x, y, z, kind, {}});
  }
};

// The using-declarations republish the names as public, so StreamTest can call them without
// deriving from OpsTest.
struct Ops : opstest::OpsTest {
  using OpsTest::Info;
  using OpsTest::MakeOp;
  using OpsTest::WriteOpPath;
};

class StreamTest : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    SetResLoad(true);
    SetOpServiceHooks(OpServiceHooks{});
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    ASSERT_TRUE(LoadWorkgroupTable());
    InstallOpAccessHooks();
    LoadCSList();
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-adv3d-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    LoadProcessBookFrom(KV_TASK_MODULE);
    // This opens the same module path the process book was given; dlopen hands back an already
    // loaded library, so both would share one set of recorder statics.
    recorder_ = dlopen(KV_TASK_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(recorder_, nullptr);
    clear_ = reinterpret_cast<void (*)()>(dlsym(recorder_, "Recorder_Clear"));
    count_ = reinterpret_cast<int32_t (*)()>(dlsym(recorder_, "Recorder_Count"));
    event_ = reinterpret_cast<int32_t (*)(int32_t, int16_t*, char*, int32_t*, int16_t*, int32_t*,
                                          uint8_t*, int32_t*, char*)>(
        dlsym(recorder_, "Recorder_Event"));
    clear_();
    SetPartUnits(false);
  }
  void TearDown() override {
    SetPartUnits(false);
    UnloadProcessBook();
    // A fatal assertion in SetUp still leads here, possibly before the module was opened, hence
    // the null check.
    if (recorder_) dlclose(recorder_);
    SetOpAccessHooks(OpAccessHooks{});
    DisposeOpList();
    DisposeProcessList();
    DisposeProcessGroups();
    ResetPathTables();
    SetOpServiceHooks(OpServiceHooks{});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    CSTest::TearDown();
  }

  std::string Write(const std::string& leaf, const std::string& bytes) {
    const std::string name = dir_ + leaf;
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the caller gets the name.
    std::ofstream(name, std::ios::binary) << bytes;
    return name;
  }
  // A mill operation that is still to be computed (status 1), in the given CS.
  static void PendingOp(int16_t op, int16_t cs) {
    Ops::MakeOp(op, Ops::Info(0, 0), 1, -1, 0, 1);
    SetMOpType(op, 0);
    SetOpCS(op, cs);
  }
  static std::vector<CFeature> StoredPath(int16_t op) {
    std::vector<CFeature> out;
    CPath path;
    // A path that fails to open gives an empty vector, just as one without features does.
    if (!path.open_ex(0, GetOpDataIndex(op), false, 0, 0)) return out;
    CFeature f;
    for (int32_t i = 0; i < path.count(); ++i)
      if (path.get(i, f)) out.push_back(f);
    path.close();
    return out;
  }
  struct Event {
    int32_t event;
    int32_t code;
    std::string text;
  };
  std::vector<Event> Events() {
    std::vector<Event> out;
    for (int32_t i = 0; i < count_(); ++i) {
      int16_t number = 0, firstValue = 0;
      char name[512] = {}, text[512] = {};
      int32_t firstCount = 0, secondCount = 0, code = 0;
      uint8_t flag = 0;
      // The recorder fills every out-parameter, but only the event, its code and its text are
      // kept.
      const int32_t e =
          event_(i, &number, name, &firstCount, &firstValue, &secondCount, &flag, &code, text);
      out.push_back({e, code, text});
    }
    return out;
  }

  std::string dir_;
  void* recorder_ = nullptr;
  void (*clear_)() = nullptr;
  int32_t (*count_)() = nullptr;
  int32_t (*event_)(int32_t, int16_t*, char*, int32_t*, int16_t*, int32_t*, uint8_t*, int32_t*,
                    char*) = nullptr;
};

}  // namespace adv3dtest
