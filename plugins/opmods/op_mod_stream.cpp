/*
 * Turns modifier lists and selection parts into tagged little-endian bytes and back. Encoding
 * appends to a growing vector; decoding moves a bounded Reader over bytes it does not own and
 * copies out what it keeps. The stream is read at two levels: DecodeOpMods finds the blocks, and
 * DecodeRecord reads each through a second Reader that ends with the block, so a bad length inside
 * one record cannot reach into the next.
 */
#include "plugins/opmods/op_mod_stream.h"

#include <cstring>

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutI32(std::vector<uint8_t>& out, int32_t v) { PutU32(out, uint32_t(v)); }
void PutBytes(std::vector<uint8_t>& out, uint32_t tag, const uint8_t* p, size_t n) {
  PutU32(out, tag);
  PutI32(out, int32_t(n));
  out.insert(out.end(), p, p + n);
}

// A bounded reader: every read checks what remains and fails without moving past the end.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  // A tag is read only when something follows it.
  bool Tag(uint32_t* tag) {
    // Five bytes are the least a field can take: ENAB's tag and its one byte. A bare tag at the
    // end stops the walk.
    if (n_ - at_ <= 4) return false;
    return U32(tag);
  }
  bool U32(uint32_t* v) {
    if (n_ - at_ < 4) return false;
    *v = uint32_t(p_[at_]) | uint32_t(p_[at_ + 1]) << 8 | uint32_t(p_[at_ + 2]) << 16 |
         uint32_t(p_[at_ + 3]) << 24;
    at_ += 4;
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u = 0;
    if (!U32(&u)) return false;
    *v = int32_t(u);
    return true;
  }
  bool Byte(uint8_t* v) {
    if (n_ - at_ < 1) return false;
    *v = p_[at_++];
    return true;
  }
  // A length and that many bytes; false (nothing taken) when the length runs past the end. A
  // negative length counts as 0.
  bool Sized(const uint8_t** data, size_t* size) {
    int32_t len = 0;
    if (!I32(&len)) return false;
    const size_t n = len < 0 ? 0 : size_t(len);
    // Compared with what remains instead of added to the position, so a huge length cannot
    // overflow. Callers stop at false, so the length bytes already taken do not matter.
    if (n > n_ - at_) return false;
    *data = p_ + at_;
    *size = n;
    at_ += n;
    return true;
  }
  bool Skip(size_t n) {
    if (n > n_ - at_) return false;
    at_ += n;
    return true;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  // Never passes n_, so n_ - at_ is the count of bytes left and cannot wrap.
  size_t at_ = 0;
};

constexpr uint32_t kTPTS = OpModTag("TPTS"), kTPTT = OpModTag("TPTT"), kVERS = OpModTag("VERS"),
                   kNAME = OpModTag("NAME"), kPRIO = OpModTag("PRIO"), kIDEN = OpModTag("IDEN"),
                   kENAB = OpModTag("ENAB"), kCFGB = OpModTag("CFGB"), kSELB = OpModTag("SELB");

OpModRecord DecodeRecord(const uint8_t* p, size_t n) {
  // Fields missing from the block keep the defaults of OpModRecord, such as enabled 1; of a
  // repeated field the last one wins.
  OpModRecord r;
  Reader in(p, n);
  uint32_t tag = 0;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  while (in.Tag(&tag)) {
    bool ok = true;
    if (tag == kVERS) {
      ok = in.I32(&r.version);
    } else if (tag == kNAME) {
      ok = in.Sized(&bytes, &size);
      // The name ends at its first zero, if the stored bytes hold one.
      if (ok) r.name.assign(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
    } else if (tag == kPRIO) {
      ok = in.I32(&r.priority);
    } else if (tag == kIDEN) {
      ok = in.I32(&r.identifier);
    } else if (tag == kENAB) {
      ok = in.Byte(&r.enabled);
    } else if (tag == kCFGB || tag == kSELB) {
      ok = in.Sized(&bytes, &size);
      if (ok) (tag == kCFGB ? r.config : r.selection).assign(bytes, bytes + size);
    }
    // An unrecognised word was passed over as read.
    if (!ok) break;
  }
  return r;
}

}  // namespace

bool OpModRecord::Differs(const OpModRecord& o) const {
  return enabled != o.enabled || identifier != o.identifier || name != o.name || selection != o.selection ||
         priority != o.priority || config != o.config;
}

std::vector<uint8_t> EncodeOpMods(const std::vector<OpModRecord>& records) {
  std::vector<uint8_t> out;
  PutU32(out, kTPTS);
  PutI32(out, 1);
  PutI32(out, int32_t(records.size()));
  for (const OpModRecord& r : records) {
    // The block is built apart because its length goes in front of it. A record with a two-letter
    // name, three bytes of config and no selection takes 8 + 10 + 8 + 8 + 5 + 11 + 8 = 58 bytes;
    // as the only record it makes a stream of 12 + 8 + 58 = 78.
    std::vector<uint8_t> b;
    PutU32(b, kVERS);
    PutI32(b, r.version);
    PutBytes(b, kNAME, reinterpret_cast<const uint8_t*>(r.name.data()), r.name.size());
    PutU32(b, kPRIO);
    PutI32(b, r.priority);
    PutU32(b, kIDEN);
    PutI32(b, r.identifier);
    PutU32(b, kENAB);
    b.push_back(r.enabled);
    PutBytes(b, kCFGB, r.config.data(), r.config.size());
    PutBytes(b, kSELB, r.selection.data(), r.selection.size());
    PutBytes(out, kTPTT, b.data(), b.size());
  }
  return out;
}

std::vector<OpModRecord> DecodeOpMods(const uint8_t* data, size_t size) {
  std::vector<OpModRecord> records;
  if (!data) return records;
  Reader in(data, size);
  uint32_t tag = 0;
  while (in.Tag(&tag)) {
    if (tag == kTPTS) {
      // The version and count are not checked: the blocks say what is there.
      if (!in.Skip(8)) break;
    } else if (tag == kTPTT) {
      const uint8_t* block = nullptr;
      size_t n = 0;
      if (!in.Sized(&block, &n)) break;
      // A block of length 0 adds no record.
      if (n > 0) records.push_back(DecodeRecord(block, n));
    }
  }
  return records;
}

std::vector<uint8_t> EncodeSelectionParts(const std::vector<SelectionPart>& parts) {
  std::vector<uint8_t> out;
  // Parts without bytes are left out, so when all are empty the result is empty too, the same as a
  // record without a snapshot.
  for (const SelectionPart& part : parts)
    if (!part.bytes.empty()) PutBytes(out, part.tag, part.bytes.data(), part.bytes.size());
  return out;
}

std::vector<SelectionPart> DecodeSelectionParts(const uint8_t* data, size_t size) {
  std::vector<SelectionPart> parts;
  if (!data) return parts;
  Reader in(data, size);
  uint32_t tag = 0;
  while (in.Tag(&tag)) {
    if (tag != OpModTag("FACE") && tag != OpModTag("EDGE") && tag != OpModTag("GEOM") && tag != OpModTag("GEOC"))
      continue;
    const uint8_t* bytes = nullptr;
    size_t n = 0;
    if (!in.Sized(&bytes, &n)) break;
    if (n > 0) parts.push_back(SelectionPart{tag, std::vector<uint8_t>(bytes, bytes + n)});
  }
  return parts;
}
