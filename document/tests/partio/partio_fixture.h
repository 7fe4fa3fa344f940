#pragma once
// The part-file world of part_io_fixture.h plus the two settings files open as the defaults
// and user defaults files, a private user folder, and the document flows' state reset.
#include "document/op_info.h"
#include "document/part_upgrade.h"
#include "document/partio/autosave_state.h"
#include "document/partio/defaults_store.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "document/partio/part_document.h"
#include "document/tests/part_io_fixture.h"
#include "platform/toolbox_util.h"
#include "services/callback_lists.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <string>
#include <vector>

namespace parttest {

// A four-character code from a run-time text.
inline ResType Type4(const char* s) {
  char code[5] = {s[0], s[1], s[2], s[3], 0};
  return FourCC(code);
}

inline std::string CountedText(const uint8_t* s) {
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Every file-I/O event raised, in order, as "event" or "event:path".
inline std::vector<std::string>& EventLog() {
  static std::vector<std::string> log;
  return log;
}

template <int N>
void LogEvent(const char* path) {
  std::string entry = std::to_string(N);
  if (path && N != 6 && N != 7) entry += std::string(":") + path;
  EventLog().push_back(entry);
}

inline void ListenToFileEvents() {
  qv_SetFileIOCallBack(0, LogEvent<0>);
  qv_SetFileIOCallBack(1, LogEvent<1>);
  qv_SetFileIOCallBack(2, LogEvent<2>);
  qv_SetFileIOCallBack(3, LogEvent<3>);
  qv_SetFileIOCallBack(4, LogEvent<4>);
  qv_SetFileIOCallBack(6, LogEvent<6>);
  qv_SetFileIOCallBack(7, LogEvent<7>);
  qv_SetFileIOCallBack(8, LogEvent<8>);
  qv_SetFileIOCallBack(9, LogEvent<9>);
}

class PartFlowTest : public PartIoTest {
 protected:
  // A new part, or an existing one opened, by name in the parts folder.
  bool NewPart(const std::string& name) {
    Str255 n;
    Counted(n, name);
    return CreateNewPart(n, PartsFolder(), false);
  }
  bool Open(const std::string& name) {
    Str255 n;
    Counted(n, name);
    return OpenPartFile(n, PartsFolder(), false);
  }
  // A mill record of the kind whose other bytes follow from seed, so that two records made with
  // different seeds differ in every byte a store could lose.
  static trOpInfo MillInfo(int32_t kind, uint8_t seed) {
    trOpInfo info;
    for (int i = 0; i < kOpInfoSize; ++i) info.bytes[i] = uint8_t(seed + i * 3);
    info.setMachineType(0);
    info.setKind(kind);
    info.setCustomName("");
    info.setRegisteredFlag(0);
    return info;
  }

  void SetUp() override {
    PartIoTest::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = old != nullptr;
    if (old) savedConfig_ = old;
    setenv("XDG_CONFIG_HOME", (dir_ + "config").c_str(), 1);
    fs::create_directories(dir_ + "config/korvanex");
    defaults_ = OpenSettings(dir_ + "sysdef.rsc");
    user_ = OpenSettings(dir_ + "user_prefs.rsc");
    refnums.defaultRefNum = defaults_;
    refnums.userDefaultsRefNum = user_;
    ResetFlows();
    EventLog().clear();
  }

  void TearDown() override {
    if (rPart.open) ClosePart(true, false);
    ResetFlows();
    refnums.defaultRefNum = refnums.userDefaultsRefNum = -1;
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    PartIoTest::TearDown();
  }

  static void ResetFlows() {
    ClearCallbackLists();
    ClearPartFlowSteps();
    SetPartFlowObserver(nullptr);
    SetPartDocHooks(PartDocHooks{});
    SetDefaultsStoreHooks(DefaultsStoreHooks{});
    ClearCustomSettings();
    FlushDefaults();
    ClearCustomSettings();
    ResetPartDocumentState();
    ForgetLastFolder();
    SetHiddenSave(false);
    ClearFileFilters();
    SetTargetPartVersion(kPartVersion);
  }

  static int16_t OpenSettings(const std::string& path) {
    fs::remove(path);
    createresfile(path.c_str());
    const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GT(ref, 0);
    return ref;
  }

  // Adds a resource of these bytes to an open file.
  static Handle AddRes(int16_t file, ResType type, int16_t id, const std::vector<uint8_t>& bytes,
                       const char* name = "") {
    Handle h = nullptr;
    EXPECT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    EXPECT_EQ(AddResToFile(h, file, type, id, name), noErr);
    return h;
  }

  static std::vector<uint8_t> ResBytes(int16_t file, ResType type, int16_t id) {
    Handle h = nullptr;
    if (GetResFromFile(file, type, id, true, &h) != noErr || !h || !*h) return {};
    return std::vector<uint8_t>(*h, *h + GetHandleSize(h));
  }

  static bool HasRes(int16_t file, ResType type, int16_t id) {
    return Get1ResInFile(file, type, id, false) != nullptr;
  }

  int16_t PartsFolder() const { return zmk_storeWD((dir_ + "parts/").c_str()); }

  static void Counted(Str255 out, const std::string& s) {
    out[0] = uint8_t(s.size());
    std::memcpy(out + 1, s.data(), s.size());
  }

  int16_t defaults_ = -1;
  int16_t user_ = -1;
  bool hadConfig_ = false;
  std::string savedConfig_;
};

}  // namespace parttest
