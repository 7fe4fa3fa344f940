#pragma once
// A part file and a language file in a private folder for the geometry database tests: the
// part file is refnums.docRefNum, the language file holds the default workgroup name.
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/geo_services.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/text_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace geotest {

inline int gPartChanged = 0;

using ResKey = std::pair<std::string, int16_t>;
struct ResDump {
  std::string name;
  std::string bytes;
  bool operator==(const ResDump&) const = default;
};

class GeoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-geo-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    qvi_SetSilent(0);
    SetScriptRunning(false);
    OSKClearMessageBoxLog();
    gPartChanged = 0;
    GeoServiceHooks hooks;
    hooks.setPartChanged = [](bool) { ++gPartChanged; };
    SetGeoServiceHooks(hooks);

    const std::string lang = dir_ + "strings.LOC";
    createresfile(lang.c_str());
    langRef_ = openresfile(lang.c_str(), fsRdWrPerm);
    ASSERT_GT(langRef_, 0);
    addresource(StrList({"Workgroup"}), FourCC("STR#"), 15, "");
    gTextFileRefs = TextFileRefs{};
    refnums.lumStrRefNum = langRef_;

    partPath_ = dir_ + "part.kvx";
    createresfile(partPath_.c_str());
    OpenPart();
  }

  void TearDown() override {
    ReleaseWGTable();
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    refnums.lumStrRefNum = -1;
    gTextFileRefs = TextFileRefs{};
    SetGeoServiceHooks(GeoServiceHooks{});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void OpenPart() {
    partRef_ = openresfile(partPath_.c_str(), fsRdWrPerm);
    ASSERT_GT(partRef_, 0);
    refnums.docRefNum = partRef_;
  }

  // Writes the part and opens it again with an empty workgroup store.
  void ClosePartFile() {
    ReleaseWGTable();
    UpdateResFile(partRef_);
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(partRef_);
    refnums.docRefNum = -1;
  }
  void Reopen() {
    ClosePartFile();
    OpenPart();
  }

  static Handle StrList(const std::vector<std::string>& items) {
    std::string data;
    data += char(items.size() & 0xFF);
    data += char((items.size() >> 8) & 0xFF);
    for (const std::string& s : items) {
      data += char(uint8_t(s.size()));
      data += s;
    }
    return Bytes(data);
  }

  static Handle Bytes(const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
  }

  // Adds or replaces a resource of the part file directly.
  void PutPartRes(const char (&type)[5], int16_t id, const std::string& bytes) {
    UseResFile(partRef_);
    if (Handle old = Get1Resource(FourCC(type), id)) {
      RemoveResource(old);
      DisposeHandle(old);
    }
    addresource(Bytes(bytes), FourCC(type), id, "");
    ASSERT_EQ(ResError(), noErr);
  }

  // Every resource of the part file: its name and bytes.
  std::map<ResKey, ResDump> DumpPart() {
    std::map<ResKey, ResDump> out;
    UseResFile(partRef_);
    for (int16_t t = 1; t <= Count1Types(); ++t) {
      ResType type = 0;
      Get1IndType(&type, t);
      for (int16_t i = 1; i <= Count1Resources(type); ++i) {
        Handle h = Get1IndResource(type, i);
        if (!h) continue;
        LoadResource(h);
        int16_t id = 0;
        ResType rt = 0;
        char name[256];
        getresinfo(h, &id, &rt, name);
        std::string key(reinterpret_cast<const char*>(&type), 4);
        out[{key, id}] = ResDump{name, std::string(*h, size_t(GetHandleSize(h)))};
      }
    }
    return out;
  }

  std::string PartResBytes(const char (&type)[5], int16_t id) {
    UseResFile(partRef_);
    Handle h = Get1Resource(FourCC(type), id);
    if (!h) return "<missing>";
    LoadResource(h);
    return std::string(*h, size_t(GetHandleSize(h)));
  }

  static std::vector<std::string> Alerts() {
    std::vector<std::string> texts;
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) texts.push_back(r.text);
    return texts;
  }

  std::string dir_;
  std::string partPath_;
  int16_t partRef_ = -1;
  int16_t langRef_ = -1;
};

// Appends a record to an array of the current workgroup and returns its slot.
inline int32_t AppendRecord(int32_t type, const uint8_t* bytes) {
  const int16_t wg = GetCurWG();
  Handle h = WGArrayHandle(*GetWGRec(wg), type);
  const int32_t size = GeoRecSize(type);
  const int32_t slot = WGArrayCount(*GetWGRec(wg), type) + 1;
  SetHandleSize(h, Size(slot + 1) * size);
  EXPECT_EQ(MemError(), noErr);
  std::memcpy(*h + size_t(slot) * size_t(size), bytes, size_t(size));
  SetWGArrayCount(*GetWGRec(wg), type, slot);
  MarkWGListChanged(wg, type);
  return slot;
}

inline trPoint MakePoint(double x, double y, double z, int16_t cs = 1) {
  trPoint p{};
  p.x = x;
  p.y = y;
  p.z = z;
  p.cs = cs;
  p.attr = kAttrCut;
  p.attrSet = -1;
  p.reserved28 = -1;
  p.ref1 = kNoGeoRef;
  p.ref2 = kNoGeoRef;
  return p;
}

inline int32_t AddPoint(const trPoint& p) {
  uint8_t b[kPointRecSize];
  EncodePoint(p, b);
  return AppendRecord(0, b);
}

inline int32_t AddLine(const trLine& l) {
  uint8_t b[kLineRecSize];
  EncodeLine(l, b);
  return AppendRecord(1, b);
}

inline int32_t AddCircle(const trCircle& c) {
  uint8_t b[kCircleRecSize];
  EncodeCircle(c, b);
  return AppendRecord(2, b);
}

// Unjoined points and lines in workgroup wg, for the chain, selection and command tests: the
// slot the database gave them.
inline int32_t NewTestPoint(int16_t wg, double x, double y, double z = 0) {
  trPoint p{};
  p.x = x;
  p.y = y;
  p.z = z;
  p.ref1 = p.ref2 = kNoGeoRef;
  return CreatePoint(wg, p, false, false);
}
inline int32_t NewTestLine(int16_t wg, double x0, double y0, double x1, double y1) {
  trLine l{};
  l.start[0] = x0;
  l.start[1] = y0;
  l.end[0] = x1;
  l.end[1] = y1;
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  return CreateLine(wg, l, false, false);
}

}  // namespace geotest
