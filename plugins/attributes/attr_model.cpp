/*
 * Reads and writes attribute values as raw bytes, turns attributes and rules into tagged byte runs
 * and back, and decides whether an attribute fits a rule. The numeric getters choose a reading
 * from the byte count alone, so callers look at the type first. A serialized rule nests the
 * attribute form: each operand is a counted run holding a complete tagged attribute, and TagReader
 * does the bounds checks for both levels. Equality rules built from one attribute drive the value
 * search over a table through AttrRule::Matches.
 */
#include "plugins/attributes/attr_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace UATR {

// Type t is tested with bit t - 1, so type 3 uses 1u << 2. The range check has to come before the
// shift, which is undefined for a negative or too large amount. The full mask accepts any type,
// even one outside the range.
bool MaskSelects(int32_t mask, int32_t type) {
  if (mask == eAttMaskAll) return true;
  if (type < eAttText || type > eAttFeature) return false;
  return (uint32_t(mask) & (1u << (type - 1))) != 0;
}

// The byte count picks the width. A single byte reads as 0 to 255, while 2 and 4 bytes are
// sign-extended: FF gives 255 but FF FF gives -1. Any other size, such as a 32-byte colour, gives
// 0.
int64_t Attr::GetInteger() const {
  switch (data.size()) {
    case 1:
      return data[0];
    case 2: {
      int16_t v;
      std::memcpy(&v, data.data(), 2);
      return v;
    }
    case 4: {
      int32_t v;
      std::memcpy(&v, data.data(), 4);
      return v;
    }
    case 8: {
      int64_t v;
      std::memcpy(&v, data.data(), 8);
      return v;
    }
    default:
      return 0;
  }
}

// Eight bytes are taken as a double even if SetInteger wrote them, so the type must be checked
// before the result means anything.
double Attr::GetReal() const {
  if (data.size() == 4) {
    float f;
    std::memcpy(&f, data.data(), 4);
    return f;
  }
  if (data.size() == 8) {
    double d;
    std::memcpy(&d, data.data(), 8);
    return d;
  }
  return 0;
}

void Attr::SetReal(double v) {
  data.resize(8);
  std::memcpy(data.data(), &v, 8);
}

void Attr::SetInteger(int64_t v) {
  data.resize(8);
  std::memcpy(data.data(), &v, 8);
}

// Four doubles make 32 bytes, a size that ColorCode recognises.
void Attr::SetColor(double r, double g, double b, double a) {
  const double c[4] = {r, g, b, a};
  data.resize(32);
  std::memcpy(data.data(), c, 32);
}

// An empty text returns early and keeps the old bytes; ClearValue is the call that wipes a value.
// No terminator is stored, so three UTF-16 units give 6 bytes.
void Attr::SetText(const std::u16string& text) {
  if (text.empty()) return;
  data.resize(text.size() * 2);
  std::memcpy(data.data(), text.data(), data.size());
}

void Attr::ClearValue() { data.assign(1, 0); }

}  // namespace UATR

namespace {

// These words must stay in step with the ones AttrTypeFromKey looks for. "Other:" has no
// counterpart there and reads back as eAttNone.
const char* TypeWord(int32_t type) {
  switch (type) {
    case UATR::eAttText: return "Text:";
    case UATR::eAttColor: return "Color:";
    case UATR::eAttInteger: return "Integer:";
    case UATR::eAttReal: return "Real:";
    case UATR::eAttFeature: return "Feature:";
    default: return "Other:";
  }
}

// Leading decimal digits; none reads as 0.
int64_t LeadingNumber(const std::string& s, size_t pos) {
  // The limit of 2^40 is tested before each multiplication, so n cannot overflow however many
  // digits follow.
  int64_t n = 0;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && n < (int64_t(1) << 40)) n = n * 10 + (s[pos++] - '0');
  return n;
}

constexpr size_t kTag = 4;

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + kTag); }
// The integer goes out in the machine's own byte order, and TagReader::I32 copies it back the same
// way.
void PutI32(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  out.insert(out.end(), b, b + 4);
}
void PutCounted(std::vector<uint8_t>& out, const void* bytes, size_t n) {
  PutI32(out, int32_t(n));
  if (n > 0) out.insert(out.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n);
}

// A reader over a tagged byte run. Every read checks the remaining bytes; a failed read stops
// the whole reading (the data is damaged from there on).
class TagReader {
 public:
  // A null pointer gets length 0, so each read fails instead of touching it.
  TagReader(const uint8_t* p, size_t n) : p_(p), n_(p ? n : 0) {}
  bool AtEnd() const { return pos_ >= n_; }
  bool Tag(char out[4]) {
    // pos_ never passes n_, so this unsigned subtraction cannot wrap.
    if (n_ - pos_ < kTag) return false;
    std::memcpy(out, p_ + pos_, kTag);
    pos_ += kTag;
    return true;
  }
  bool I32(int32_t* v) {
    if (n_ - pos_ < 4) return false;
    std::memcpy(v, p_ + pos_, 4);
    pos_ += 4;
    return true;
  }
  bool Byte(uint8_t* v) {
    if (n_ - pos_ < 1) return false;
    *v = p_[pos_++];
    return true;
  }
  // A counted run: the count, then that many bytes. A negative count or one past the end
  // fails; a count of 0 gives an empty run.
  bool Counted(const uint8_t** bytes, size_t* count) {
    int32_t c;
    if (!I32(&c)) return false;
    if (c < 0 || size_t(c) > n_ - pos_) return false;
    *bytes = p_ + pos_;
    *count = size_t(c);
    pos_ += size_t(c);
    return true;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

std::string NarrowUpToNul(const uint8_t* b, size_t n) {
  const void* z = std::memchr(b, 0, n);
  return std::string(reinterpret_cast<const char*>(b), z ? static_cast<const uint8_t*>(z) - b : n);
}

std::u16string WideUpToNul(const uint8_t* b, size_t n) {
  std::u16string s;
  // Stepping by whole pairs drops an odd last byte.
  for (size_t i = 0; i + 1 < n; i += 2) {
    char16_t c;
    std::memcpy(&c, b + i, 2);
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

bool TagIs(const char t[4], const char* name) { return std::memcmp(t, name, kTag) == 0; }

// Packs the channels into one integer, component 0 in the lowest byte, dropping fractions: {1,
// 0.5, 0, 1} gives 255, 127, 0, 255, which is 0xFF007FFF. A 24-byte value has no fourth channel
// and leaves it 0; any size other than 24 or 32 gives code 0.
uint32_t ColorCode(const std::vector<uint8_t>& v) {
  double c[4] = {0, 0, 0, 0};
  if (v.size() == 32)
    std::memcpy(c, v.data(), 32);
  else if (v.size() == 24)
    std::memcpy(c, v.data(), 24);
  uint32_t code = 0;
  for (int i = 0; i < 4; ++i) {
    const double scaled = c[i] * 255.0;
    // Out-of-range and NaN channels read as 0 rather than overflow the conversion.
    const uint32_t byte = std::fabs(scaled) < 1e15 ? uint32_t(uint64_t(int64_t(scaled))) & 0xffu : 0u;
    code |= byte << (8 * i);
  }
  return code;
}

}  // namespace

std::string AttrTable::MakeUniqueKey(const UATR::AttrTable& table, const UATR::Attr& attr, int32_t* number) {
  const std::string prefix = std::string(":Attr-") + TypeWord(attr.type);
  // With ":Attr-Text:2" and ":Attr-Text:5" in the table the new key is ":Attr-Text:6"; the gaps at
  // 3 and 4 are not refilled.
  int64_t n = 1;
  for (const UATR::Attr& e : table) {
    if (e.key.find(prefix) == std::string::npos) continue;
    if (e.key.size() <= prefix.size()) continue;
    const int64_t k = LeadingNumber(e.key, prefix.size());
    if (k >= n) n = k + 1;
  }
  if (number) *number = int32_t(n);
  return prefix + std::to_string(n);
}

int32_t AttrTypeFromKey(const char* key) {
  if (!key) return UATR::eAttNone;
  // The marker may stand anywhere in the key, so text in front of it does no harm. If a key held
  // several markers, the order of these tests would decide.
  const std::string_view k(key);
  if (k.find(":Attr-Feature:") != k.npos) return UATR::eAttFeature;
  if (k.find(":Attr-Text:") != k.npos) return UATR::eAttText;
  if (k.find(":Attr-Color:") != k.npos) return UATR::eAttColor;
  if (k.find(":Attr-Integer:") != k.npos) return UATR::eAttInteger;
  if (k.find(":Attr-Real:") != k.npos) return UATR::eAttReal;
  return UATR::eAttNone;
}

void SerializeAttr(const UATR::Attr& a, std::vector<uint8_t>& out) {
  PutTag(out, "FTNM");
  PutCounted(out, a.ftName.data(), a.ftName.size());
  PutTag(out, "TBNM");
  PutCounted(out, a.key.data(), a.key.size());
  PutTag(out, "NAME");
  // Counts are in bytes, not characters: a name of two UTF-16 units is written with count 4.
  PutCounted(out, a.name.data(), a.name.size() * 2);
  PutTag(out, "ROLY");
  out.push_back(a.readOnly ? 1 : 0);
  PutTag(out, "ETYP");
  PutI32(out, a.type);
  PutTag(out, "DATA");
  PutCounted(out, a.data.data(), a.data.size());
  PutTag(out, "FMGR");
  out.push_back(a.fmgrFlag ? 1 : 0);
}

// Fields are accepted in any order, and a repeated one overwrites the earlier. Fields read before
// a damaged spot stay set.
void SerializeAttr(UATR::Attr& a, const uint8_t* bytes, size_t size) {
  TagReader r(bytes, size);
  char tag[4];
  while (r.Tag(tag)) {
    if (r.AtEnd()) return;
    const uint8_t* run = nullptr;
    size_t n = 0;
    uint8_t b = 0;
    int32_t v = 0;
    if (TagIs(tag, "FTNM")) {
      if (!r.Counted(&run, &n)) return;
      a.ftName = NarrowUpToNul(run, n);
    } else if (TagIs(tag, "TBNM")) {
      if (!r.Counted(&run, &n)) return;
      a.key = NarrowUpToNul(run, n);
    } else if (TagIs(tag, "NAME")) {
      if (!r.Counted(&run, &n)) return;
      a.name = WideUpToNul(run, n);
    } else if (TagIs(tag, "ROLY")) {
      if (!r.Byte(&b)) return;
      a.readOnly = b != 0;
    } else if (TagIs(tag, "ETYP")) {
      if (!r.I32(&v)) return;
      a.type = v;
    } else if (TagIs(tag, "DATA")) {
      if (!r.Counted(&run, &n)) return;
      a.data.assign(run, run + n);
    } else if (TagIs(tag, "FMGR")) {
      if (!r.Byte(&b)) return;
      a.fmgrFlag = b != 0;
    } else {
      continue;  // an unknown tag: only its four bytes are skipped
    }
    if (r.AtEnd()) return;
  }
}

void SerializeAttrRule(const AttrRule& rule, std::vector<uint8_t>& out) {
  const std::pair<const char*, const UATR::Attr*> operands[] = {
      {"VAL1", &rule.value1}, {"VAL2", &rule.value2}, {"DEFV", &rule.defaultValue}};
  for (const auto& [tag, attr] : operands) {
    // The operand is built in a buffer of its own because its byte count has to be written ahead
    // of it.
    std::vector<uint8_t> inner;
    SerializeAttr(*attr, inner);
    PutTag(out, tag);
    PutCounted(out, inner.data(), inner.size());
  }
  PutTag(out, "BNOT");
  out.push_back(rule.negate ? 1 : 0);
  PutTag(out, "ECMP");
  PutI32(out, rule.compare);
}

void SerializeAttrRule(AttrRule& rule, const uint8_t* bytes, size_t size) {
  TagReader r(bytes, size);
  char tag[4];
  while (r.Tag(tag)) {
    if (r.AtEnd()) return;
    UATR::Attr* operand = TagIs(tag, "VAL1")   ? &rule.value1
                          : TagIs(tag, "VAL2") ? &rule.value2
                          : TagIs(tag, "DEFV") ? &rule.defaultValue
                                               : nullptr;
    if (operand) {
      const uint8_t* run = nullptr;
      size_t n = 0;
      if (!r.Counted(&run, &n)) return;
      // The outer reader has already moved past the whole run, so damage inside one operand ends
      // only that operand and the next field is still read.
      SerializeAttr(*operand, run, n);
    } else if (TagIs(tag, "BNOT")) {
      uint8_t b;
      if (!r.Byte(&b)) return;
      rule.negate = b != 0;
    } else if (TagIs(tag, "ECMP")) {
      int32_t v;
      if (!r.I32(&v)) return;
      rule.compare = v;
    } else {
      continue;
    }
    if (r.AtEnd()) return;
  }
}

bool AttrRule::Matches(const UATR::Attr& t) const {
  // A different key fails outright; negate does not turn this into a match. The same holds for an
  // unknown compare value.
  if (!SameKey(t.key, value1.key)) return false;
  // An unset side is replaced by the default value, so an attribute without a value compares as if
  // it held the default.
  UATR::Attr a = value1.IsUnset() ? defaultValue : value1;
  UATR::Attr b = value2.IsUnset() ? defaultValue : value2;
  UATR::Attr x = t.IsUnset() ? defaultValue : t;
  bool result = false;
  switch (compare) {
    case eCmpEqual:
      // Colours with different bytes still match if they agree after reduction to 8 bits: 0.5 and
      // 0.501 both scale to 127.
      if (x.data == a.data)
        result = true;
      else if (x.type == UATR::eAttColor)
        result = ColorCode(x.data) == ColorCode(a.data);
      break;
    case eCmpContains:
      // This is a search over raw bytes, not characters. An empty operand is contained in
      // everything.
      result = a.data.size() <= x.data.size() &&
               (a.data.empty() ||
                std::search(x.data.begin(), x.data.end(), a.data.begin(), a.data.end()) != x.data.end());
      break;
    case eCmpBetween:
      // Both bounds are exclusive: 1 and 5 accept the integers 2 to 4. For types other than
      // integer and real the result stays false, which negate then turns into true.
      if (x.type == UATR::eAttInteger)
        result = a.GetInteger() < x.GetInteger() && x.GetInteger() < b.GetInteger();
      else if (x.type == UATR::eAttReal)
        result = a.GetReal() < x.GetReal() && x.GetReal() < b.GetReal();
      break;
    case eCmpLess:
      if (x.type == UATR::eAttInteger)
        result = x.GetInteger() < a.GetInteger();
      else if (x.type == UATR::eAttReal)
        result = x.GetReal() < a.GetReal();
      break;
    case eCmpAlways:
      result = true;
      break;
    default:
      return false;
  }
  return negate ? !result : result;
}

// The first entry with the rule's key decides alone. A table without the key gives false, even for
// a negated rule.
bool AttrRule::MatchesAny(const UATR::AttrTable& table) const {
  for (const UATR::Attr& e : table)
    if (SameKey(e.key, value1.key)) return Matches(e);
  return false;
}

AttrRule MakeEqualityRule(const UATR::Attr& a) {
  AttrRule r;
  r.value1 = a;
  r.value2 = UATR::Attr();
  r.defaultValue = a;
  r.negate = false;
  r.compare = eCmpEqual;
  return r;
}

// Unlike MatchesAny, this tries every entry, so a later one with the same key can still match.
bool MatchesValueOf(const UATR::Attr& a, const UATR::AttrTable& table) {
  const AttrRule r = MakeEqualityRule(a);
  return std::any_of(table.begin(), table.end(), [&](const UATR::Attr& e) { return r.Matches(e); });
}
