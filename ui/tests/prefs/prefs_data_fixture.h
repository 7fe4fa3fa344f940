/*
 * Runs the preferences host against a real shared module, so that tests reach it by the same route
 * as the program. A test queues requests in the module and sends it the open message; the module
 * then makes those requests from inside its getinfo, and the host writes its answers into the
 * test's own records. Plug-in calls pass through a look-up that either forwards them to the module
 * or logs them. The module and the look-up are shared by all tests in the process, so the fixture
 * resets both before each test and puts the program's global state back afterwards. The byte
 * helpers at the end read and write record fields by offset, low byte first.
 */
#pragma once
// The preferences host over the preferences module of the tests: the module is loaded with
// dlopen and listed by a plug-in look-up of the test's own, beside a display-settings stand-in
// and other plug-ins, over a part with the modeller up and the two settings files open.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/opengl/opengl_render.h"
#include "document/prefs/deferred_marks.h"
#include "document/prefs/machining_prefs.h"
#include "document/part_io.h"
#include "document/undo_registry.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "post/transfer/protocol_table.h"
#include "services/folders.h"
#include "services/plugin_lookup.h"
#include "services/res_access.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/table/table_fixture.h"
#include "ui/prefs/prefs_data.h"
#include "ui/prefs/prefs_records.h"

namespace prefstest {

using ModuleGetInfo = int32_t (*)(int32_t id, int32_t code, intptr_t a, intptr_t b);

// Entry points of the loaded module, looked up by symbol name. They stay null until TheModule has
// loaded it.
struct Module {
  void* handle = nullptr;
  ModuleGetInfo getinfo = nullptr;
  const char* (*log)() = nullptr;
  void (*reset)() = nullptr;
  void (*clearLog)() = nullptr;
  void (*queue)(int32_t type, intptr_t a, void* record) = nullptr;
};

inline Module& TheModule() {
  static Module m;
  // Loaded on first use and not closed here, so the module keeps its state from one test to the
  // next; SetUp calls reset for that reason. After a failed load the handle stays null and the
  // next call tries again.
  if (!m.handle) {
    // RTLD_LOCAL keeps the module's symbols out of the program's own symbol resolution, so its
    // functions are reached through dlsym.
    m.handle = dlopen(KV_TEST_PREFS_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (m.handle) {
      m.getinfo = reinterpret_cast<ModuleGetInfo>(dlsym(m.handle, "getinfo"));
      m.log = reinterpret_cast<const char* (*)()>(dlsym(m.handle, "prefs_module_log"));
      m.reset = reinterpret_cast<void (*)()>(dlsym(m.handle, "prefs_module_reset"));
      m.clearLog = reinterpret_cast<void (*)()>(dlsym(m.handle, "prefs_module_clear_log"));
      m.queue = reinterpret_cast<void (*)(int32_t, intptr_t, void*)>(dlsym(m.handle, "prefs_module_queue"));
    }
  }
  return m;
}

// The look-up's plug-ins by path: the module answers for the paths the test marks as its own;
// "display" is the display-settings stand-in, which writes 0x55 bytes into every page record and
// records its messages; the others answer 0.
struct Lookup {
  // A plug-in's position in this vector is its index in the look-up.
  std::vector<std::string> paths;
  int32_t moduleIndex = -1;
  std::vector<std::string> displayCalls;
  std::vector<std::string> otherCalls;
};
inline Lookup& TheLookup() {
  static Lookup l;
  return l;
}

inline int64_t LookupCall(int32_t index, int32_t message, int64_t argument, void* pointer) {
  Lookup& l = TheLookup();
  // The module is chosen by index alone, not by its path; a test must pass an InstallLookup index
  // that matches the entry it expects the host to find.
  if (index == l.moduleIndex) return TheModule().getinfo(index, message, intptr_t(argument), intptr_t(pointer));
  if (index >= 0 && index < int32_t(l.paths.size()) && l.paths[size_t(index)] == "display") {
    // Logged as message:argument, so message 4099 with argument 16 becomes "4099:16". The other
    // plug-ins are logged as index:message instead.
    l.displayCalls.push_back(std::to_string(message) + ":" + std::to_string(argument));
    if (message == 4097 && pointer) std::memset(pointer, 0x55, 4);
    return 0;
  }
  l.otherCalls.push_back(std::to_string(index) + ":" + std::to_string(message));
  return 0;
}

inline void InstallLookup(const std::vector<std::string>& paths, int32_t moduleIndex) {
  Lookup& l = TheLookup();
  // Starting from a fresh Lookup also drops the call logs of an earlier installation. The lambdas
  // below capture nothing and read the paths through TheLookup, so a later change to the paths is
  // seen at once.
  l = Lookup{};
  l.paths = paths;
  l.moduleIndex = moduleIndex;
  PlugInLookup lookup;
  lookup.count = [] { return int32_t(TheLookup().paths.size()); };
  lookup.entry = [](int32_t index, PlugInEntryInfo* info) {
    const Lookup& l = TheLookup();
    if (index < 0 || index >= int32_t(l.paths.size())) return false;
    info->path = l.paths[size_t(index)];
    info->name = std::filesystem::path(info->path).filename().string();
    return true;
  };
  lookup.call = LookupCall;
  SetPlugInLookup(&lookup);
}

// Reads bytes written as hex and separated by white space, skipping empty lines and lines that
// start with '#'; "0a ff" gives 10 and 255. A file that cannot be opened gives an empty vector, so
// check the size before writing into the result.
inline std::vector<uint8_t> ReadGolden(const std::string& name) {
  std::ifstream in(std::string(KV_PREFS_TEST_DATA) + name);
  std::vector<uint8_t> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string byte;
    while (s >> byte) out.push_back(uint8_t(std::stoul(byte, nullptr, 16)));
  }
  return out;
}

class PrefsDataTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    ASSERT_NE(TheModule().getinfo, nullptr) << KV_TEST_PREFS_MODULE;
    TheModule().reset();
    SetPartUnits(true);
    InstallMachiningPrefLoaders();
    // Taken before the program and language files are put into refnums, so TearDown can bring the
    // earlier numbers back.
    savedRefs_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    ResetPrefsDataForTests();
    SetPrefsDataHooks(PrefsDataHooks{});
    InstallLookup({"/opt/kv/Plugins/other.so", "/opt/kv/Plugins/settingsui.so", "display"}, 1);
    // Registered as at start-up: the module holds the host callback.
    RegisterPrefsPlugIn(GetPrefsData());
    // The host must have found settingsui.so, entry 1 of the three paths just installed.
    ASSERT_EQ(GetPrefsData()->plugInNumber, 1);
    // Registration itself sends messages to the module. Dropping them here leaves a log that
    // starts with the test's own traffic.
    TheModule().clearLog();
    savedDisplayIndex_ = GetOpenGLRender()->PrefsData().pluginIndex;
    // No display plug-in by default; a test that wants its calls logged sets the index to 2, the
    // "display" entry.
    GetOpenGLRender()->PrefsData().pluginIndex = -1;
    savedSlots_ = GetWindowSlotAccess();
    OSKClearMessageBoxLog();
    // The protocol store of the tests: three protocols in "Protocol.txt", no working table.
    char buf[4096];
    ASSERT_EQ(qv_GetFolderPath(5, buf, sizeof buf), 0);
    systemFolder_ = buf;
    std::filesystem::create_directories(systemFolder_);
    ASSERT_EQ(qv_GetFolderPath(8, buf, sizeof buf), 0);
    std::error_code ec;
    // Removes a working table left by an earlier test. With the error code given, a file that is
    // not there does not throw.
    std::filesystem::remove(std::string(buf) + "Protocol", ec);
    WriteProtocols(
        "PROTOCOL,5,1,3,1\r\n"
        "HAAS,7,0,1,0,1,1,1,0,3,13+10,18,20,0,2\r\n"
        "FANUC,10,2,1,2,3,1,1,3,5,13,18,20,5,0\r\n"
        "MAZAK,6,1,0,0,0,1,1,2,1,10,%,%,1,1\r\n");
  }
  void TearDown() override {
    // Closed first, before the hooks and resource files it was used with are taken away.
    NCTransfer::CloseProtocolTable();
    ResetPrefsDataForTests();
    SetPrefsDataHooks(PrefsDataHooks{});
    SetPlugInLookup(nullptr);
    GetOpenGLRender()->PrefsData().pluginIndex = savedDisplayIndex_;
    SetWindowSlotAccess(savedSlots_);
    SetUndoCommandHooks(UndoCommandHooks{});
    // Deferred resources are written out while the resource files are still open.
    FlushDeferredResources();
    SetMachiningPrefLoader(nullptr);
    SetPartMachiningPrefLoader(nullptr);
    SetPartMachiningPrefStorer(nullptr);
    // These three numbers keep their present values. Restoring savedRefs_ as a whole would bring
    // back the ones from SetUp, so they are set aside here and put back after it.
    const int16_t doc = refnums.docRefNum, user = refnums.userDefaultsRefNum, defaults = refnums.defaultRefNum;
    CloseResFile(program_);
    CloseResFile(language_);
    refnums = savedRefs_;
    refnums.docRefNum = doc;
    refnums.userDefaultsRefNum = user;
    refnums.defaultRefNum = defaults;
    Units(true);
    SolidTableTest::TearDown();
  }

  // The open part's units (the part's own setting answers while it is open).
  static void Units(bool inch) {
    // Both places are set, since the part's own units answer while a part is open and the
    // program's setting otherwise.
    rPart.info.units = inch ? 1 : 0;
    SetPartUnits(inch);
  }
  void WriteProtocols(const std::string& text) {
    // Binary mode keeps the CR LF endings as given. The temporary stream closes at the end of the
    // statement, so the file is complete on return.
    std::ofstream(systemFolder_ + "Protocol.txt", std::ios::binary | std::ios::trunc) << text;
  }
  std::string ReadProtocols() {
    std::ifstream in(systemFolder_ + "Protocol.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The requests made by the module from inside its getinfo, when the preferences command
  // reaches it; the module's log of what it got and answered.
  struct Request {
    int32_t type;
    intptr_t a;
    void* record;
  };
  // The requests run in the order given, inside the open message. The host works directly on the
  // records, so they must stay alive until this returns.
  static std::string Drive(const std::vector<Request>& requests) {
    for (const Request& r : requests) TheModule().queue(r.type, r.a, r.record);
    CallPrefsPlugInGetInfo(GetPrefsData(), kPrefsMsgOpen, 0, nullptr);
    return TheModule().log();
  }
  // The fill value makes bytes that the host did not write stand out from zeros that it did.
  static std::vector<uint8_t> GetPage(int32_t page, size_t size, uint8_t fill = 0xEE) {
    std::vector<uint8_t> rec(size, fill);
    Drive({{kPrefsGetPage, page, rec.data()}});
    return rec;
  }
  static void SetPage(int32_t page, std::vector<uint8_t>& rec) { Drive({{kPrefsSetPage, page, rec.data()}}); }

  RefNums savedRefs_;
  int16_t program_ = -1, language_ = -1;
  int32_t savedDisplayIndex_ = -1;
  WindowSlotAccess savedSlots_;
  std::string systemFolder_;
};

inline std::string Hex(const std::vector<uint8_t>& b) {
  std::string out;
  char t[4];
  for (size_t i = 0; i < b.size(); ++i) {
    std::snprintf(t, sizeof t, "%02x", b[i]);
    out += t;
    // Sixteen bytes to a row, so a failed comparison shows the differing rows; row n, counted from
    // 0, starts at offset 16 * n.
    out += (i % 16 == 15) ? '\n' : ' ';
  }
  return out;
}

// The protocol name of a communication page, read no further than its field.
inline std::string NameIn(const std::vector<uint8_t>& page) {
  const char* p = reinterpret_cast<const char*>(page.data() + 4);
  // The field is 256 bytes and may lack a terminator, so strnlen stops at its end.
  return std::string(p, strnlen(p, 256));
}

inline int32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // The bytes are widened to unsigned before shifting, so a high top byte causes no signed
  // overflow: ff ff ff ff gives -1. The vector must hold at least at + 4 bytes.
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}
inline void PutLe32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
inline double LeDouble(const std::vector<uint8_t>& b, size_t at) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t(b[at + size_t(i)]) << (8 * i);
  double v;
  // Copying the bits avoids reading a double through a pointer of another type or at an unaligned
  // address.
  std::memcpy(&v, &bits, 8);
  return v;
}
inline void PutLeDouble(std::vector<uint8_t>& b, size_t at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) b[at + size_t(i)] = uint8_t(bits >> (8 * i));
}

}  // namespace prefstest
