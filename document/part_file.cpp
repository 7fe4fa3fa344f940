/*
 * Builds and parses the image of a part file held in memory: the resource part, optional solid
 * data, text blocks, the preview, and a fixed-size trailer at the very end. Building appends the
 * blocks in order, notes where each begins and writes the trailer last; parsing starts from the
 * trailer and checks that the blocks it points to fit the file. Formats 2 to 5 have no text blocks
 * and keep the comment inside the trailer. Single fields pass through FieldReader and FieldWriter,
 * whose call order is the layout. The version numbers are shared file-scope state, and parsing
 * refuses parts newer than the current one.
 */
#include "document/part_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "services/alerts.h"

namespace {

int8_t gFormatVersion = kPartFileFormatVersion;
int16_t gCurrentPartVersion = kPartVersion;
int16_t gOpenedPartVersion = 0;

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Field reader over a span of known length; every read is checked against the span.
class FieldReader {
 public:
  FieldReader(const uint8_t* p, size_t n, bool big) : p_(p), n_(n), big_(big) {}
  // A failure sticks: later reads return zero or null and no seek clears it, so a caller can read
  // a run of fields and test this once at the end.
  bool ok() const { return ok_; }
  void seek(size_t pos) {
    // Seeking to exactly the end is allowed. Keeping pos_ at or below n_ is what stops the n_ -
    // pos_ in the read checks from wrapping around.
    if (pos > n_) ok_ = false;
    else pos_ = pos;
  }
  uint64_t raw(size_t width) {
    if (!ok_ || width > n_ - pos_) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) {
      // For the bytes 34 12 and width 2, little-endian order takes index 1 first and then 0,
      // giving 0x1234; big-endian order takes 0 and then 1, giving 0x3412.
      size_t at = big_ ? i : width - 1 - i;  // most significant byte first into v
      v = (v << 8) | p_[pos_ + at];
    }
    pos_ += width;
    return v;
  }
  uint8_t u8() { return uint8_t(raw(1)); }
  int16_t i16() { return int16_t(uint16_t(raw(2))); }
  uint32_t u32() { return uint32_t(raw(4)); }
  int64_t i64() { return int64_t(raw(8)); }
  double f64() {
    uint64_t bits = raw(8);
    double d;
    // raw has already settled the byte order, so the bits are copied unchanged into the double.
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // Returns a pointer into the span, not a copy, so it lasts only as long as the caller's buffer.
  const uint8_t* bytes(size_t count) {
    if (!ok_ || count > n_ - pos_) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* at = p_ + pos_;
    pos_ += count;
    return at;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  bool big_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// The writing counterpart of FieldReader. It knows no length and checks nothing, so the caller
// must supply a buffer large enough for every field it writes or skips.
class FieldWriter {
 public:
  FieldWriter(uint8_t* p, bool big) : p_(p), big_(big) {}
  void raw(uint64_t v, size_t width) {
    for (size_t i = 0; i < width; ++i) {
      size_t at = big_ ? width - 1 - i : i;  // least significant byte first from v
      p_[pos_ + at] = uint8_t(v >> (8 * i));
    }
    pos_ += width;
  }
  void u8(uint8_t v) { raw(v, 1); }
  void i16(int16_t v) { raw(uint16_t(v), 2); }
  void u32(uint32_t v) { raw(v, 4); }
  void i64(int64_t v) { raw(uint64_t(v), 8); }
  void f64(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    raw(bits, 8);
  }
  void bytes(const void* src, size_t n) {
    std::memcpy(p_ + pos_, src, n);
    pos_ += n;
  }
  void zeros(size_t n) {
    std::memset(p_ + pos_, 0, n);
    pos_ += n;
  }
  void skip(size_t n) { pos_ += n; }
  size_t pos() const { return pos_; }

 private:
  uint8_t* p_;
  bool big_;
  size_t pos_ = 0;
};

// A counted string: a length byte, then that many bytes, all inside the field.
bool ReadCountedString(FieldReader& r, uint8_t* field, size_t fieldSize) {
  // The whole field is consumed whatever the string's length, so the next field starts at its
  // fixed position.
  const uint8_t* at = r.bytes(fieldSize);
  // The count byte takes one byte of the field, so the text can fill at most fieldSize - 1. A
  // larger count does not mark the reader as failed; the caller has to test the result.
  if (!at || at[0] > fieldSize - 1) return false;
  std::memset(field, 0, fieldSize);
  std::memcpy(field, at, size_t(at[0]) + 1);
  return true;
}

void WriteCountedString(FieldWriter& w, const uint8_t* field, size_t fieldSize) {
  // The whole field is written out of this buffer, so fieldSize must not exceed 30. Starting from
  // zeros also pads the bytes after the text.
  uint8_t buf[30] = {};
  size_t n = field[0] > fieldSize - 1 ? fieldSize - 1 : field[0];  // never more than the field
  buf[0] = uint8_t(n);
  std::memcpy(buf + 1, field + 1, n);
  w.bytes(buf, fieldSize);
}

bool ReadInfoFields(FieldReader& r, trPartInfo& info) {
  // Fields are decoded into a local copy, so info stays untouched if a string is bad or the span
  // runs out.
  trPartInfo t{};
  if (!ReadCountedString(r, t.material, sizeof t.material) ||
      !ReadCountedString(r, t.materialGroup, sizeof t.materialGroup) ||
      !ReadCountedString(r, t.materialSubKey, sizeof t.materialSubKey))
    return false;
  t.machineType = r.i16();
  t.units = r.u8();
  t.carriedByte = r.u8();
  for (size_t i = 0; i < sizeof t.point / sizeof(double); ++i) t.point[i] = r.f64();
  for (size_t i = 0; i < sizeof t.stock / sizeof(double); ++i) t.stock[i] = r.f64();
  t.latheX = r.f64();
  t.radiusDisplay = r.u8();
  t.latheClearanceFlag = r.u8();
  t.latheClearance = r.f64();
  t.autoClearance1 = r.u8();
  t.autoClearance2 = r.u8();
  t.machineType2 = r.i16();
  t.toleranceFlag = r.u8();
  for (size_t i = 0; i < sizeof t.tolerance / sizeof(double); ++i) t.tolerance[i] = r.f64();
  if (!r.ok()) return false;
  info = t;
  return true;
}

// The fields that older part versions did not have or stored differently.
void FixUpPartInfo(trPartInfo& info, int16_t partVersion) {
  // This has to come before the clearance default below, which picks its value by testing for
  // units equal to 1.
  if (info.units > 1) info.units = 1;
  // The limits add up: a version 30 part skips this line and the next but gets the fixes for 39,
  // 41 and 200. Version 17 gets them all, and since machineType is set here first, machineType2
  // below copies the corrected value.
  if (partVersion < 18) info.machineType = 1;
  if (partVersion < 22) info.radiusDisplay = 1;
  if (partVersion < 39) {
    info.latheClearanceFlag = 0;
    // Both values are the same distance: 0.01 inch times 25.4 is 0.254 mm.
    info.latheClearance = info.units == 1 ? 0.01 : 0.254;
  }
  if (partVersion < 41) info.autoClearance1 = info.autoClearance2 = 1;
  if (partVersion < 200) info.machineType2 = info.machineType;
}

uint32_t ReadLE32(const uint8_t* p) {
  // Each byte is widened before the shift, so a top byte of 0x80 or more does not shift into the
  // sign bit of an int.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

int8_t GetPartFormatVersion() { return gFormatVersion; }
void SetPartFormatVersion(int8_t version) { gFormatVersion = version; }
int16_t GetCurrentPartVersion() { return gCurrentPartVersion; }
void SetCurrentPartVersion(int16_t version) { gCurrentPartVersion = version; }
int16_t GetOpenedPartVersion() { return gOpenedPartVersion; }
void SetOpenedPartVersion(int16_t version) { gOpenedPartVersion = version; }
int16_t GetReadPartVersion() { return gOpenedPartVersion; }
int16_t GetWritePartVersion() { return GetCurrentPartVersion(); }

trPartInfo DefaultPartInfo(uint8_t units) {
  trPartInfo info{};
  const bool inch = units == 1;
  info.machineType = 1;
  info.units = inch ? 1 : 0;
  info.carriedByte = 1;
  const double stock[6] = {-5, 5, -5, 5, -5, 5};  // each maximum below its minimum: no stock yet
  std::memcpy(info.stock, stock, sizeof stock);
  info.latheX = 5.1;
  info.latheClearance = 0.01;
  info.autoClearance1 = info.autoClearance2 = 1;
  info.machineType2 = info.machineType;
  info.toleranceFlag = 1;
  info.tolerance[0] = inch ? 0.001 : 0.03;
  info.tolerance[1] = inch ? 0.0001 : 0.003;
  info.tolerance[2] = inch ? 0.005 : 0.127;
  SetDefaultMaterialKeys(info);
  return info;
}

namespace {

// A counted string of the language file into a counted field (cut to the field).
void SetCountedField(uint8_t* field, size_t fieldSize, int16_t list, int16_t index) {
  char text[256];
  getlocalresstr(text, list, index);
  const size_t n = std::min(std::strlen(text), fieldSize - 1);
  std::memset(field, 0, fieldSize);
  field[0] = uint8_t(n);
  std::memcpy(field + 1, text, n);
}

}  // namespace

void SetDefaultMaterialKeys(trPartInfo& info) {
  // The keys come from entries 4, 5 and 6 of list 0 in the language file, so the defaults vary
  // with the language in use.
  SetCountedField(info.material, sizeof info.material, 0, 4);
  SetCountedField(info.materialGroup, sizeof info.materialGroup, 0, 5);
  SetCountedField(info.materialSubKey, sizeof info.materialSubKey, 0, 6);
}

// Writes the fields in exactly the order ReadInfoFields reads them. Nothing in the data marks a
// field, so the two must change together. The buffer must hold sizeof(trPartInfo) bytes.
void EncodePartInfo(const trPartInfo& t, uint8_t* out, bool bigEndian) {
  FieldWriter w(out, bigEndian);
  WriteCountedString(w, t.material, sizeof t.material);
  WriteCountedString(w, t.materialGroup, sizeof t.materialGroup);
  WriteCountedString(w, t.materialSubKey, sizeof t.materialSubKey);
  w.i16(t.machineType);
  w.u8(t.units);
  w.u8(t.carriedByte);
  for (size_t i = 0; i < sizeof t.point / sizeof(double); ++i) w.f64(t.point[i]);
  for (size_t i = 0; i < sizeof t.stock / sizeof(double); ++i) w.f64(t.stock[i]);
  w.f64(t.latheX);
  w.u8(t.radiusDisplay);
  w.u8(t.latheClearanceFlag);
  w.f64(t.latheClearance);
  w.u8(t.autoClearance1);
  w.u8(t.autoClearance2);
  w.i16(t.machineType2);
  w.u8(t.toleranceFlag);
  for (size_t i = 0; i < sizeof t.tolerance / sizeof(double); ++i) w.f64(t.tolerance[i]);
}

// Gives the stored values as they are, without the corrections for old part versions that
// ReadPartInfo applies. Input longer than the structure is accepted and the rest ignored.
bool DecodePartInfo(const uint8_t* in, size_t len, trPartInfo& info, std::string* error,
                    bool bigEndian) {
  if (!in || len < sizeof(trPartInfo)) {
    SetError(error, "Damaged part: the part information is truncated");
    return false;
  }
  FieldReader r(in, sizeof(trPartInfo), bigEndian);
  // The length was checked above, so the only failure left is a count byte too large for its
  // field, which is what the message says.
  if (!ReadInfoFields(r, info)) {
    SetError(error, "Damaged part: a material key is longer than its field");
    return false;
  }
  return true;
}

// The field widths must add up to the positions ParsePartFile seeks to: text offsets from 238,
// part information at 262, solid offset at 836, part version at 844 and preview size at 850. The
// order is little-endian throughout.
void EncodePartTrailer(const PartTrailer& t, uint8_t* out) {
  FieldWriter w(out, false);
  w.bytes(t.signature, 4);
  w.u8(uint8_t(t.formatVersion));
  w.u8(t.shortPartVersion);
  w.u8(t.legacyComment);
  w.zeros(sizeof t.zero7);
  w.i64(t.commentOffset);
  w.i64(t.notesOffset);
  w.i64(t.mtkNameOffset);
  EncodePartInfo(t.info, out + w.pos());
  // EncodePartInfo wrote this region through a writer of its own, so this one must be moved past
  // it by hand.
  w.skip(sizeof(trPartInfo));
  w.zeros(sizeof t.reserved473);
  w.i64(t.solidOffset);
  w.i16(t.partVersion);
  w.zeros(sizeof t.reserved846);
  w.u32(t.previewSize);
}

int16_t ReadPartSignature(const uint8_t* trailer, size_t len) {
  if (!trailer || len < 4) return kPartSigNone;
  // Comparing four bytes includes the literal's terminating zero, so the three letters alone are
  // not enough.
  if (std::memcmp(trailer, "MAC", 4) == 0) return kPartSigMAC;
  if (std::memcmp(trailer, "DOS", 4) == 0) return kPartSigDOS;
  return kPartSigNone;
}

// The version is signed, so a stored byte of 128 or more reads as negative and is refused too.
bool IsSupportedPartFormat(int8_t formatVersion) { return formatVersion > 1; }

// A quick test of both ends of the file only; the blocks between them are checked by
// ParsePartFile.
bool IsValidPartFile(const uint8_t* data, size_t len) {
  return data && len >= kPartTrailerSize && std::memcmp(data, "RFIL", 4) == 0 &&
         ReadPartSignature(data + len - kPartTrailerSize, kPartTrailerSize) != kPartSigNone;
}

bool ReadPartInfo(const uint8_t* trailer, size_t len, int16_t& kind, int8_t& formatVersion,
                  int16_t& partVersion, trPartInfo& info, std::string* error) {
  const int16_t sig = ReadPartSignature(trailer, len);
  // A missing signature is not an error here: the result is true and info is left alone, so
  // callers must look at kind before using the rest.
  if (sig == kPartSigNone) {
    kind = sig;
    formatVersion = 0;
    partVersion = 0;
    return true;
  }
  if (len < kPartTrailerSize) {
    SetError(error, "Damaged part: the trailer block is truncated");
    return false;
  }
  // Big-endian trailers are decoded here, although ParsePartFile later refuses to open such files.
  FieldReader r(trailer, kPartTrailerSize, sig == kPartSigMAC);
  r.seek(4);
  const int8_t format = int8_t(r.u8());
  int16_t version = r.u8();
  // Starting from the caller's values means that formats 0 and 1, which skip the block below, hand
  // info back unchanged.
  trPartInfo t = info;
  if (format > 1) {
    // From format 4 the version is a 16-bit field at 844, which replaces the single byte read
    // above. It must be known before FixUpPartInfo, which decides by it.
    if (format >= 4) {
      r.seek(844);
      version = r.i16();
    }
    r.seek(262);
    if (!ReadInfoFields(r, t)) {
      SetError(error, "Damaged part: a material key is longer than its field");
      return false;
    }
    FixUpPartInfo(t, version);
  }
  kind = sig;
  formatVersion = format;
  partVersion = version;
  info = t;
  return true;
}

std::vector<uint8_t> EncodeWideTextBlock(const std::u16string& text) {
  // The stored length counts the terminating zero but not its own four bytes. The text "AB" makes
  // 3 units, a length of 6 and a block of 10 bytes; empty text still takes 6 bytes.
  const size_t units = text.size() + 1;
  std::vector<uint8_t> out(4 + 2 * units, 0);
  FieldWriter w(out.data(), false);
  w.u32(uint32_t(2 * units));
  for (char16_t c : text) w.raw(uint16_t(c), 2);
  w.raw(0, 2);
  return out;
}

std::vector<uint8_t> EncodeMtkNameBlock(const std::string& name) {
  std::vector<uint8_t> out(2 + name.size() + 1, 0);
  FieldWriter w(out.data(), false);
  // The count includes the final zero: "abc" stores 4 and takes 6 bytes in all. It is an unsigned
  // 16-bit number when read back, so counts above 32,767 survive the cast.
  w.i16(int16_t(uint16_t(name.size() + 1)));
  w.bytes(name.data(), name.size());
  w.u8(0);
  return out;
}

bool BuildPartFile(const uint8_t* resPart, size_t resLen, const PartFileContent& c,
                   int16_t partVersion, std::vector<uint8_t>& out, std::string* error) {
  if (!resPart || resLen < 4 || std::memcmp(resPart, "RFIL", 4) != 0) {
    SetError(error, "Cannot write the part: the resource part is not a resource file");
    return false;
  }
  // Readers of older programs take only the low 31 bits of the solid offset.
  if (!c.solidData.empty() && resLen > size_t(std::numeric_limits<int32_t>::max())) {
    SetError(error, "Cannot write the part: the solid data would begin past 2 GB");
    return false;
  }
  // Keeps the byte length 2 * (size + 1) within the 32-bit field: the longest text let through has
  // 2,147,483,645 units, which makes 4,294,967,292 bytes.
  if (c.comment.size() >= (std::numeric_limits<uint32_t>::max() - 2) / 2 ||
      c.notes.size() >= (std::numeric_limits<uint32_t>::max() - 2) / 2) {
    SetError(error, "Cannot write the part: the comment or notes are too long");
    return false;
  }
  if (c.mtkFileName.size() + 1 > std::numeric_limits<uint16_t>::max()) {
    SetError(error, "Cannot write the part: the machine file name is too long");
    return false;
  }
  if (c.preview.size() > std::numeric_limits<uint32_t>::max()) {
    SetError(error, "Cannot write the part: the preview is too large");
    return false;
  }
  // The image grows in a local vector and is swapped into out at the end, so a refusal leaves out
  // as it was.
  std::vector<uint8_t> file(resPart, resPart + resLen);
  PartTrailer t{};
  std::memcpy(t.signature, "DOS", 4);
  t.formatVersion = kPartFileFormatVersion;
  t.shortPartVersion = kShortPartVersionFormat6;
  // Zero stands for no solid data. It cannot be mistaken for a real offset, since the resource
  // part ahead of it has at least four bytes.
  t.solidOffset = c.solidData.empty() ? 0 : int64_t(file.size());
  file.insert(file.end(), c.solidData.begin(), c.solidData.end());
  // Each offset is the size of the file just before its block is appended. With a 100-byte
  // resource part, no solid data, the comment "AB", empty notes and the name "abc", the comment
  // begins at 100, the notes at 110, the name at 116 and the preview at 122. The parser requires
  // these blocks to touch, so nothing may be inserted between them.
  t.commentOffset = int64_t(file.size());
  const std::vector<uint8_t> comment = EncodeWideTextBlock(c.comment);
  file.insert(file.end(), comment.begin(), comment.end());
  t.notesOffset = int64_t(file.size());
  const std::vector<uint8_t> notes = EncodeWideTextBlock(c.notes);
  file.insert(file.end(), notes.begin(), notes.end());
  t.mtkNameOffset = int64_t(file.size());
  const std::vector<uint8_t> mtk = EncodeMtkNameBlock(c.mtkFileName);
  file.insert(file.end(), mtk.begin(), mtk.end());
  // No offset is stored for the preview; a reader finds it as whatever lies between the name block
  // and the trailer.
  file.insert(file.end(), c.preview.begin(), c.preview.end());
  t.previewSize = uint32_t(c.preview.size());
  t.info = c.info;
  t.partVersion = partVersion;
  const size_t at = file.size();
  file.resize(at + kPartTrailerSize);
  EncodePartTrailer(t, file.data() + at);
  out.swap(file);
  return true;
}

namespace {

// A wide text block at `offset` that must end at or before `limit`; returns its end.
bool ReadWideTextBlock(const uint8_t* data, uint64_t offset, uint64_t limit, std::u16string& text,
                       uint64_t& end) {
  // Testing offset against limit first keeps the subtraction from wrapping.
  if (offset > limit || limit - offset < 4) return false;
  const uint64_t length = ReadLE32(data + offset);
  if (length < 2 || length % 2 != 0 || length > limit - offset - 4) return false;
  std::u16string s;
  const uint8_t* p = data + offset + 4;
  for (uint64_t i = 0; i < length; i += 2) {
    const char16_t u = char16_t(p[i] | (p[i + 1] << 8));
    // Text ends at the first zero, but the block's end below comes from the stored length, so an
    // early zero does not shift the block that follows.
    if (u == 0) break;
    s.push_back(u);
  }
  text.swap(s);
  end = offset + 4 + length;
  return true;
}

}  // namespace

bool ParsePartFile(const uint8_t* data, size_t len, PartFileLayout& out, std::string* error,
                   bool previewOptional) {
  // The extra four bytes leave room for the resource mark at the start, and ensure that
  // trailerStart - 4 further down cannot go below zero.
  if (!data || len < kPartTrailerSize + 4) {
    SetError(error, "Not a part file: too short to hold a trailer block");
    return false;
  }
  const uint64_t trailerStart = len - kPartTrailerSize;
  const uint8_t* trailer = data + trailerStart;
  PartFileLayout l;
  std::string why;
  if (!ReadPartInfo(trailer, kPartTrailerSize, l.kind, l.formatVersion, l.partVersion, l.info,
                    &why)) {
    SetError(error, why);
    return false;
  }
  if (l.kind == kPartSigNone) {
    SetError(error, std::memcmp(data, "RFIL", 4) == 0
                        ? "Old part format 0: it must be converted before it is read"
                        : "Not a part file: no part signature");
    return false;
  }
  if (std::memcmp(data, "RFIL", 4) != 0) {
    SetError(error, "Damaged part: the file does not begin with its resource part");
    return false;
  }
  if (l.kind == kPartSigMAC) {
    SetError(error, "Big-endian (\"MAC\") part files cannot be opened without conversion");
    return false;
  }
  if (!IsSupportedPartFormat(l.formatVersion)) {
    SetError(error, "Old part format: it must be converted before it is read");
    return false;
  }
  if (l.formatVersion > kPartFileFormatVersion) {
    SetError(error, "The part file format is newer than this program's");
    return false;
  }
  if (l.partVersion > GetCurrentPartVersion()) {
    SetError(error, "The part was saved by a newer version of the program");
    return false;
  }

  FieldReader r(trailer, kPartTrailerSize, false);
  uint64_t blocksStart;  // where the blocks after the solid data begin
  if (l.formatVersion >= 6) {
    r.seek(238);
    const int64_t commentOffset = r.i64();
    const int64_t notesOffset = r.i64();
    const int64_t mtkOffset = r.i64();
    r.seek(836);
    const int64_t solidOffset = r.i64();
    r.seek(850);
    l.previewSize = r.u32();
    // Offsets below 4, negative ones included, are refused before the casts to unsigned. The notes
    // and name offsets need no upper limit here, because they must equal the ends of the blocks
    // before them.
    if (commentOffset < 4 || uint64_t(commentOffset) > trailerStart || notesOffset < 4 ||
        mtkOffset < 4) {
      SetError(error, "Damaged part: a text block offset lies outside the file");
      return false;
    }
    uint64_t commentEnd, notesEnd;
    if (!ReadWideTextBlock(data, uint64_t(commentOffset), trailerStart, l.comment, commentEnd) ||
        uint64_t(notesOffset) != commentEnd ||
        !ReadWideTextBlock(data, uint64_t(notesOffset), trailerStart, l.notes, notesEnd) ||
        uint64_t(mtkOffset) != notesEnd) {
      SetError(error, "Damaged part: the comment or notes block does not fit the file");
      return false;
    }
    const uint64_t mtk = uint64_t(mtkOffset);
    // The name offset equals the end of the notes, which lies at or before the trailer, so this
    // subtraction cannot wrap.
    if (trailerStart - mtk < 2) {
      SetError(error, "Damaged part: the machine file name block does not fit the file");
      return false;
    }
    const uint64_t nameLen = uint16_t(data[mtk] | (data[mtk + 1] << 8));
    if (nameLen < 1 || nameLen > trailerStart - mtk - 2) {
      SetError(error, "Damaged part: the machine file name block does not fit the file");
      return false;
    }
    const char* name = reinterpret_cast<const char*>(data + mtk + 2);
    l.mtkFileName.assign(name, strnlen(name, nameLen));
    const uint64_t mtkEnd = mtk + 2 + nameLen;
    // The preview must fill the gap up to the trailer exactly. On a mismatch the caller chooses:
    // fail, or go on with the preview dropped and the flag set.
    if (l.previewSize != trailerStart - mtkEnd) {
      if (!previewOptional) {
        SetError(error, "Damaged part: the preview size does not match the file");
        return false;
      }
      l.previewSize = 0;
      l.previewDropped = true;
    }
    // The solid data must start after the four-byte mark and no later than the comment, which is
    // where it ends.
    if (solidOffset < 0 || (solidOffset > 0 && (solidOffset < 4 || solidOffset > commentOffset))) {
      SetError(error, "Damaged part: the solid offset lies outside the file");
      return false;
    }
    l.solidOffset = uint64_t(solidOffset);
    blocksStart = uint64_t(commentOffset);
    l.previewOffset = l.previewDropped ? trailerStart : mtkEnd;
  } else {
    // Formats 2 to 5: no text blocks; the comment lives in the trailer.
    r.seek(6);
    const uint8_t* comment = r.bytes(256);
    const size_t n = strnlen(reinterpret_cast<const char*>(comment), 256);
    // A result of 256 means that no zero was found in the field, so the comment has no end.
    if (n == 256) {
      SetError(error, "Damaged part: the comment in the trailer block is not terminated");
      return false;
    }
    l.legacyComment.assign(reinterpret_cast<const char*>(comment), n);
    r.seek(846);
    // These formats keep a 32-bit solid offset at 846, with the preview size right behind it.
    const uint32_t solidOffset = r.u32();
    l.previewSize = r.u32();
    if (l.previewSize > trailerStart - 4) {
      if (!previewOptional) {
        SetError(error, "Damaged part: the preview size does not match the file");
        return false;
      }
      l.previewSize = 0;
      l.previewDropped = true;
    }
    // Only the size is stored, so the position is counted back from the trailer. With the trailer
    // at 1000, a preview size of 200 and a solid offset of 300, the resource part ends at 300, the
    // solid data runs from 300 to 800 and the preview from 800 to 1000. If the preview was
    // dropped, the solid data runs on to 1000.
    l.previewOffset = trailerStart - l.previewSize;
    if (solidOffset > 0 && (solidOffset < 4 || solidOffset > l.previewOffset)) {
      SetError(error, "Damaged part: the solid offset lies outside the file");
      return false;
    }
    l.solidOffset = solidOffset;
    blocksStart = l.previewOffset;
  }
  l.resourceEnd = l.solidOffset ? l.solidOffset : blocksStart;
  l.solidEnd = l.solidOffset ? blocksStart : 0;
  out = std::move(l);
  return true;
}

namespace {

// The legacy comment of the older trailers: line feeds removed, 8-bit (Latin-1; '?' for what
// has no such byte), at most 255 bytes.
std::string LegacyCommentText(const std::u16string& comment) {
  std::string out;
  for (char16_t c : comment) {
    // Stopping at 255 leaves the last byte of the trailer's 256-byte field for the terminating
    // zero, which the parser insists on.
    if (out.size() == 255) break;
    if (c == u'\n') continue;
    out.push_back(c < 0x100 ? char(uint8_t(c)) : '?');
  }
  return out;
}

void PutLE(uint8_t* p, uint64_t v, size_t width) {
  for (size_t i = 0; i < width; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

bool BuildOldPartFile(const uint8_t* resPart, size_t resLen, const PartFileContent& c,
                      int8_t formatVersion, int16_t partVersion, std::vector<uint8_t>& out,
                      std::string* error) {
  auto fail = [&](const char* text) {
    if (error) *error = text;
    return false;
  };
  // Format 6 and later have text blocks and belong to BuildPartFile.
  if (formatVersion < 2 || formatVersion > 5) return fail("Cannot write a part of that format");
  if (!resPart || resLen < 4 || std::memcmp(resPart, "RFIL", 4) != 0)
    return fail("Cannot write the part: the resource part is not a resource file");
  const uint64_t total = uint64_t(resLen) + c.solidData.size() + c.preview.size();
  if (!c.solidData.empty() && resLen > std::numeric_limits<uint32_t>::max())
    return fail("Cannot write the part: the solid data would begin past 4 GB");
  if (c.preview.size() > std::numeric_limits<uint32_t>::max() || total > SIZE_MAX / 2)
    return fail("Cannot write the part: the preview is too large");
  std::vector<uint8_t> file(resPart, resPart + resLen);
  const uint32_t solidOffset = c.solidData.empty() ? 0 : uint32_t(resLen);
  file.insert(file.end(), c.solidData.begin(), c.solidData.end());
  // The preview goes last, directly before the trailer, because its position is worked out from
  // the trailer and its size.
  file.insert(file.end(), c.preview.begin(), c.preview.end());
  const size_t t = file.size();
  file.resize(t + kPartTrailerSize, 0);
  uint8_t* p = file.data() + t;
  std::memcpy(p, "DOS", 4);
  p[4] = uint8_t(formatVersion);
  // The byte holds the version only for formats 2 and 3 and versions 0 to 126: format 3 with
  // version 40 stores 40. Format 4 with version 40 stores 127 here and puts 40 in the 16-bit field
  // at 844.
  p[5] = (partVersion > 126 || partVersion < 0 || formatVersion > 3) ? 127 : uint8_t(partVersion);
  const std::string legacy = LegacyCommentText(c.comment);
  std::memcpy(p + 6, legacy.data(), legacy.size());  // zero-terminated by the cleared block
  EncodePartInfo(c.info, p + 262);
  if (formatVersion >= 4) PutLE(p + 844, uint16_t(partVersion), 2);
  PutLE(p + 846, solidOffset, 4);
  PutLE(p + 850, c.preview.size(), 4);
  out.swap(file);
  return true;
}

