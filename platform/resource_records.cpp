/*
 * Converts user-interface resource records to packed bytes and back, field by field, so the layout
 * does not depend on host byte order or struct padding. The record encoders append to a Writer and
 * hand over its buffer with Take; the decoders pull the same fields in the same order from a
 * Reader. A failed read makes the Reader stay failed and return zeros or empty strings, so a
 * decoder can read a run of fields and test ok() once. Decoders fill a local record and assign it
 * to the output after that test. The last-error variable is separate: the codecs do not set it.
 */
#include "platform/resource_records.h"

#include <algorithm>
#include <cstring>

namespace {

class Writer {
 public:
  // reserve is capacity alone; the size of the result comes from what is written.
  explicit Writer(size_t reserve = 0) { out_.reserve(reserve); }
  void U8(uint8_t v) { out_.push_back(v); }
  // Low byte first: 0x1234 is stored as 34 12. The wider writes build on this one.
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void I16(int16_t v) { U16(uint16_t(v)); }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void U64(uint64_t v) {
    U32(uint32_t(v));
    U32(uint32_t(v >> 32));
  }
  void Rect(const RecRect& r) {
    I16(r.top);
    I16(r.left);
    I16(r.bottom);
    I16(r.right);
  }
  void Bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }
  // Length byte and at most 255 bytes of text.
  void PStr(const std::string& s) {
    // The length has to fit its byte, so a text of 300 bytes is stored as length 255 and its first
    // 255 bytes.
    size_t n = std::min<size_t>(s.size(), 255);
    U8(uint8_t(n));
    Bytes(s.data(), n);
  }
  // Pads (or cuts, never: callers write fixed parts only up to the size) to an exact size.
  void PadTo(size_t size) {
    if (out_.size() < size) Zeros(size - out_.size());
  }
  size_t size() const { return out_.size(); }
  // Moves the buffer out, so this is the last call on a writer.
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

// Reads a byte range; every read checks the remaining length first and turns the reader
// into the failed state instead of reading past the end.
class Reader {
 public:
  // A null pointer counts as zero bytes, whatever n says, so the first read that needs data fails.
  Reader(const void* p, size_t n) : p_(static_cast<const uint8_t*>(p)), n_(p ? n : 0) {}
  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t left() const { return ok_ ? n_ - pos_ : 0; }
  // Checks without consuming. pos_ stays at or below n_, so the subtraction cannot wrap, whereas
  // pos_ + k could for a huge k.
  bool Need(size_t k) {
    if (!ok_ || k > n_ - pos_) ok_ = false;
    return ok_;
  }
  uint8_t U8() {
    if (!Need(1)) return 0;
    return p_[pos_++];
  }
  uint16_t U16() {
    if (!Need(2)) return 0;
    uint16_t v = uint16_t(p_[pos_] | (p_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  int16_t I16() { return int16_t(U16()); }
  uint32_t U32() {
    // Separate statements fix the order of the two reads; inside one expression the order would be
    // unspecified.
    uint32_t lo = U16();
    uint32_t hi = U16();
    return lo | (hi << 16);
  }
  int32_t I32() { return int32_t(U32()); }
  uint64_t U64() {
    uint64_t lo = U32();
    uint64_t hi = U32();
    return lo | (hi << 32);
  }
  RecRect Rect() {
    RecRect r;
    r.top = I16();
    r.left = I16();
    r.bottom = I16();
    r.right = I16();
    return r;
  }
  std::string Bytes(size_t k) {
    if (!Need(k)) return {};
    std::string s(reinterpret_cast<const char*>(p_ + pos_), k);
    pos_ += k;
    return s;
  }
  // On failure dst is left as it was.
  void Copy(void* dst, size_t k) {
    if (!Need(k)) return;
    std::memcpy(dst, p_ + pos_, k);
    pos_ += k;
  }
  std::string PStr() {
    // If the length byte is missing, k is 0 and the failed state makes the result empty.
    uint8_t k = U8();
    return Bytes(k);
  }
  void Skip(size_t k) {
    if (Need(k)) pos_ += k;
  }
  // Moves to an absolute offset; the end itself is allowed, anything beyond it fails.
  void Seek(size_t at) {
    if (!ok_ || at > n_) {
      ok_ = false;
      return;
    }
    pos_ = at;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// One value shared by all callers, kept until the next SetResRecordError.
OSErr gRecordError = noErr;

}  // namespace

OSErr ResRecordError() { return gRecordError; }
void SetResRecordError(OSErr err) { gRecordError = err; }

int16_t DitlItem::ResourceID() const {
  if (data.size() != 2) return 0;
  // The uint8_t casts stop sign extension where char is signed: bytes 80 00 must give 128, not a
  // negative number.
  return int16_t(uint8_t(data[0]) | (uint8_t(data[1]) << 8));
}

// The inverse of ResourceID: 300 is 0x012C and becomes the bytes 2C 01.
std::string DitlItem::IdData(int16_t id) {
  std::string s(2, '\0');
  s[0] = char(uint16_t(id) & 0xFF);
  s[1] = char(uint16_t(id) >> 8);
  return s;
}

// ---- 'WIND' ----

std::vector<uint8_t> EncodeWind(const WindRecord& r) {
  Writer w(kWindRecordMinSize + r.title.size());
  w.Rect(r.bounds);
  w.I16(r.procID);
  // The two flags take a full word each here, while 'DLOG' stores them as single bytes.
  w.I16(r.visible ? 1 : 0);
  w.I16(r.goAway ? 1 : 0);
  w.I32(r.refCon);
  w.PStr(r.title);
  // This word completes the fixed part: 8 + 2 + 2 + 2 + 4 + 1 + 2 = 21 bytes around the title.
  w.I16(0);
  return w.Take();
}

OSErr DecodeWind(const void* bytes, size_t size, WindRecord* out) {
  Reader rd(bytes, size);
  WindRecord r;
  r.bounds = rd.Rect();
  r.procID = rd.I16();
  r.visible = rd.I16() != 0;
  r.goAway = rd.I16() != 0;
  r.refCon = rd.I32();
  r.title = rd.PStr();
  rd.Skip(2);  // the closing zero word
  if (!rd.ok()) return badExtResource;
  *out = std::move(r);
  return noErr;
}

// ---- 'DLOG' ----

std::vector<uint8_t> EncodeDlog(const DlogRecord& r) {
  Writer w(kDlogRecordSize);
  w.Rect(r.bounds);
  w.I16(r.procID);
  w.U8(r.visible ? 1 : 0);
  w.U8(0);
  w.U8(r.goAway ? 1 : 0);
  w.Zeros(3);
  w.I32(r.refCon);
  w.I16(r.itemsID);
  w.PStr(r.title);
  // The fields before the title take 22 bytes and the title field 256, which makes 278. Zeros fill
  // what the title leaves free.
  w.PadTo(kDlogRecordSize);
  return w.Take();
}

OSErr DecodeDlog(const void* bytes, size_t size, DlogRecord* out) {
  Reader rd(bytes, size);
  // The whole record has to be present, even if a short title would end well before it.
  if (!rd.Need(kDlogRecordSize)) return badExtResource;
  DlogRecord r;
  r.bounds = rd.Rect();
  r.procID = rd.I16();
  r.visible = rd.U8() != 0;
  rd.Skip(1);
  r.goAway = rd.U8() != 0;
  rd.Skip(3);
  r.refCon = rd.I32();
  r.itemsID = rd.I16();
  r.title = rd.PStr();  // at most 255 bytes: always inside the 256-byte field
  if (!rd.ok()) return badExtResource;
  *out = std::move(r);
  return noErr;
}

// ---- 'DITL' ----

std::vector<uint8_t> EncodeDitl(const DitlRecord& r) {
  if (r.items.size() > kDitlMaxItems) return {};
  Writer w;
  // An empty list is stored as -1, and the limit of 32768 items as 32767, the largest int16.
  w.I16(int16_t(int32_t(r.items.size()) - 1));
  for (const DitlItem& it : r.items) {
    w.U32(it.placeholder);
    w.Rect(it.rect);
    w.U8(it.kind);
    size_t n = std::min<size_t>(it.data.size(), 255);
    w.U8(uint8_t(n));
    w.Bytes(it.data.data(), n);
    // The part before the data is 14 bytes, so the data length alone decides the parity: "abc"
    // takes 14 + 3 + 1 = 18 bytes.
    if (n & 1) w.U8(0);  // the next item starts on an even offset
  }
  return w.Take();
}

OSErr DecodeDitl(const void* bytes, size_t size, DitlRecord* out) {
  Reader rd(bytes, size);
  int16_t countMinusOne = rd.I16();
  if (!rd.ok() || countMinusOne < -1) return badExtResource;
  size_t count = size_t(int32_t(countMinusOne) + 1);
  // Every item takes at least 14 bytes: a count beyond the data is corrupt, not a reason to
  // reserve memory for it.
  if (count > rd.left() / 14) return badExtResource;
  DitlRecord r;
  r.items.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    DitlItem it;
    it.placeholder = rd.U32();
    it.rect = rd.Rect();
    it.kind = rd.U8();
    uint8_t n = rd.U8();
    it.data = rd.Bytes(n);
    if (!rd.ok()) return badExtResource;
    // The filler byte after odd data; a writer may leave it off the last item.
    if ((n & 1) && (rd.left() > 0 || i + 1 < count)) rd.Skip(1);
    if (!rd.ok()) return badExtResource;
    r.items.push_back(std::move(it));
  }
  *out = std::move(r);
  return noErr;
}

// ---- 'CNTL' ----

std::vector<uint8_t> EncodeCntl(const CntlRecord& r) {
  Writer w(kCntlRecordSize);
  w.Zeros(16);
  w.Rect(r.rect);
  w.I16(r.resID);
  w.U8(r.visible ? 1 : 0);
  w.U8(0);
  w.I16(r.max);
  w.I16(r.min);
  w.I32(0);
  w.I32(r.procID);
  // Bytes 40 to 63 are zero, which puts the title at offset 64, where DecodeCntl seeks it.
  w.Zeros(24);
  w.PStr(r.title);
  w.PadTo(kCntlRecordSize);
  return w.Take();
}

OSErr DecodeCntl(const void* bytes, size_t size, CntlRecord* out) {
  Reader rd(bytes, size);
  if (!rd.Need(kCntlRecordSize)) return badExtResource;
  CntlRecord r;
  rd.Skip(16);
  r.rect = rd.Rect();
  r.resID = rd.I16();
  r.visible = rd.U8() != 0;
  rd.Skip(1);
  r.max = rd.I16();
  r.min = rd.I16();
  rd.Skip(4);
  r.procID = rd.I32();
  rd.Seek(64);
  r.title = rd.PStr();  // 64 + 1 + 255 = 320: inside the record
  if (!rd.ok()) return badExtResource;
  *out = std::move(r);
  return noErr;
}

// ---- 'MENU' ----

std::vector<uint8_t> EncodeStrList(const std::vector<std::string>& items) {
  std::vector<uint8_t> out;
  // The count goes low byte first: a list holding just "ab" becomes 01 00 02 61 62.
  out.push_back(uint8_t(items.size() & 0xFF));
  out.push_back(uint8_t((items.size() >> 8) & 0xFF));
  for (const std::string& s : items) {
    const size_t n = s.size() < 255 ? s.size() : 255;
    out.push_back(uint8_t(n));
    out.insert(out.end(), s.begin(), s.begin() + std::ptrdiff_t(n));
  }
  return out;
}

std::vector<uint8_t> EncodeMenu(const MenuRecord& r) {
  Writer w(kMenuRecordHeadSize + 1 + r.title.size() + 1);
  w.I16(r.menuID);
  w.I16(r.width);
  w.I16(r.height);
  // This word brings mdefValue to offset 8; with the flags after it the head ends at 20.
  w.I16(0);
  w.U64(r.mdefValue);
  w.I32(r.enableFlags);
  w.PStr(r.title);
  for (const MenuItemRecord& it : r.items) {
    // One empty text discards the whole menu, not just that item.
    if (it.text.empty()) return {};  // its zero length byte would end the list
    w.PStr(it.text);
    w.U8(it.icon);
    w.U8(it.key);
    w.U8(it.mark);
    w.U8(it.style);
  }
  w.U8(0);
  return w.Take();
}

OSErr DecodeMenu(const void* bytes, size_t size, MenuRecord* out) {
  Reader rd(bytes, size);
  MenuRecord r;
  r.menuID = rd.I16();
  r.width = rd.I16();
  r.height = rd.I16();
  rd.Skip(2);
  r.mdefValue = rd.U64();
  r.enableFlags = rd.I32();
  r.title = rd.PStr();
  for (;;) {
    uint8_t n = rd.U8();
    // Must come before the test for 0, because a failed read also returns 0 and would pass for the
    // end of the list.
    if (!rd.ok()) return badExtResource;  // no end byte
    if (n == 0) break;
    MenuItemRecord it;
    it.text = rd.Bytes(n);
    it.icon = rd.U8();
    it.key = rd.U8();
    it.mark = rd.U8();
    it.style = rd.U8();
    if (!rd.ok()) return badExtResource;
    r.items.push_back(std::move(it));
  }
  *out = std::move(r);
  return noErr;
}

// ---- 'ALRT' ----

std::vector<uint8_t> EncodeAlrt(const AlrtRecord& r) {
  Writer w(kAlrtRecordSize);
  w.Rect(r.bounds);
  w.I16(r.itemsID);
  // The stage bits go through as one number; neither direction checks or splits them.
  w.U16(r.stages);
  return w.Take();
}

OSErr DecodeAlrt(const void* bytes, size_t size, AlrtRecord* out) {
  Reader rd(bytes, size);
  AlrtRecord r;
  r.bounds = rd.Rect();
  r.itemsID = rd.I16();
  r.stages = rd.U16();
  if (!rd.ok()) return badExtResource;
  *out = r;
  return noErr;
}

// ---- 'CURS' ----

std::vector<uint8_t> EncodeCurs(const CursRecord& r) {
  Writer w(kCursRecordSize);
  w.Bytes(r.data, sizeof r.data);
  w.Bytes(r.mask, sizeof r.mask);
  // The vertical coordinate comes first, and DecodeCurs reads the two in this same order.
  w.I16(r.hotV);
  w.I16(r.hotH);
  return w.Take();
}

OSErr DecodeCurs(const void* bytes, size_t size, CursRecord* out) {
  Reader rd(bytes, size);
  CursRecord r;
  rd.Copy(r.data, sizeof r.data);
  rd.Copy(r.mask, sizeof r.mask);
  r.hotV = rd.I16();
  r.hotH = rd.I16();
  if (!rd.ok()) return badExtResource;
  *out = r;
  return noErr;
}
