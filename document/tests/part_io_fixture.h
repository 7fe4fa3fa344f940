#pragma once
// A private folder for part files and a private working folder for each test; the open part,
// its hooks and the version globals reset before and after.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/part_blocks.h"
#include "document/part_io.h"
#include "document/part_preview.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/folders.h"
#include "services/res_access.h"

namespace parttest {

namespace fs = std::filesystem;

struct Res {
  ResType type;
  int16_t id;
  std::vector<uint8_t> bytes;
  std::string name;
  int16_t attrs = 0;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every resource of an open file, in the file's own order.
inline std::vector<Res> AllResources(int16_t file) {
  std::vector<Res> out;
  const int16_t saved = CurResFile();
  UseResFile(file);
  SetResLoad(true);
  for (int16_t t = 1, types = Count1Types(); t <= types; ++t) {
    ResType type = 0;
    Get1IndType(&type, t);
    for (int16_t i = 1, n = Count1Resources(type); i <= n; ++i) {
      Handle h = Get1IndResource(type, i);
      Res r{type, 0, {}, {}, 0};
      char name[256];
      getresinfo(h, &r.id, &type, name);
      r.name = name;
      r.attrs = int16_t(GetResAttrs(h) & ~resChanged);
      if (h && *h) r.bytes.assign(*h, *h + GetHandleSize(h));
      out.push_back(r);
    }
  }
  if (saved > 0) UseResFile(saved);
  return out;
}

inline bool SameResources(const std::vector<Res>& a, const std::vector<Res>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].type != b[i].type || a[i].id != b[i].id || a[i].name != b[i].name ||
        a[i].attrs != b[i].attrs || a[i].bytes != b[i].bytes)
      return false;
  }
  return true;
}

class PartIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flows may make a folder of the test's own the current one; it goes at the end, so
    // the next test in this process must find the current folder where it was.
    char cwd[4096];
    savedCwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    char tmpl[] = "/tmp/kv_partio_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    fs::create_directories(dir_ + "run");
    fs::create_directories(dir_ + "parts");
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadRuntime_ = old != nullptr;
    if (old) savedRuntime_ = old;
    setenv("XDG_RUNTIME_DIR", (dir_ + "run").c_str(), 1);
    SetProgramFolder(nullptr);  // forget the working folder of an earlier test
    ResetState();
  }
  void TearDown() override {
    ClosePartFile(rPart);
    zmk_close_all_resfiles();
    ResetState();
    if (hadRuntime_)
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    SetProgramFolder(nullptr);
    if (chdir(savedCwd_.c_str()) != 0) {
      EXPECT_EQ(chdir("/tmp"), 0);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static void ResetState() {
    refnums.docRefNum = -1;
    rPart = trPart{};
    gPartComment.clear();
    gPartNotes.clear();
    SetPartIoHooks(PartIoHooks{});
    SetPartBlockSources(PartBlockSources{});
    DisposePartPreview();
    InvalidatePartPreview();
    SetPartFormatVersion(kPartFileFormatVersion);
    SetCurrentPartVersion(kPartVersion);
    SetOpenedPartVersion(0);
    OSKClearMessageBoxLog();
    SetResLoad(true);
  }

  std::string PartPath(const std::string& name) const { return dir_ + "parts/" + name; }

  std::string WorkingCopyPath() const {
    char path[kZmkPathMax];
    zmk_getWDPath(GetSystemSubfolderVol(), path, sizeof path);
    return std::string(path) + kWorkingResFileName;
  }

  // A resource file on disk holding the resources, opened as the open part's working copy.
  int16_t OpenAsPart(const std::string& path, const std::vector<Res>& resources) {
    fs::remove(path);
    createresfile(path.c_str());
    const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GT(ref, 0);
    for (const Res& r : resources) {
      Handle h = nullptr;
      EXPECT_EQ(PtrToHand(r.bytes.data(), &h, Size(r.bytes.size())), noErr);
      addresource(h, r.type, r.id, r.name.c_str());
      EXPECT_EQ(ResError(), noErr);
      if (r.attrs) SetResAttrs(h, r.attrs);
    }
    UpdateResFile(ref);
    refnums.docRefNum = ref;
    return ref;
  }

  // The bytes of a resource file holding the resources (the resource part of a part file).
  std::vector<uint8_t> ResourcePart(const std::vector<Res>& resources) {
    const std::string path = dir_ + "respart.rsc";
    const int16_t ref = OpenAsPart(path, resources);
    CloseResFile(ref);
    refnums.docRefNum = -1;
    std::vector<uint8_t> bytes = ReadBytes(path);
    fs::remove(path);
    return bytes;
  }

  static bool AnyAlertContains(const std::string& part) {
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog())
      if (r.text.find(part) != std::string::npos) return true;
    return false;
  }

  std::string dir_;
  bool hadRuntime_ = false;
  std::string savedRuntime_;
  std::string savedCwd_;
};

}  // namespace parttest
