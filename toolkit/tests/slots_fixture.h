#pragma once
// The layered resource files of a run, made small in a private folder and opened in the order
// start-up opens them (application, language, "images.rsc", "branches.rsc", wizard, option,
// flavour), the window storage, the table and the hooks of the slot operations; everything is
// closed and put back afterwards.
#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace slotstest {

inline Handle BytesHandle(const void* bytes, size_t size) {
  Handle h = NewHandle(Size(size));
  if (size) std::memcpy(*h, bytes, size);
  return h;
}
inline Handle BytesHandle(const std::vector<uint8_t>& v) { return BytesHandle(v.data(), v.size()); }

// A 'DLOG' naming 'DITL' items with a title, at a place, shown or not.
inline std::vector<uint8_t> Dlog(int16_t items, const std::string& title, bool visible = true) {
  DlogRecord r;
  r.bounds = {60, 80, 160, 280};
  r.procID = 0;
  r.visible = visible;
  r.goAway = false;
  r.itemsID = items;
  r.title = title;
  return EncodeDlog(r);
}

// n static texts (item i at 10 + 20 i), and an edit text after them when asked.
inline std::vector<uint8_t> Ditl(int n, int edits = 0) {
  DitlRecord r;
  for (int i = 0; i < n + edits; ++i) {
    DitlItem it;
    it.rect = {int16_t(10 + 20 * i), 10, int16_t(26 + 20 * i), 150};
    it.kind = i < n ? statText : editText;
    it.data = i < n ? "label" : "";
    r.items.push_back(it);
  }
  return EncodeDitl(r);
}

inline std::vector<uint8_t> Wind(const std::string& title, bool visible = true) {
  WindRecord r;
  r.bounds = {100, 120, 200, 320};
  r.procID = 0;
  r.visible = visible;
  r.goAway = true;
  r.title = title;
  return EncodeWind(r);
}

struct Res {
  ResType type;
  int16_t id;
  std::vector<uint8_t> bytes;
};

class SlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-slots-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    savedRefs_ = refnums;
    savedText_ = gTextFileRefs;
    savedHooks_ = GetToolkitHooks();
    if (!gWindowRecordStorage) {
      gWindowRecordStorage = NewPtrClear(kWindowRecordStorageSize);
      ownsStorage_ = true;
    }
    InitWindows();
    ClearWindowTable();
    for (int16_t n = 0; n < kNoWindow; ++n) {
      gWindowTable[n].itemRecords = NewHandleClear(0);
      HNoPurge(gWindowTable[n].itemRecords);
    }
    logged().clear();
    KvSetLogSink([](bool, const std::string& line) { logged().push_back(line); });
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    InitWindows();
    for (WindowSlotRec& s : gWindowTable)
      if (s.itemRecords) DisposeHandle(s.itemRecords);
    ClearWindowTable();
    if (ownsStorage_) {
      DisposePtr(gWindowRecordStorage);
      gWindowRecordStorage = nullptr;
    }
    zmk_close_all_resfiles();
    refnums = savedRefs_;
    gTextFileRefs = savedText_;
    SetToolkitHooks(savedHooks_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A resource file of the folder with these resources, open read-write (and current).
  int16_t MakeFile(const std::string& name, const std::vector<Res>& resources) {
    const std::string path = dir_ + name;
    std::error_code ec;
    std::filesystem::remove(path, ec);  // a file of an earlier case would be opened as it was
    createresfile(path.c_str());
    const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GT(ref, 0) << path;
    for (const Res& r : resources) {
      addresource(BytesHandle(r.bytes), r.type, r.id, "");
      EXPECT_EQ(ResError(), noErr) << name << " " << r.id;
    }
    return ref;
  }

  // The program's layered files, each with the resources given for it by its name: "app",
  // "language", "images", "branches", "wizard", "option", "flavour". A layer not named is not
  // open. The application file is current afterwards.
  void MakeLayers(std::map<std::string, std::vector<Res>> layers) {
    static const char* const kOrder[] = {"app", "language", "images", "branches", "wizard", "option", "flavour"};
    refnums.appRefNum = refnums.lumStrRefNum = refnums.wizardRefNum = refnums.flavorRefNum = -1;
    gTextFileRefs.branches = -1;
    images_ = option_ = -1;
    for (const char* layer : kOrder) {
      auto it = layers.find(layer);
      if (it == layers.end()) continue;
      const int16_t ref = MakeFile(std::string(layer) + ".rsc", it->second);
      refs_[layer] = ref;
      const std::string l = layer;
      if (l == "app") refnums.appRefNum = ref;
      if (l == "language") refnums.lumStrRefNum = ref;
      if (l == "images") images_ = ref;
      if (l == "branches") gTextFileRefs.branches = ref;
      if (l == "wizard") refnums.wizardRefNum = ref;
      if (l == "option") option_ = ref;
      if (l == "flavour") refnums.flavorRefNum = ref;
    }
    ToolkitHooks h = GetToolkitHooks();
    h.imagesFile = [] { return images_; };
    h.optionFile = [] { return option_; };
    SetToolkitHooks(h);
    if (refnums.appRefNum > 0) UseResFile(refnums.appRefNum);
  }

  int16_t Ref(const std::string& layer) const {
    auto it = refs_.find(layer);
    return it == refs_.end() ? int16_t(-1) : it->second;
  }

  static std::vector<std::string>& logged() {
    static std::vector<std::string> lines;
    return lines;
  }
  static bool Logged(const std::string& part) {
    for (const std::string& l : logged())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::string dir_;
  std::map<std::string, int16_t> refs_;
  static inline int16_t images_ = -1;
  static inline int16_t option_ = -1;

 private:
  RefNums savedRefs_;
  TextFileRefs savedText_;
  ToolkitHooks savedHooks_;
  bool ownsStorage_ = false;
};

}  // namespace slotstest
