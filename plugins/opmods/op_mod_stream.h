#pragma once
// One operation's modifier list as it is stored: the "QV-TPT" named stream of the operation (and
// a copy on its process), and the selection snapshot each record carries. All integers are
// 32-bit little-endian.
//
// Stream: "TPTS", format version 1, record count; then per record "TPTT", block length, block.
// A block is tagged fields in this order: "VERS" version; "NAME" length, bytes (no zero);
// "PRIO" priority; "IDEN" identifier; "ENAB" one byte; "CFGB" length, bytes; "SELB" length,
// bytes. Selection block: parts "FACE", "EDGE", "GEOM", "GEOC", each a size and its bytes.
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kOpModStreamName = "QV-TPT";

struct OpModRecord {
  int32_t version = 1;
  std::string name;
  int32_t identifier = -1;  // -1: not yet assigned
  int32_t priority = -1;    // -1: unset
  uint8_t enabled = 1;
  std::vector<uint8_t> selection;  // empty: none
  std::vector<uint8_t> config;     // the type's own bytes
  // Every field but the version.
  bool Differs(const OpModRecord& other) const;
};

std::vector<uint8_t> EncodeOpMods(const std::vector<OpModRecord>& records);
// Lengths come from the data: a block or field whose length runs past what holds it ends the
// reading of that holder there, keeping what was read before it. Never reads past size.
std::vector<OpModRecord> DecodeOpMods(const uint8_t* data, size_t size);

// One part of a selection block.
struct SelectionPart {
  uint32_t tag = 0;
  std::vector<uint8_t> bytes;
};
std::vector<uint8_t> EncodeSelectionParts(const std::vector<SelectionPart>& parts);
// Known tags only, in block order; the same length rule as the stream.
std::vector<SelectionPart> DecodeSelectionParts(const uint8_t* data, size_t size);

// The four bytes of a tag as they stand in the data ("TPTS" reads T, P, T, S).
constexpr uint32_t OpModTag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
         uint32_t(uint8_t(t[3])) << 24;
}
