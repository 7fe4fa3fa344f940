#include "post/flow/emulation/mp_data.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>

#include "document/op_info.h"
#include "post/flow/emulation/plugin_post_services.h"
#include "services/folders.h"
#include "services/log.h"

namespace Korvanex::MultiPart {

namespace {
constexpr const char* kDataName = "QV_MULTI_PART_DATA";
constexpr const char* kDirtyName = "QV_MP_DIRTY_FLAG";

int32_t ReadI32(const uint8_t* p) { return ReadLE<int32_t>(p); }

// Fixed-part length copied for a kind and version.
int32_t FixedLength(int32_t kind, int32_t version) {
  if (kind == 1 && version == 2) return 4892;
  if (kind == 1 && version == 3) return 5048;
  return kFixedSize;
}

// The text of a stored string: up to its first zero, cut to what the reader keeps.
std::string StoredString(const uint8_t* p, size_t len) {
  size_t n = 0;
  while (n < len && p[n] != 0) ++n;
  if (n > size_t(kMaxStringBytes - 1)) {
    KvLogInfo("multi-part data: a string of %zu characters is cut to %d", n, kMaxStringBytes - 1);
    n = kMaxStringBytes - 1;
  }
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Reads n strings from pos; stops the list at the block's end, and at a string running past it
// (the next list then starts right after that string's length word).
void ReadStrings(const uint8_t* block, size_t size, size_t& pos, int32_t n, std::vector<std::string>& out) {
  for (int32_t i = 0; i < n; ++i) {
    if (pos + 4 > size) {
      pos = size;
      return;
    }
    const int32_t len = ReadI32(block + pos);
    pos += 4;
    if (len < 0 || size_t(len) > size - pos) return;
    out.push_back(StoredString(block + pos, size_t(len)));
    pos += size_t(len);
  }
}

// A 32-bit word at pos, or false (pos at the end) when fewer than 4 bytes remain.
bool ReadWord(const uint8_t* block, size_t size, size_t& pos, int32_t& v) {
  if (pos + 4 > size) {
    pos = size;
    return false;
  }
  v = ReadI32(block + pos);
  pos += 4;
  return true;
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

void MultiPartData::Reset() {
  fixed.fill(0);
  for (auto& l : lists) l.clear();
  sideValues.fill(0);
  for (auto& l : sideLists) l.clear();
  SetI(Off::kColumns, 1);
  SetI(Off::kRows, 1);
  SetI(Off::kSides, 1);
}

int32_t MultiPartData::I(int32_t off) const { return ReadLE<int32_t>(fixed.data() + off); }
double MultiPartData::D(int32_t off) const { return ReadLE<double>(fixed.data() + off); }
void MultiPartData::SetI(int32_t off, int32_t v) { WriteLE<int32_t>(fixed.data() + off, v); }
void MultiPartData::SetD(int32_t off, double v) { WriteLE<double>(fixed.data() + off, v); }

int32_t ConvertMultiPartDataV1(size_t size, const uint8_t* block, MultiPartData& rec) {
  if (!block || size < 20 || ReadI32(block + 12) != 1 || ReadI32(block + 16) != 1) return 0;
  // The version-1 layout, zero past the stored bytes.
  std::vector<uint8_t> v1(7288, 0);
  std::memcpy(v1.data(), block, std::min<size_t>(size, v1.size()));
  auto copy = [&](int32_t from, int32_t to, int32_t n) { std::memcpy(rec.fixed.data() + to, v1.data() + from, size_t(n)); };
  copy(4, 4, 8);
  copy(20, 20, 16);
  copy(40, 40, 24);
  copy(2464, 64, 4);
  copy(2468, 68, 4);
  copy(2472, 72, 4800);
  copy(7272, Off::kRetCsChange, 16);
  rec.SetI(Off::kKind, 1);
  rec.SetI(Off::kVersion, 3);
  auto text = [&](int32_t at) {
    const char* p = reinterpret_cast<const char*>(v1.data() + at);
    return std::string(p, strnlen(p, 80));
  };
  for (int32_t i = 0; i < 10; ++i) {
    const std::string s = text(64 + 80 * i);
    if (s.empty()) break;
    rec.lists[0].push_back(s);
  }
  for (int32_t i = 0; i < 10; ++i) {
    const std::string s = text(864 + 80 * i);
    if (s.empty()) break;
    rec.lists[1].push_back(s);
    rec.lists[2].push_back(text(1664 + 80 * i));
  }
  return 0;
}

int32_t ReadMultiPartBlock(const uint8_t* block, size_t size, MultiPartData& rec) {
  rec.Reset();
  if (!block || size < 20) {
    KvLogInfo("multi-part data: a block of %zu bytes is too short to read", size);
    return -2;
  }
  const int32_t kind = ReadI32(block + 12);
  const int32_t version = ReadI32(block + 16);
  if (kind < 1 || (kind == 1 && version < 2)) return ConvertMultiPartDataV1(size, block, rec);
  const int32_t fixedLen = FixedLength(kind, version);
  if (size < size_t(fixedLen)) {
    KvLogInfo("multi-part data: a block of %zu bytes is shorter than the %d bytes of its version %d", size,
              fixedLen, version);
    return -2;
  }
  std::memcpy(rec.fixed.data(), block, size_t(fixedLen));
  if (kind == 1 && version < 5) rec.SetD(Off::kRetSameCs, rec.D(Off::kRetCsChange));
  if (kind == 1 && version < 6) {
    rec.sideValues.fill(0);
    for (auto& l : rec.sideLists) l.clear();
  }
  rec.SetI(Off::kSize, kRecordSize);
  rec.SetI(Off::kKind, 1);
  rec.SetI(Off::kVersion, 6);

  size_t pos = size_t(fixedLen);
  for (auto& list : rec.lists) {
    int32_t n = 0;
    if (pos >= size || !ReadWord(block, size, pos, n)) return 0;
    ReadStrings(block, size, pos, n, list);
  }
  for (int32_t side = 0; side < kMaxSides; ++side) {
    int32_t value = 0, n = 0;
    if (pos >= size || !ReadWord(block, size, pos, value)) return 0;
    rec.sideValues[size_t(side)] = value;
    if (!ReadWord(block, size, pos, n)) return 0;
    ReadStrings(block, size, pos, n, rec.sideLists[side]);
  }
  return 0;
}

int32_t ReadMultiPartData(MultiPartData& rec) {
  rec.Reset();
  char name[256];
  if (EmulationOpCustomName(1, name) != 0 || std::strcmp(name, kDataName) != 0) return -1;
  int32_t size = 0;
  if (EmulationOpCustomDataSize(1, &size) != 0 || size <= 0) return -2;
  std::vector<uint8_t> block(static_cast<size_t>(size));
  if (EmulationOpCustomData(1, block.data()) != 0) return -2;
  return ReadMultiPartBlock(block.data(), block.size(), rec);
}

int32_t GetMpDirtyFlag() {
  char name[256];
  if (EmulationOpCustomName(1, name) != 0 || std::strcmp(name, kDataName) != 0) return 0;
  std::vector<uint8_t> block;
  if (EmulationPartCustomDataBlock(kDirtyName, block) != 0 || block.size() != 8) return 0;
  return ReadI32(block.data());
}

// ---- Operation lists ----

std::vector<int32_t> ParseOpList(const std::string& text) {
  std::vector<int32_t> ops;
  bool logged = false;
  auto add = [&](int32_t op) {
    if (op < 1 || op >= kMaxOpNumber) {
      if (!logged) KvLogInfo("multi-part data: operation %d of an operation list is left out", op);
      logged = true;
      return;
    }
    if (int32_t(ops.size()) < kMaxListOps) ops.push_back(op);
  };
  if (text.empty()) return ops;
  const bool byCs = text.rfind("CS=", 0) == 0;
  std::vector<int32_t> items;
  size_t start = byCs ? 3 : 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    items.push_back(std::atoi(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start).c_str()));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (!byCs) {
    for (int32_t op : items) add(op);
    return ops;
  }
  const int32_t last = qv_GetLastOp();
  for (int32_t cs : items)
    for (int32_t op = 2; op <= last; ++op) {
      int32_t opCs = 0;
      if (EmulationOpInfoI(int16_t(op), 6, &opCs) != 0 || opCs != cs) continue;
      add(op);
    }
  return ops;
}

std::vector<double> ParseNumberList(const std::string& text) {
  std::vector<double> values;
  if (text.empty()) return values;
  size_t start = 0;
  while (int32_t(values.size()) < kMaxNumbers) {
    const size_t comma = text.find(',', start);
    values.push_back(std::atof(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start).c_str()));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return values;
}

std::array<double, 6> GetOpOffsets(const MultiPartData& rec, int32_t op) {
  std::array<double, 6> offsets{};
  const auto& opLists = rec.lists[1];
  const auto& texts = rec.lists[2];
  for (size_t i = 0; i < opLists.size(); ++i) {
    const auto ops = ParseOpList(opLists[i]);
    if (std::find(ops.begin(), ops.end(), op) == ops.end()) continue;
    if (i >= texts.size()) return offsets;
    std::string t = texts[i];
    t = t.substr(0, t.find(':'));
    static const char kLetters[] = "XYZABC";
    for (size_t k = 0; k < t.size(); ++k) {
      const char* l = std::strchr(kLetters, t[k]);
      if (!l || !*l) continue;
      offsets[size_t(l - kLetters)] = std::atof(t.c_str() + k + 1);
    }
    return offsets;
  }
  return offsets;
}

// ---- Per-operation records ----

std::vector<MpOpRecord>& OpRecords() {
  static std::vector<MpOpRecord> records(kMaxOpNumber);
  return records;
}

void SetOpGroupInfo(const MultiPartData& rec) {
  auto& records = OpRecords();
  for (auto& r : records) {
    MpOpRecord fresh;
    fresh.opNumber = r.opNumber;
    fresh.startX = r.startX;
    fresh.startY = r.startY;
    fresh.csSlot = r.csSlot;
    fresh.subNum = r.subNum;
    r = fresh;
  }
  for (const std::string& group : rec.lists[0]) {
    const auto ops = ParseOpList(group);
    const size_t n = ops.size();
    for (size_t i = 0; i < n; ++i) {
      MpOpRecord& r = records[size_t(ops[i])];
      const int16_t op = int16_t(ops[i]);
      if (i > 0) r.firstOfGroup = 0;
      if (i + 1 < n) r.lastOfGroup = 0;
      int32_t kind = -1;
      EmulationOpInfoI(op, 10, &kind);
      r.drilling = kind == 0 ? 1 : 0;
      r.indexInGroup = int32_t(i);
      EmulationOpInfoD(op, 12, &r.value12);
      EmulationOpInfoD(op, 13, &r.value13);
      EmulationOpInfoI(op, 6, &r.cs);
      r.prevOp = i == 0 ? 0 : ops[i - 1];
      r.nextOp = i + 1 == n ? 0 : ops[i + 1];
    }
  }
  const auto& opLists = rec.lists[1];
  const auto& texts = rec.lists[2];
  for (size_t i = 0; i < opLists.size(); ++i) {
    const std::string text = i < texts.size() ? texts[i] : std::string();
    const size_t colon = text.find(':');
    if (colon == std::string::npos) continue;
    const std::string words = text.substr(colon + 1);
    auto filter = [&](const char* axis) {
      auto has = [&](const char* w) { return words.find(std::string(w) + axis) != std::string::npos; };
      return has("Even") ? 3 : has("Odd") ? 2 : has("First") ? 1 : 0;
    };
    const int32_t fb = filter("B"), fx = filter("X"), fy = filter("Y");
    int32_t mask = 0;
    const size_t open = text.find("Sides(");
    const size_t close = open == std::string::npos ? open : text.find(')', open);
    if (close != std::string::npos) {
      int32_t v[12];
      const int32_t got = std::sscanf(text.c_str() + open + 6, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1],
                                      &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
      mask = 1;
      for (int32_t k = 0; k < got; ++k)
        if (v[k] >= 1 && v[k] <= 12) mask |= 1 << v[k];
    }
    for (int32_t op : ParseOpList(opLists[i])) {
      MpOpRecord& r = records[size_t(op)];
      r.filterB = fb;
      r.filterX = fx;
      r.filterY = fy;
      r.sidesMask = mask;
    }
  }
}

// ---- Settings files ----

MultiPartIni& Ini() {
  static MultiPartIni ini;
  return ini;
}

int32_t ReadMultiPartIniFile(const std::string& path, MultiPartIni& ini) {
  ini = MultiPartIni{};
  std::ifstream in(path);
  if (!in) return -1;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 254) line.resize(254);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == '/') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const char* value = line.c_str() + eq + 1;
    auto key = [&](const char* k, size_t n) { return line.compare(0, n, k, n) == 0; };
    if (key("RetModeNewB", 11)) ini.retModeNewB = std::atoi(value);
    else if (key("RetModeNewGroup", 14)) ini.retModeNewGroup = std::atoi(value);
    else if (key("RetModeSameB", 12)) ini.retModeSameB = std::atoi(value);
    else if (key("RetExtraInfo", 12)) ini.retExtraInfo = std::atoi(value);
    else if (key("SmartRetract", 12)) ini.smartRetract = std::atoi(value);
    else if (key("SmartResol", 10)) ini.smartResol = std::atof(value);
  }
  return 0;
}

int32_t ReadMultiPartIni() {
  char folder[1024];
  if (qv_GetFolderPath(3, folder, sizeof folder) != 0) {
    Ini() = MultiPartIni{};
    return -1;
  }
  return ReadMultiPartIniFile(std::string(folder) + "Data/MultiPart.ini", Ini());
}

void ReadMachSetup(const std::string& folder, double& x, double& y, double& z) {
  x = y = z = 0;
  if (folder.empty()) return;
  std::string path = folder;
  if (path.back() != '/') path += '/';
  std::ifstream in(path + "MachSetup.dat");
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 1022) line.resize(1022);
    if (Upper(line.substr(0, 7)) != "MACHREF") continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    double v[3] = {0, 0, 0};
    std::sscanf(line.c_str() + eq + 1, "%lf %lf %lf", &v[0], &v[1], &v[2]);
    int32_t inch = 0;
    const double f = EmulationPartInfoI(6, &inch) == 0 && inch != 0 ? 25.4 : 1.0;
    x = v[0] / f;
    y = v[1] / f;
    z = v[2] / f;
    return;
  }
}

}  // namespace Korvanex::MultiPart
