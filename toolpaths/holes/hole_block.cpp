/*
 * Turns the hole and group tables into a tagged byte block and back, for the part's custom data
 * and for the clipboard. The block is a version number followed by records, holes before groups,
 * and each record body is a run of fields with a tag and a length. Writing trims records that are
 * too big, sizes each body and then writes it; reading checks every length and puts records back
 * at their stored numbers. Pasting reads the block into the global tables while the part's own are
 * set aside, then appends the holes whose owners could be mapped. Hole number h is slot h of its
 * table, so slot 0 must exist before records are added.
 */
#include "toolpaths/holes/hole_block.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "document/partio/part_document.h"
#include "geometry/le_codec.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

// ReadHoleBlock refuses a block with any other value here. The records carry version fields of
// their own, which are checked separately.
constexpr int32_t kBlockVersion = 2;
// A stored number this far above the one expected is damage, not a gap: reading on would append
// that many deleted placeholders.
constexpr int64_t kMaxNumberGap = 1000000;

// ---- Writing: each body routine sizes itself with no writer and writes with one ---------------

class FieldOut {
 public:
  // With a null out, nothing is stored and only size() advances. Running the same body routine in
  // both modes keeps the length in the header equal to the bytes that follow it.
  explicit FieldOut(std::vector<uint8_t>* out) : out_(out) {}
  int32_t size() const { return size_; }
  // The length is cut to 16 bits, so a caller must not pass more than 32,767. The Fit functions
  // see to that for the lists that can grow.
  void Head(int16_t tag, int32_t len) {
    if (out_) {
      const size_t at = out_->size();
      out_->resize(at + 4);
      lecodec::PutI16(out_->data() + at, tag);
      lecodec::PutI16(out_->data() + at + 2, int16_t(len));
    }
    size_ += 4;
  }
  void I32(int16_t tag, int32_t v) {
    Head(tag, 4);
    Raw32(v);
  }
  void F64(int16_t tag, double v) {
    Head(tag, 8);
    RawF64(v);
  }
  void Vec(int16_t tag, const double v[3]) {
    Head(tag, 24);
    for (int i = 0; i < 3; ++i) RawF64(v[i]);
  }
  void Raw32(int32_t v) {
    if (out_) {
      const size_t at = out_->size();
      out_->resize(at + 4);
      lecodec::PutI32(out_->data() + at, v);
    }
    size_ += 4;
  }
  void RawF64(double v) {
    if (out_) {
      const size_t at = out_->size();
      out_->resize(at + 8);
      lecodec::PutF64(out_->data() + at, v);
    }
    size_ += 8;
  }
  void RawBytes(const void* p, int32_t n) {
    if (out_) {
      const auto* b = static_cast<const uint8_t*>(p);
      out_->insert(out_->end(), b, b + n);
    }
    size_ += n;
  }

 private:
  std::vector<uint8_t>* out_;
  int32_t size_ = 0;
};

// Field 1, the version, has to come first, because Version looks at the first field and nowhere
// else. The body is 84 bytes: three integers of 4 + 4 and five doubles of 4 + 8.
void SegmentBody(FieldOut& f, const HoleSegment& s) {
  f.I32(1, 1);
  f.I32(11, s.segKind);
  f.I32(12, s.segStyle);
  f.F64(21, s.threadsPerInch);
  f.F64(31, s.startDiameter);
  f.F64(32, s.endDiameter);
  f.F64(41, s.startDepth);
  f.F64(42, s.endDepth);
}

void HoleBody(FieldOut& f, int32_t number, const HoleFeatureRec& r) {
  f.I32(1, 1);
  f.I32(101, number);
  f.I32(102, r.status);
  f.I32(111, r.importKind);
  f.I32(201, r.holeType);
  f.I32(202, r.ownerKind);
  f.I32(211, r.solid);
  f.I32(221, r.geoKey);
  f.I32(222, r.workgroup);
  f.I32(231, r.workPiece);
  f.I32(232, r.csNumber);
  f.I32(291, r.isInch);
  f.F64(301, r.startOffset);
  f.F64(302, r.extraValue);
  f.F64(311, r.tipAngle);
  f.Vec(321, r.axis);
  f.Vec(331, r.topPoint);
  f.Vec(332, r.bottomPoint);
  f.I32(341, r.bottomType);
  // The count goes before the list because ParseHoleBody checks the length of field 402 against
  // the count it has already read.
  f.I32(401, int32_t(r.faces.size()));
  if (!r.faces.empty()) {
    f.Head(402, int32_t(r.faces.size()) * 8);
    for (const HoleFaceRef& face : r.faces) {
      uint8_t b[8];
      // Only the persistent id of a face is stored; its handle is not part of the block.
      lecodec::PutU(b, uint64_t(face.persistentId), 8);
      f.RawBytes(b, 8);
    }
  }
  // Tag 401 is used a second time, now for the segments. The reader has taken the faces by then,
  // and it finds the segments by their 411 fields and not by this count.
  f.I32(401, int32_t(r.segments.size()));
  for (const HoleSegment& s : r.segments) {
    // The header with the length comes before the segment, so the segment is measured first with a
    // writer that stores nothing.
    FieldOut sizer(nullptr);
    SegmentBody(sizer, s);
    f.Head(411, sizer.size());
    SegmentBody(f, s);
  }
}

void GroupBody(FieldOut& f, int32_t number, const HoleGroupRec& g) {
  f.I32(1, 2);
  f.I32(11, number);
  f.Head(21, 64);
  f.RawBytes(g.name, 64);
  f.Head(41, 1);
  const uint8_t shown = g.shown ? 1 : 0;
  f.RawBytes(&shown, 1);
  f.I32(31, int32_t(g.holes.size()));
  if (!g.holes.empty()) {
    f.Head(32, int32_t(g.holes.size()) * 4);
    for (int32_t h : g.holes) f.Raw32(h);
  }
}

// A record's body and each field in it carry their length in 16 bits. A hole feature with more
// faces (or segments) than fit is written with as many as fit, so that the block stays readable
// for every other hole feature; a group likewise with as many members as fit.
constexpr int32_t kMaxBodySize = INT16_MAX;

int32_t HoleBodySize(int32_t number, const HoleFeatureRec& r) {
  FieldOut sizer(nullptr);
  HoleBody(sizer, number, r);
  return sizer.size();
}

HoleFeatureRec FitHoleRecord(int32_t number, const HoleFeatureRec& r) {
  HoleFeatureRec fit = r;
  const int32_t over = HoleBodySize(number, fit) - kMaxBodySize;
  if (over <= 0) return fit;
  // Rounds up to whole faces of 8 bytes, and faces are given up before segments. With no segments,
  // 4070 faces make a body of 240 + 4 + 32560 = 32804 bytes, 37 too many; 5 faces go and 4065
  // remain in 32764 bytes.
  const size_t dropFaces = std::min(fit.faces.size(), size_t((over + 7) / 8));
  fit.faces.resize(fit.faces.size() - dropFaces);
  // A faces field that no longer holds a face is not written at all (4 bytes more room).
  while (!fit.segments.empty() && HoleBodySize(number, fit) > kMaxBodySize) fit.segments.pop_back();
  return fit;
}

HoleGroupRec FitGroupRecord(int32_t number, const HoleGroupRec& g) {
  HoleGroupRec fit = g;
  FieldOut sizer(nullptr);
  GroupBody(sizer, number, fit);
  const int32_t over = sizer.size() - kMaxBodySize;
  // Members take 4 bytes each, again rounded up. 8167 members make 101 + 32668 = 32769 bytes, 2
  // too many, so one member goes.
  if (over > 0) fit.holes.resize(fit.holes.size() - std::min(fit.holes.size(), size_t((over + 3) / 4)));
  return fit;
}

// Writes only the record's header; the caller must append exactly bodySize bytes after it. The
// size is cut to 16 bits like a field's, so the record must have been through its Fit function.
void Record(std::vector<uint8_t>& out, int16_t tag, int32_t bodySize) {
  const size_t at = out.size();
  out.resize(at + 4);
  lecodec::PutI16(out.data() + at, tag);
  lecodec::PutI16(out.data() + at + 2, int16_t(bodySize));
}

// ---- Reading ------------------------------------------------------------------------------------

struct Field {
  int16_t tag;
  int32_t len;
  // Points into the buffer being parsed, so it is valid only as long as that buffer is.
  const uint8_t* data;
};

// Walks the fields of one body; Next answers false at the end, or with err set for a field
// header or data that does not fit in the body.
class FieldIn {
 public:
  FieldIn(const uint8_t* p, int32_t size) : p_(p), size_(size) {}
  bool Next(Field& f) {
    if (pos_ >= size_) return false;
    if (size_ - pos_ < 4) return Fail();
    f.tag = lecodec::GetI16(p_ + pos_);
    f.len = lecodec::GetI16(p_ + pos_ + 2);
    // The length is read as a signed 16-bit number, so one above 32,767 shows up as negative. The
    // second test subtracts from what is left instead of adding to pos_, and keeps the data inside
    // the body.
    if (f.len < 0 || f.len > size_ - pos_ - 4) return Fail();
    f.data = p_ + pos_ + 4;
    pos_ += 4 + f.len;
    return true;
  }
  bool failed() const { return err_; }
  int32_t pos() const { return pos_; }

 private:
  bool Fail() {
    err_ = true;
    return false;
  }
  const uint8_t* p_;
  int32_t size_;
  int32_t pos_ = 0;
  bool err_ = false;
};

// The leading version field: 0 when it is there with an allowed version, else the parse answer.
int32_t Version(FieldIn& in, int32_t lo, int32_t hi, int32_t* version = nullptr) {
  Field f;
  // An empty body, or one that starts with another field, answers -1; a damaged or wrongly sized
  // field -2; a version outside lo to hi -3. The parsers pass these on, and since they are
  // negative they can never equal a body length.
  if (!in.Next(f)) return in.failed() ? -2 : -1;
  if (f.tag != 1) return -1;
  if (f.len != 4) return -2;
  const int32_t v = lecodec::GetI32(f.data);
  if (v < lo || v > hi) return -3;
  if (version) *version = v;
  return 0;
}

bool Take32(const Field& f, int32_t& out) {
  if (f.len != 4) return false;
  out = lecodec::GetI32(f.data);
  return true;
}
bool TakeF64(const Field& f, double& out) {
  if (f.len != 8) return false;
  out = lecodec::GetF64(f.data);
  return true;
}
bool TakeVec(const Field& f, double out[3]) {
  if (f.len != 24) return false;
  for (int i = 0; i < 3; ++i) out[i] = lecodec::GetF64(f.data + 8 * i);
  return true;
}

// Answers the number of bytes used, which is the whole size on success, so the caller compares it
// with the record's length. Apart from the segments, which are cleared, a field missing from the
// body leaves the caller's value in r, and likewise in number.
int32_t ParseHoleBody(const uint8_t* p, int32_t size, HoleFeatureRec& r, int32_t& number) {
  FieldIn in(p, size);
  if (const int32_t v = Version(in, 1, 1); v != 0) return v;
  r.segments.clear();
  int32_t count = 0;
  Field f;
  while (in.Next(f)) {
    bool ok = true;
    switch (f.tag) {
      case 101: ok = Take32(f, number); break;
      case 102: ok = Take32(f, r.status); break;
      case 111: ok = Take32(f, r.importKind); break;
      case 201: ok = Take32(f, r.holeType); break;
      case 202: ok = Take32(f, r.ownerKind); break;
      case 211: ok = Take32(f, r.solid); break;
      case 221: ok = Take32(f, r.geoKey); break;
      case 222: ok = Take32(f, r.workgroup); break;
      case 231: ok = Take32(f, r.workPiece); break;
      case 232: ok = Take32(f, r.csNumber); break;
      case 291: ok = Take32(f, r.isInch); break;
      case 301: ok = TakeF64(f, r.startOffset); break;
      case 302: ok = TakeF64(f, r.extraValue); break;
      case 311: ok = TakeF64(f, r.tipAngle); break;
      case 321: ok = TakeVec(f, r.axis); break;
      case 331: ok = TakeVec(f, r.topPoint); break;
      case 332: ok = TakeVec(f, r.bottomPoint); break;
      case 341: ok = Take32(f, r.bottomType); break;
      case 401: ok = Take32(f, count); break;
      case 402:
        // The product is taken in 64 bits so that a damaged count cannot wrap round to a matching
        // length. A list that comes before its count fails here too, unless it is empty.
        ok = count >= 0 && int64_t(count) * 8 == f.len;
        if (ok) {
          r.faces.assign(size_t(count), HoleFaceRef{});
          for (int32_t i = 0; i < count; ++i)
            r.faces[size_t(i)].persistentId = int64_t(lecodec::GetU(f.data + 8 * i, 8));
        }
        break;
      case 411: {
        HoleSegment s;
        // The nested body must use up its field exactly; a segment that does not parse rejects the
        // whole hole.
        ok = f.len > 0 && ParseHoleSegmentBody(f.data, f.len, s) == f.len;
        if (ok) r.segments.push_back(s);
        break;
      }
      default: break;  // a field this reader does not know
    }
    if (!ok) return -2;
  }
  return in.failed() ? -2 : in.pos();
}

int32_t ParseGroupBody(const uint8_t* p, int32_t size, HoleGroupRec& g, int32_t& number) {
  FieldIn in(p, size);
  if (const int32_t v = Version(in, 1, 2); v != 0) return v;
  int32_t count = 0;
  Field f;
  while (in.Next(f)) {
    bool ok = true;
    switch (f.tag) {
      case 11: ok = Take32(f, number); break;
      case 21:
        ok = f.len == 64;
        if (ok) {
          std::memset(g.name, 0, sizeof g.name);
          std::memcpy(g.name, f.data, 63);  // a name without its NUL is cut at 63 characters
        }
        break;
      case 41:
        ok = f.len == 1;
        if (ok) g.shown = f.data[0] != 0;
        break;
      case 31: ok = Take32(f, count); break;
      case 32:
        ok = count > 0 && int64_t(count) * 4 == f.len;
        if (ok) {
          for (int32_t i = 0; i < count; ++i) {
            const int32_t h = lecodec::GetI32(f.data + 4 * i);
            // Members are checked against the hole table as it stands now, so the hole records
            // must already have been read. WriteHoleBlock puts them first for this reason. A
            // member that is no longer a valid hole is dropped without failing the group.
            if (IsHoleValid(h)) g.holes.push_back(h);
          }
        }
        break;
      default: break;
    }
    if (!ok) return -2;
  }
  return in.failed() ? -2 : in.pos();
}

// The stored number must not be below the one expected (repeated, out of order, negative) nor so
// far above it that the gap is damage.
bool NumberFits(int32_t stored, int32_t expected) {
  // When 3 is expected, 3 and 5 fit, while 2 does not because its slot is already taken.
  return stored >= expected && int64_t(stored) - expected <= kMaxNumberGap;
}

}  // namespace

int32_t ParseHoleSegmentBody(const uint8_t* p, int32_t size, HoleSegment& s) {
  FieldIn in(p, size);
  if (const int32_t v = Version(in, 1, 1); v != 0) return v;
  s = HoleSegment{};
  // A number missing from the body therefore reads as 0, whatever the struct's own defaults are.
  s.threadsPerInch = s.startDiameter = s.endDiameter = s.startDepth = s.endDepth = 0;
  Field f;
  while (in.Next(f)) {
    bool ok = true;
    switch (f.tag) {
      case 11: ok = Take32(f, s.segKind); break;
      case 12: ok = Take32(f, s.segStyle); break;
      case 21: ok = TakeF64(f, s.threadsPerInch); break;
      case 31: ok = TakeF64(f, s.startDiameter); break;
      case 32: ok = TakeF64(f, s.endDiameter); break;
      case 41: ok = TakeF64(f, s.startDepth); break;
      case 42: ok = TakeF64(f, s.endDepth); break;
      default: break;
    }
    if (!ok) return -2;
  }
  return in.failed() ? -2 : in.pos();
}

int32_t WriteHoleBlock(std::vector<uint8_t>& out) {
  const int32_t last = LastValidHole();
  // Without a valid hole there is no block, even if groups exist, and out is left as it was.
  if (last < 0) return -1;
  std::vector<int32_t> holes;
  for (int32_t h = 1; h <= last; ++h)
    if (IsHoleValid(h)) holes.push_back(h);
  std::vector<int32_t> groups;
  // Invalid and empty groups are left out. The numbers of those kept do not change, so
  // ReadHoleBlock sees a gap and fills it with a deleted group.
  for (int32_t g = 1; g <= HoleGroupCount(); ++g)
    if (IsHoleGroupValid(g) && !GetHoleGroupRec(g)->holes.empty()) groups.push_back(g);
  std::vector<std::pair<int32_t, HoleFeatureRec>> holeRecs;
  for (int32_t h : holes) holeRecs.emplace_back(h, FitHoleRecord(h, *GetHoleRec(h)));
  std::vector<std::pair<int32_t, HoleGroupRec>> groupRecs;
  for (int32_t g : groups) groupRecs.emplace_back(g, FitGroupRecord(g, *GetHoleGroupRec(g)));
  std::vector<uint8_t> block;
  block.resize(4);
  lecodec::PutI32(block.data(), kBlockVersion);
  for (const auto& [h, rec] : holeRecs) {
    // The size must be taken from the same fitted record that HoleBody then writes; with the
    // table's own record the header could disagree with the body.
    Record(block, 1, HoleBodySize(h, rec));
    FieldOut writer(&block);
    HoleBody(writer, h, rec);
  }
  for (const auto& [g, rec] : groupRecs) {
    FieldOut sizer(nullptr);
    GroupBody(sizer, g, rec);
    Record(block, 2, sizer.size());
    FieldOut writer(&block);
    GroupBody(writer, g, rec);
  }
  out.swap(block);
  return 0;
}

// Appends to the global tables but counts from 1, so the numbers match the slots only if the
// tables hold nothing beyond slot 0. Both callers reset them first. On -1 the records read before
// the damage stay in the tables.
int32_t ReadHoleBlock(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 8 || lecodec::GetI32(data) != kBlockVersion) return -1;
  std::vector<HoleFeatureRec>& holes = HoleFeatureTable();
  std::vector<HoleGroupRec>& groups = HoleGroupTable();
  if (holes.empty() || groups.empty()) ResetHoleTables();
  int32_t nextHole = 1, nextGroup = 1;
  size_t pos = 4;
  while (pos < size) {
    if (size - pos < 4) return -1;
    const int16_t tag = lecodec::GetI16(data + pos);
    const int32_t len = lecodec::GetI16(data + pos + 2);
    pos += 4;
    // A tag from 0 to 9999 other than 1 and 2 passes this test and its record is skipped, since
    // pos has already moved past the body.
    if (tag < 0 || tag > 9999 || len < 0 || size_t(len) > size - pos) return -1;
    const uint8_t* body = data + pos;
    pos += size_t(len);
    if (tag == 1) {
      HoleFeatureRec rec;
      // A record without a number field takes the next number in turn.
      int32_t number = nextHole;
      if (ParseHoleBody(body, len, rec, number) != len || !NumberFits(number, nextHole)) return -1;
      HoleFeatureRec gap;
      // The placeholders keep later holes in the slots that groups refer to. If 3 is expected and
      // 5 is stored, two records with status 4 fill slots 3 and 4, and the hole lands in slot 5.
      gap.status = 4;
      holes.insert(holes.end(), size_t(number - nextHole), gap);
      holes.push_back(std::move(rec));
      nextHole = number + 1;
    } else if (tag == 2) {
      HoleGroupRec rec;
      int32_t number = nextGroup;
      if (ParseGroupBody(body, len, rec, number) != len || !NumberFits(number, nextGroup)) return -1;
      HoleGroupRec gap;
      gap.deleted = true;
      groups.insert(groups.end(), size_t(number - nextGroup), gap);
      groups.push_back(std::move(rec));
      nextGroup = number + 1;
    }
  }
  return 0;
}

bool SaveHolesToCustomData() {
  std::vector<uint8_t> block;
  if (WriteHoleBlock(block) != 0) {
    // A part whose last hole is gone must lose its old block as well, or the next load would bring
    // those holes back.
    RemovePartCustomData(kHoleCustomDataName);
    return true;
  }
  SetPartCustomData(kHoleCustomDataName, block);
  return true;
}

int32_t LoadHolesFromCustomData() {
  ResetHoleTables();
  std::vector<uint8_t> block;
  // A part without the data, or with no more than 8 bytes of it, loads as a part without holes and
  // not as an error. The tables have been reset by then, so nothing of an earlier part is left in
  // them.
  if (!GetPartCustomData(kHoleCustomDataName, block) || block.size() <= 8) return 0;
  return ReadHoleBlock(block.data(), block.size());
}

// Checks the sizes in the header and answers where the hole block starts. The caller's counts must
// equal the stored ones, because a paste pairs solids and entities by position.
int64_t CheckHoleClipboardData(const uint8_t* data, size_t size, int32_t solids, int32_t entities) {
  if (data == nullptr || size < 16) return -1;
  const int64_t p = lecodec::GetI32(data + 4);
  const int64_t s = lecodec::GetI32(data + 8);
  const int64_t e = lecodec::GetI32(data + 12);
  if (p < 0 || s < 0 || e < 0 || s != solids || e != entities) return -1;
  // In 64 bits no count of 32 can overflow the sum.
  const int64_t offset = 16 + s * 100 + e * 4;
  if (offset + p > int64_t(size)) return -1;
  return offset;
}

// Writes every valid hole of the part, not just the selected ones; PasteHoleClipboardData leaves
// out those whose solid or entity was not copied along. Without a valid hole the result is empty.
std::vector<uint8_t> BuildHoleClipboardData(int32_t workgroup, const std::vector<HoleClipSolid>& solids,
                                            const std::vector<int32_t>& entityKeys) {
  std::vector<uint8_t> block;
  if (WriteHoleBlock(block) != 0) return {};
  std::vector<uint8_t> out(16 + solids.size() * 100 + entityKeys.size() * 4);
  lecodec::PutI32(out.data(), workgroup);
  lecodec::PutI32(out.data() + 4, int32_t(block.size()));
  lecodec::PutI32(out.data() + 8, int32_t(solids.size()));
  lecodec::PutI32(out.data() + 12, int32_t(entityKeys.size()));
  size_t at = 16;
  for (const HoleClipSolid& s : solids) {
    lecodec::PutI32(out.data() + at, s.solid);
    for (int i = 0; i < 12; ++i) lecodec::PutF64(out.data() + at + 4 + 8 * size_t(i), s.matrix[i]);
    at += 100;
  }
  for (int32_t key : entityKeys) {
    lecodec::PutI32(out.data() + at, key);
    at += 4;
  }
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

int32_t PasteHoleClipboardData(const uint8_t* data, size_t size, const std::vector<int32_t>& solids,
                               const std::vector<int32_t>& entityKeys) {
  // This has to come first: the loops below read the stored keys straight from data and rely on
  // the counts and sizes checked here.
  const int64_t offset = CheckHoleClipboardData(data, size, int32_t(solids.size()), int32_t(entityKeys.size()));
  if (offset < 0) return -1;
  std::map<int32_t, int32_t> solidMap, entityMap;
  for (size_t i = 0; i < solids.size(); ++i) solidMap[lecodec::GetI32(data + 16 + 100 * i)] = solids[i];
  for (size_t j = 0; j < entityKeys.size(); ++j)
    entityMap[lecodec::GetI32(data + 16 + 100 * solids.size() + 4 * j)] = entityKeys[j];
  const size_t blockSize = size_t(lecodec::GetI32(data + 4));
  // The block is read into empty tables; the part's own come back whatever the read gives.
  std::vector<HoleFeatureRec> holes = std::move(HoleFeatureTable());
  std::vector<HoleGroupRec> groups = std::move(HoleGroupTable());
  // A table with no slot at all would make base -1 below and shift every new number down by one.
  if (holes.empty()) holes.assign(1, HoleFeatureRec{});
  if (groups.empty()) groups.assign(1, HoleGroupRec{});
  ResetHoleTables();
  const int32_t read = ReadHoleBlock(data + offset, blockSize);
  std::vector<HoleFeatureRec> added;
  std::map<int32_t, HoleGroupRec> joined;  // by stored number, with the new numbers as its list
  if (read == 0) {
    // The highest number in use in the part. With slot 0 and 5 holes base is 5, so the first hole
    // added becomes number 6.
    const int32_t base = int32_t(holes.size()) - 1;
    for (int32_t h = 1; h <= HoleCount(); ++h) {
      if (!IsHoleValid(h)) continue;
      HoleFeatureRec copy = *GetHoleRec(h);
      // A hole owned by a solid (2) or by geometry (1) is pasted only when its owner has a
      // counterpart here, and it is then tied to that one. Holes of other owner kinds come over
      // with their references unchanged.
      if (copy.ownerKind == 2) {
        auto it = solidMap.find(copy.solid);
        if (it == solidMap.end()) continue;
        copy.solid = it->second;
        for (HoleFaceRef& f : copy.faces) f.handle = 0;
      } else if (copy.ownerKind == 1) {
        auto it = entityMap.find(copy.geoKey);
        if (it == entityMap.end()) continue;
        copy.geoKey = it->second;
      }
      copy.selected = false;
      copy.groups.clear();
      added.push_back(std::move(copy));
      // Counted after the push, so this is the slot the hole gets when added is appended below in
      // the same order. Skipped holes use up no number.
      const int32_t number = base + int32_t(added.size());
      // GroupsOfHole must be asked now, while the pasted tables are still in place; h is a number
      // from the block and means a different hole once the part's tables are back.
      for (int32_t g : GroupsOfHole(h)) {
        // The first hole of a group brings the group's record with it, and the stored member list
        // is emptied to take the new numbers. A group with no pasted hole never gets here and is
        // not created.
        auto [it, fresh] = joined.try_emplace(g, *GetHoleGroupRec(g));
        if (fresh) it->second.holes.clear();
        it->second.holes.push_back(number);
      }
    }
  }
  HoleFeatureTable() = std::move(holes);
  HoleGroupTable() = std::move(groups);
  if (read != 0) return -1;
  for (HoleFeatureRec& r : added) HoleFeatureTable().push_back(std::move(r));
  for (auto& [number, rec] : joined) {
    // A group number that the part also has adds its holes to that group, which keeps its own name
    // and shown state. A higher one is appended and may change number: with 2 groups in the part,
    // stored groups 2 and 7 become the part's group 2 and a new group 3. The map runs in ascending
    // order, so a group just appended is not taken for a match of a later one.
    if (number <= HoleGroupCount()) {
      std::vector<int32_t>& list = GetHoleGroupRec(number)->holes;
      list.insert(list.end(), rec.holes.begin(), rec.holes.end());
    } else {
      rec.deleted = false;
      HoleGroupTable().push_back(std::move(rec));
    }
  }
  return 0;
}
