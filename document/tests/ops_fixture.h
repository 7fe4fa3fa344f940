#pragma once
// A part file in a private folder for the operation and process tests: the part is
// refnums.docRefNum, the operation table and the process list start empty, and the neighbour
// hooks can be set per test.
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_mode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace opstest {

class OpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-ops-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    qvi_SetSilent(0);
    SetScriptRunning(false);
    OSKClearMessageBoxLog();
    SetResLoad(true);
    SetOpServiceHooks(OpServiceHooks{});
    SetMachineDefHooks(MachineDefHooks{});
    partPath_ = dir_ + "part.kvx";
    createresfile(partPath_.c_str());
    OpenPart();
  }

  void TearDown() override {
    ForgetTables();
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    SetOpServiceHooks(OpServiceHooks{});
    SetMachineDefHooks(MachineDefHooks{});
    ClearAllDirtyOperationCallBacks();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static void ForgetTables() {
    DisposeOpList();
    DisposeProcessList();
    DisposeProcessGroups();
    ResetPathTables();
  }

  // Opens the part and loads an empty (or stored) operation table.
  void OpenPart() {
    partRef_ = openresfile(partPath_.c_str(), fsRdWrPerm);
    ASSERT_GT(partRef_, 0);
    refnums.docRefNum = partRef_;
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
  }

  // Saves the table, writes the part to disk, closes it and opens it again.
  void SaveAndReopen() {
    ASSERT_TRUE(SaveOpList());
    UpdateResFile(partRef_);
    ASSERT_EQ(ResError(), noErr);
    ForgetTables();
    CloseResFile(partRef_);
    refnums.docRefNum = -1;
    OpenPart();
  }

  static Handle Bytes(const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
  }

  void PutPartRes(const char (&type)[5], int16_t id, const std::string& bytes,
                  const char* name = "") {
    UseResFile(partRef_);
    if (Handle old = Get1Resource(FourCC(type), id)) {
      RemoveResource(old);
      DisposeHandle(old);
    }
    addresource(Bytes(bytes), FourCC(type), id, name);
    ASSERT_EQ(ResError(), noErr);
  }

  std::string PartResBytes(const char (&type)[5], int16_t id) {
    UseResFile(partRef_);
    Handle h = Get1Resource(FourCC(type), id);
    if (!h) return "<missing>";
    LoadResource(h);
    return std::string(*h, size_t(GetHandleSize(h)));
  }

  bool PartHas(const char (&type)[5], int16_t id) {
    return PartResBytes(type, id) != "<missing>";
  }

  std::string PartResName(const char (&type)[5], int16_t id) {
    UseResFile(partRef_);
    Handle h = Get1Resource(FourCC(type), id);
    if (!h) return "<missing>";
    int16_t rid = 0;
    ResType rt = 0;
    char name[256] = {};
    getresinfo(h, &rid, &rt, name);
    return name;
  }

  static std::vector<std::string> Alerts() {
    std::vector<std::string> texts;
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) texts.push_back(r.text);
    return texts;
  }

  static bool Alerted(const std::string& text) {
    for (const std::string& a : Alerts())
      if (a.find(text) != std::string::npos) return true;
    return false;
  }

  // An information record of a machine type and kind, with a recognisable pattern in the bytes
  // no field of the common block uses.
  static trOpInfo Info(int32_t machine, int32_t kind, uint8_t seed = 1) {
    trOpInfo info;
    for (int i = 0; i < kOpInfoSize; ++i) info.bytes[i] = uint8_t(seed + i * 7);
    info.setMachineType(machine);
    info.setKind(kind);
    info.setCustomName("");
    info.setRegisteredFlag(0);
    if (machine == 1) info.set(OpInfoLathe::kChained, uint8_t(0));  // not a chained process
    return info;
  }

  // An information record of a machine type and kind whose other bytes are all zero.
  static trOpInfo BlankInfo(int32_t machine, int32_t kind) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(machine);
    info.setKind(kind);
    return info;
  }

  // A complete operation made the way operation creation makes one.
  static void MakeOp(int16_t op, const trOpInfo& info, int16_t tool, int16_t group = -1,
                     int16_t item = 0, int32_t status = 2) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, status);
    SetOpInfo(op, info);
    SetOpTool(op, tool);
    SetOpProcessID(op, group);
    SetOpProcessItem(op, item);
  }

  // Writes op's stored toolpath (kind 0 of its slot) as the given elements.
  static void WriteOpPath(int16_t op, const std::vector<CFeature>& elements) {
    CPath path;
    ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(op), false, 1, 0));
    path.clear();
    for (const CFeature& f : elements) path.append(f);
    ASSERT_TRUE(path.close());
  }

  std::string dir_;
  std::string partPath_;
  int16_t partRef_ = -1;
};

}  // namespace opstest
