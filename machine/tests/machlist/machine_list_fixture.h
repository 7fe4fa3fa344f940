/*
 * Gives each test its own directory tree and helpers that build small machine definitions in
 * memory and write them into it. SetUp redirects both folder lookups, empties the process-wide
 * list and callback table, and then registers one recorder per event kind, so a test starts with
 * no entries and no recorded events. A test writes definitions, calls the list functions and
 * compares the entries, the disk and gHeard. TearDown resets the global state before it deletes
 * the tree.
 */
#pragma once
// Temporary built-in and machine folders for the machine-list and selection tests: the program
// folder is a temporary one whose "mtk" subfolder is the built-in folder, and XDG_CONFIG_HOME
// points at a temporary folder holding the machine folder. Events are recorded per kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_list.h"
#include "services/folders.h"
#include "services/log.h"

namespace mltest {

namespace fs = std::filesystem;


inline std::vector<std::pair<std::string, std::string>> gHeard[4];
// The callback receives two strings and no kind, so the template parameter supplies the index into
// gHeard. A null is stored as an empty string because std::string can't be built from one.
template <int Kind>
void Heard(const char* a, const char* b) {
  gHeard[Kind].emplace_back(a ? a : "", b ? b : "");
}

inline CMachDef Mill(const char* name, const char* key, int32_t revision = 1) {
  CMachDef d;
  SetMachText(d.machine_name, name);
  SetMachText(d.machine_key, key);
  d.revision = revision;
  CAxisDef x("X", CAxisDef::kLinear, 0, TPt3d{1, 0, 0});
  d.add_axis(x);
  d.add_component(CWPDef(1));
  d.add_component(CTGDef(1));
  return d;
}

// Differs from Mill only in the spins-part flag. The cast relies on Mill having added CWPDef(1),
// which is found as "WorkPiece 1".
inline CMachDef Lathe(const char* name, const char* key) {
  CMachDef d = Mill(name, key);
  static_cast<CWPDef*>(d.node(FindMachNode(d, "WorkPiece 1")))->set_spins_part(true);
  return d;
}

class MachineListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs this writable string, which
    // afterwards holds the real path.
    std::string tmpl = (fs::path(::testing::TempDir()) / "kvmlXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
    fs::create_directories(root_ + "prog/mtk");
    fs::create_directories(root_ + "config");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    oldConfig_ = old ? old : "";
    // Kept apart from the value so that TearDown can tell an unset variable from one set to empty.
    hadConfig_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", (root_ + "config").c_str(), 1);
    SetProgramFolder((root_ + "prog/").c_str());
    builtIn_ = root_ + "prog/mtk/";
    // Asked for only after XDG_CONFIG_HOME is redirected, so that it resolves under root_.
    machines_ = GetMachineFolder();
    ASSERT_FALSE(machines_.empty());
    ClearMachineList();
    ClearMTKEventCallbacks();
    for (auto& h : gHeard) h.clear();
    AddMTKEventCallback(0, Heard<0>);
    AddMTKEventCallback(1, Heard<1>);
    AddMTKEventCallback(2, Heard<2>);
    AddMTKEventCallback(3, Heard<3>);
  }
  void TearDown() override {
    ClearMachineList();
    ClearMTKEventCallbacks();
    SetBatchUniqueMode(false);
    SetCurrentMachineDef(CMachDef{});
    SetProgramFolder(nullptr);
    if (hadConfig_) {
      setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // The folder must end in a slash, as the two parts are simply joined. A failed assertion returns
  // from this helper only; the calling test runs on.
  static void Write(const std::string& folder, const char* file, const CMachDef& d) {
    ASSERT_TRUE(d.write_to_file((folder + file).c_str())) << d.last_error();
  }
  static std::vector<std::string> DisplayNames() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < GetMachineListCount(); ++i) out.push_back(GetMachineListEntry(i)->display_name);
    return out;
  }
  std::string root_, builtIn_, machines_, oldConfig_;
  bool hadConfig_ = false;
};


}  // namespace mltest
