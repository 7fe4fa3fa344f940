#pragma once
// Resource files made by the app tests: each resource given by type, id and bytes.
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

struct Res {
  ResType type;
  int16_t id;
  std::vector<uint8_t> bytes;
};

// 'STR#' data: a little-endian 16-bit count, then counted strings.
inline std::vector<uint8_t> StrList(const std::vector<std::string>& items) {
  std::vector<uint8_t> out = {uint8_t(items.size() & 0xff), uint8_t(items.size() >> 8)};
  for (const std::string& s : items) {
    out.push_back(uint8_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}

// A table of little-endian 32-bit values ('MEFU' command tables and the like).
inline std::vector<uint8_t> TableBytes(const std::vector<int32_t>& table) {
  std::vector<uint8_t> bytes;
  for (int32_t v : table)
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return bytes;
}

// Makes a resource file holding the given resources (replacing any file of that path).
inline void MakeResFile(const std::string& path, const std::vector<Res>& resources) {
  std::filesystem::remove(path);
  createresfile(path.c_str());
  const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(ref, 0) << path;
  for (const Res& r : resources) {
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(r.bytes.data(), &h, Size(r.bytes.size())), noErr);
    addresource(h, r.type, r.id, "");
    ASSERT_EQ(ResError(), noErr);
  }
  CloseResFile(ref);
}

}  // namespace kvtest
