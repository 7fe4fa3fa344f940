// The resource text compiler's reading of one "*.r" text: lines, values, the per-type readers
// and the byte layout of each record. Files and the output resource file are in res_compiler.cpp.
#include "services/res_compiler.h"

#include "platform/menus.h"
#include "platform/memory.h"
#include "platform/oswin/dialog_templates.h"
#include <cctype>
#include <cstdio>
#include "platform/png_codec.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/toolbox_util.h"

#include <algorithm>
#include <cstring>
#include <string>

// ---------------------------------------------------------------------------------------------
// Bytes and lines

namespace {

// Length of the character at s[i]: 2 for a CP932 lead and trail pair in DBCS mode, else 1.
size_t CharLen(std::string_view s, size_t i, bool dbcs) {
  if (!dbcs || i + 1 >= s.size()) return 1;
  return CharacterByteType(s.data() + i, 0, smJapanese) == smFirstByte ? 2 : 1;
}

char First(std::string_view l) { return l.empty() ? '\0' : l[0]; }
char Second(std::string_view l) { return l.size() < 2 ? '\0' : l[1]; }
bool StartsWith(std::string_view l, std::string_view p) { return l.substr(0, p.size()) == p; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two hexadecimal digits at s[i], i+1 as one byte; a digit that is missing or not hexadecimal
// counts as 0.
uint8_t HexByteAt(std::string_view s, size_t i) {
  int hi = i < s.size() ? HexDigit(s[i]) : -1;
  int lo = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
  return uint8_t(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo));
}

// A signed decimal number at the start of s (after blanks), clamped to 32 bits; 0 when none.
int32_t LeadingDecimal(std::string_view s) {
  s = TrimBlanks(s);
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
    if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
  }
  if (neg) v = -v;
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool IsDecimalWord(std::string_view s) {
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Cuts text to at most max bytes without splitting a double-byte character.
void ClampText(std::string& text, size_t max, bool dbcs) {
  if (text.size() <= max) return;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = CharLen(text, i, dbcs);
    if (i + n > max) break;
    i += n;
  }
  text.resize(i);
}

}  // namespace

bool RezLineReader::ReadRezLine() {
  line_.clear();
  if (pos_ >= text_.size()) {
    eof_ = true;
    return false;
  }
  auto put = [this](char c) {
    if (line_.size() < kRezLineMax) line_.push_back(c);
  };
  auto lineEndAt = [this](size_t p) {
    return p >= text_.size() || text_[p] == '\n' ||
           (text_[p] == '\r' && p + 1 < text_.size() && text_[p + 1] == '\n');
  };
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c == '\n') {
      ++pos_;
      break;
    }
    if (c == '\r' && lineEndAt(pos_)) {  // CR LF ends the line like LF
      pos_ += 2;
      break;
    }
    if (CharLen(text_, pos_, dbcs_) == 2) {
      put(c);  // a double-byte character: its second byte is text even when it is a backslash
      put(text_[pos_ + 1]);
      pos_ += 2;
      continue;
    }
    ++pos_;
    if (c == '\t') continue;
    if (c == '\\' && !lineEndAt(pos_)) {
      char d = text_[pos_];
      if (d == 'n') {
        put('\r');
        ++pos_;
        continue;
      }
      if (d == '\\') {  // an escaped backslash stays a pair and cannot start another escape
        put('\\');
        put('\\');
        ++pos_;
        continue;
      }
    }
    put(c);
  }
  return true;
}

int32_t ParseRezNumber(std::string_view line) {
  size_t comma = line.find(',');
  if (comma != std::string_view::npos) line = line.substr(0, comma + 1);
  std::string digits;
  for (char c : line)
    if ((c >= '0' && c <= '9') || c == '-') digits.push_back(c);
  return LeadingDecimal(digits);
}

void ParseRezRect(std::string_view line, int16_t rect[4]) {
  for (int i = 0; i < 4; ++i) rect[i] = 0;
  size_t brace = line.find('{');
  if (brace == std::string_view::npos) return;
  std::string_view rest = line.substr(brace + 1);
  for (int i = 0; i < 4; ++i) {
    rect[i] = int16_t(LeadingDecimal(rest));
    size_t comma = rest.find(',');
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

std::string ExtractRezString(std::string_view line, bool dbcs) {
  std::string text;
  size_t q1 = line.find('"');
  if (q1 != std::string_view::npos) {
    size_t q2 = line.rfind('"');
    text = q2 > q1 ? std::string(line.substr(q1 + 1, q2 - q1 - 1)) : std::string(line.substr(q1 + 1));
  } else {
    text = std::string(line.substr(0, line.find(',')));
  }
  // The first backslash that is a character of its own: a doubled one becomes single.
  for (size_t i = 0; i < text.size(); i += CharLen(text, i, dbcs)) {
    if (text[i] != '\\') continue;
    if (CharLen(text, i, dbcs) == 1 && i + 1 < text.size() && text[i + 1] == '\\') text.erase(i, 1);
    break;
  }
  // Then every backslash before a double quote goes.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = CharLen(text, i, dbcs);
    if (n == 1 && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
      ++i;
      continue;
    }
    out.append(text, i, n);
    i += n;
  }
  return out;
}

void ApplyRezHexEscapes(std::string& text, bool dbcs) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = CharLen(text, i, dbcs);
    if (n == 1 && text[i] == '\\' && i + 4 < text.size() && text[i + 1] == '0' &&
        (text[i + 2] == 'x' || text[i + 2] == 'X') && HexDigit(text[i + 3]) >= 0 &&
        HexDigit(text[i + 4]) >= 0) {
      uint8_t v = HexByteAt(text, i + 3);
      if (v == 0) break;  // an escaped 0 ends the text
      out.push_back(char(v));
      i += 5;
      continue;
    }
    out.append(text, i, n);
    i += n;
  }
  text = std::move(out);
}

// ---------------------------------------------------------------------------------------------
// Records

namespace {

// Builds a record field by field, numbers little-endian.
class RezBytes {
 public:
  void U8(uint32_t v) { b_.push_back(uint8_t(v)); }
  void I16(int32_t v) {
    U8(uint32_t(v));
    U8(uint32_t(v) >> 8);
  }
  void I32(int64_t v) {
    for (int i = 0; i < 4; ++i) U8(uint32_t(v) >> (8 * i));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(uint32_t(v >> (8 * i)));
  }
  void Zeros(size_t n) { b_.insert(b_.end(), n, 0); }
  void Raw(const void* p, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(p);
    b_.insert(b_.end(), s, s + n);
  }
  void Rect(const int16_t r[4]) {
    for (int i = 0; i < 4; ++i) I16(r[i]);
  }
  // A counted string; the caller has cut the text to 255 bytes.
  void Counted(std::string_view s) {
    U8(uint32_t(s.size()));
    Raw(s.data(), s.size());
  }
  size_t size() const { return b_.size(); }
  const std::vector<uint8_t>& bytes() const { return b_; }

 private:
  std::vector<uint8_t> b_;
};

// A 'SUMF', 'SUMP' or 'SUML' column record, as it lies in the resource (little-endian, packed).
#pragma pack(push, 1)
struct RezSumRecord {
  int16_t number;
  char text1[50];  // zero-padded, always zero-terminated
  char text2[50];
  int16_t values[5];
  uint8_t flag;
  uint8_t lastChar;  // first character of the last text, 0 when empty
};
#pragma pack(pop)
static_assert(sizeof(RezSumRecord) == 114);

void EncodeSum(RezBytes& b, const RezSumRecord& r) {
  b.I16(r.number);
  b.Raw(r.text1, sizeof r.text1);
  b.Raw(r.text2, sizeof r.text2);
  for (int16_t v : r.values) b.I16(v);
  b.U8(r.flag);
  b.U8(r.lastChar);
}

RecRect ToRect(const int16_t r[4]) { return RecRect{r[0], r[1], r[2], r[3]}; }

// Window definition ids of the window-kind keywords; -1 for a word that is neither a keyword
// nor a decimal number.
int32_t WindowKind(std::string_view line) {
  std::string_view w = TrimBlanks(line.substr(0, line.find(',')));
  static const struct {
    const char* word;
    int32_t kind;
  } kKinds[] = {{"documentProc", 0},   {"dBoxProc", 1},        {"plainDBox", 2},
                {"altDBoxProc", 3},    {"noGrowDocProc", 4},   {"movableDBoxProc", 5},
                {"zoomDocProc", 8},    {"zoomNoGrow", 12},     {"rDocProc", 16},
                {"dialogKind", 2},     {"userKind", 8}};
  for (const auto& k : kKinds)
    if (EqualNoCase(w, k.word)) return k.kind;
  return IsDecimalWord(w) ? LeadingDecimal(w) : -1;
}

// 1 for the first word, 0 for the second, -1 for anything else.
int32_t OnOffWord(std::string_view line, const char* on, const char* off) {
  std::string_view w = TrimBlanks(line.substr(0, line.find(',')));
  if (EqualNoCase(w, on)) return 1;
  if (EqualNoCase(w, off)) return 0;
  return -1;
}

// A reference constant: hexadecimal, "0x" allowed.
int32_t HexNumber(std::string_view line) {
  std::string_view w = TrimBlanks(line.substr(0, line.find(',')));
  bool neg = false;
  if (!w.empty() && w[0] == '-') {
    neg = true;
    w.remove_prefix(1);
  }
  if (w.size() >= 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) w.remove_prefix(2);
  uint32_t v = 0;
  for (char c : w) {
    int d = HexDigit(c);
    if (d < 0) break;
    v = (v << 4) | uint32_t(d);
  }
  return int32_t(neg ? 0u - v : v);
}

// Words of a pattern or cursor line, each as two bytes (text order): `$"ABCD`, `ABCD"`, `AB`.
// Appends at most `room` words' bytes.
void AppendHexWords(std::string_view line, std::vector<uint8_t>& out, size_t maxBytes) {
  size_t i = 0;
  while (i < line.size() && out.size() < maxBytes) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    std::string_view w = line.substr(i, j - i);
    i = j;
    if (!w.empty() && w[0] == '$') w.remove_prefix(1);
    if (!w.empty() && w[0] == '"') w.remove_prefix(1);
    size_t digits = 0;
    while (digits < w.size() && HexDigit(w[digits]) >= 0) ++digits;
    if (digits >= 4) {
      out.push_back(HexByteAt(w, 0));
      if (out.size() < maxBytes) out.push_back(HexByteAt(w, 2));
    } else if (digits >= 2) {
      out.push_back(HexByteAt(w, 0));
      if (out.size() < maxBytes) out.push_back(0);
    }
  }
}

// A quoted character field (`"N"`, `"\0x85"`); -1 when the field is no quoted character.
int32_t QuotedChar(std::string_view field) {
  field = TrimBlanks(field);
  if (field.size() < 2 || field[0] != '"') return -1;
  std::string_view in = field.substr(1);
  if (in.size() >= 4 && in[0] == '\\' && in[1] == '0' && (in[2] == 'x' || in[2] == 'X') &&
      HexDigit(in[3]) >= 0) {
    uint32_t v = 0;
    for (size_t k = 3; k < in.size() && HexDigit(in[k]) >= 0; ++k) v = ((v << 4) | uint32_t(HexDigit(in[k]))) & 0xFFFF;
    return int32_t(v & 0xFF);
  }
  if (in[0] == '"') return -1;  // empty quotes
  return uint8_t(in[0]);
}

// Splits at commas; a quoted part is kept whole, so a key of "," stays one field.
std::vector<std::string_view> SplitMenuFields(std::string_view rest) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '"' && !(quoted && i > 0 && rest[i - 1] == '\\')) quoted = !quoted;
    if (c == ',' && !quoted) {
      fields.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < rest.size()) fields.push_back(rest.substr(start));
  return fields;
}

struct MenuItem {
  std::string text;
  uint8_t icon = 0, key = 0, mark = 0;
};

MenuItem ParseMenuItem(std::string_view line) {
  MenuItem item;
  std::string_view rest = line;
  size_t q1 = line.find('"');
  if (q1 != std::string_view::npos) {
    size_t end = line.find("\", ", q1 + 1);
    if (end == std::string_view::npos) end = line.rfind('"');
    if (end == q1) end = line.size();
    item.text = std::string(line.substr(q1 + 1, end - q1 - 1));
    rest = end + 2 <= line.size() ? line.substr(end + 2) : std::string_view();
  }
  std::vector<std::string_view> f = SplitMenuFields(rest);
  auto field = [&](size_t k) { return k < f.size() ? TrimBlanks(f[k]) : std::string_view(); };
  if (!field(0).empty() && field(0) != "noIcon") item.icon = uint8_t(ParseRezNumber(field(0)));
  bool hier = false;
  if (field(1) == "hierarchicalMenu") {
    item.key = kHierMenuKey;
    hier = true;
  } else if (int32_t k = QuotedChar(field(1)); k >= 0) {
    item.key = uint8_t(k);
  }
  std::string_view m = field(2);
  if (m == "check") {
    item.mark = kCheckMarkChar;
  } else if (m != "noMark" && !m.empty()) {
    int32_t v = QuotedChar(m);
    if (v < 0 && hier && IsDecimalWord(m)) v = LeadingDecimal(m);
    if (v >= 0) item.mark = uint8_t(v);
  }
  return item;
}

bool IsRezComment(std::string_view l) {
  return l.find('/') != std::string_view::npos && l.find('*') != std::string_view::npos;
}

enum class ItemKind { kNone, kText, kControl, kPicture, kUser };

struct ItemKindInfo {
  const char* word;
  uint8_t code;
  ItemKind kind;
  bool disables;  // whether the disabled flag (128) is written
};

const ItemKindInfo* FindItemKind(std::string_view line) {
  static const ItemKindInfo kItemKinds[] = {
      {"StaticText", 8, ItemKind::kText, false},      {"EditText", 16, ItemKind::kText, false},
      {"UserItem", 0, ItemKind::kUser, true},         {"RadioButton", 6, ItemKind::kControl, true},
      {"Button", 4, ItemKind::kControl, true},        {"CheckBox", 5, ItemKind::kControl, true},
      {"Picture", 64, ItemKind::kPicture, true},      {"Icon", 32, ItemKind::kPicture, true}};
  std::string_view l = line;
  while (!l.empty() && l[0] == ' ') l.remove_prefix(1);
  std::string_view w = l.substr(0, l.find(' '));
  for (const auto& k : kItemKinds)
    if (EqualNoCase(w, k.word)) return &k;
  return nullptr;
}

ResType TypeOf(std::string_view quoted) {
  // "'WIND'" -> the type whose bytes in memory spell WIND.
  char four[4] = {' ', ' ', ' ', ' '};
  for (size_t i = 0; i < 4 && i + 1 < quoted.size(); ++i) four[i] = quoted[i + 1];
  ResType t;
  std::memcpy(&t, four, 4);
  return t;
}

std::string Format(const char* fmt, long a, long b, std::string_view s) {
  // Alerts hold a file name of any length: size the text from the parts.
  std::string out;
  const char* p = fmt;
  int n = 0;
  for (; *p; ++p) {
    if (p[0] == '%' && p[1] == 'd') {
      out += std::to_string(n++ == 0 ? a : b);
      ++p;
    } else if (p[0] == '%' && p[1] == 's') {
      out += s;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

class RezTextCompiler {
 public:
  RezTextCompiler(std::string_view text, std::string_view fileName, bool dbcs, RezSink& sink,
                  std::string_view folder)
      : reader_(text, dbcs), dbcs_(dbcs), fileName_(fileName), folder_(folder), sink_(sink) {}

  RezTextOutcome Run();

 private:
  using Handler = bool (RezTextCompiler::*)();
  struct TypeEntry {
    const char* quoted;
    Handler handler;
    bool replace;
  };
  static const TypeEntry kTypes[];

  std::string_view L() const { return reader_.line(); }
  void Skip() { reader_.ReadRezLine(); }
  // Reads a line the record needs; the end of the text there is a failure.
  bool Need() {
    if (reader_.ReadRezLine()) return true;
    return Fail(eofErr, "ERROR!! Unexpected end of file in resource " + std::string(type_) + " " +
                            std::to_string(id_) + " of " + std::string(fileName_) + ".");
  }
  bool Fail(OSErr err, std::string text) {
    out_.err = err;
    out_.alerts.push_back(std::move(text));
    return false;
  }
  bool Emit(const RezBytes& b) { return Emit(b.bytes()); }
  bool Emit(const std::vector<uint8_t>& bytes) {
    OSErr err = sink_.AddRezRecord(TypeOf(type_), id_, bytes, replace_);
    if (err != noErr)
      return Fail(err, "ERROR!! Could not add resource " + std::string(type_) + " " +
                           std::to_string(id_) + " (error " + std::to_string(err) + ").");
    ++out_.count;
    return true;
  }
  // Appends the strings of the following lines that begin with a double quote; the first line
  // that does not is consumed too.
  void JoinRezContinuation(std::string& value) {
    while (reader_.ReadRezLine() && First(L()) == '"') value += ExtractRezString(L(), dbcs_);
  }
  std::string Counted(std::string text, size_t max = 255) {
    ClampText(text, max, dbcs_);
    return text;
  }
  bool Window(RecRect* bounds, int32_t* kind, int32_t* visible, int32_t* goAway);

  bool DoWind();
  bool DoDlog();
  bool DoCntl();
  bool DoDitl();
  bool DoMenu();
  // One quoted text, continued lines joined and hex escapes applied.
  bool ReadRezText(std::string& s);
  bool DoStr();
  bool DoStrList();
  bool DoText();
  bool DoCurs();
  bool DoPict();
  bool DoPatList();
  bool DoPltt();
  bool DoMefu();
  bool DoWtbl();
  bool DoSum();
  bool DoVers();
  bool DoByte();
  bool DoType();
  bool DoFntr();
  bool DoClmn();
  bool DoGe1();
  bool DoNdlg();
  bool DoPng();
  bool DoBmp();

  RezLineReader reader_;
  bool dbcs_;
  std::string_view fileName_;
  std::string_view folder_;
  RezSink& sink_;
  RezTextOutcome out_;
  std::string type_;  // quoted, e.g. 'WIND'
  int16_t id_ = 0;
  bool replace_ = false;
};

const RezTextCompiler::TypeEntry RezTextCompiler::kTypes[] = {
    {"'WIND'", &RezTextCompiler::DoWind, true},    {"'DLOG'", &RezTextCompiler::DoDlog, true},
    {"'CNTL'", &RezTextCompiler::DoCntl, true},    {"'DITL'", &RezTextCompiler::DoDitl, true},
    {"'MENU'", &RezTextCompiler::DoMenu, true},    {"'STR '", &RezTextCompiler::DoStr, true},
    {"'STR#'", &RezTextCompiler::DoStrList, true}, {"'MEFU'", &RezTextCompiler::DoMefu, true},
    {"'WTBL'", &RezTextCompiler::DoWtbl, true},    {"'pltt'", &RezTextCompiler::DoPltt, true},
    {"'TYPE'", &RezTextCompiler::DoType, true},    {"'fntr'", &RezTextCompiler::DoFntr, false},
    {"'vers'", &RezTextCompiler::DoVers, false},   {"'jver'", &RezTextCompiler::DoByte, false},
    {"'wver'", &RezTextCompiler::DoByte, false},   {"'fver'", &RezTextCompiler::DoByte, false},
    {"'ever'", &RezTextCompiler::DoByte, false},   {"'tver'", &RezTextCompiler::DoByte, false},
    {"'CURS'", &RezTextCompiler::DoCurs, false},   {"'PAT#'", &RezTextCompiler::DoPatList, false},
    {"'SUMF'", &RezTextCompiler::DoSum, false},    {"'SUMP'", &RezTextCompiler::DoSum, false},
    {"'SUML'", &RezTextCompiler::DoSum, false},    {"'Clmn'", &RezTextCompiler::DoClmn, false},
    {"'GE 1'", &RezTextCompiler::DoGe1, false},
    {"'TEXT'", &RezTextCompiler::DoText, true},
    {"'PICT'", &RezTextCompiler::DoPict, true},
    {"'NDLG'", &RezTextCompiler::DoNdlg, true},
    {"'PNG '", &RezTextCompiler::DoPng, true},
    {"'BMP '", &RezTextCompiler::DoBmp, true},
};

RezTextOutcome RezTextCompiler::Run() {
  // Leading blank lines, indented lines and '#' lines come before the first header.
  for (;;) {
    if (!reader_.ReadRezLine()) return out_;  // nothing but comments: no resources
    char c = First(L());
    if (c != '\0' && c != ' ' && c != '#') break;
  }
  if (First(L()) != 'r' && First(L()) != 'd') {
    Fail(paramErr, "ERROR!! Expected 'resource' or 'data' and got something else.");
    return out_;
  }
  for (;;) {
    std::string header(L());
    size_t at = header[0] == 'r' ? 9 : 5;  // after "resource " or "data "
    type_ = header.size() >= at + 6 ? header.substr(at, 6) : std::string();
    std::string_view idText = header;
    if (type_ == "'GE 1'") {  // the type's own digit must not join the id
      size_t paren = header.find('(');
      idText = paren == std::string::npos ? std::string_view() : idText.substr(paren);
    }
    id_ = int16_t(ParseRezNumber(idText));
    sink_.OnRezHeader();
    for (const TypeEntry& t : kTypes) {
      if (type_ != t.quoted) continue;
      replace_ = t.replace;
      if (!(this->*t.handler)()) return out_;
      break;
    }
    // Step to the next header: the first line that begins with 'r' or 'd'.
    bool more = false;
    while (reader_.ReadRezLine()) {
      if (First(L()) == 'r' || First(L()) == 'd') {
        more = true;
        break;
      }
    }
    if (!more) return out_;
  }
}

bool RezTextCompiler::Window(RecRect* bounds, int32_t* kind, int32_t* visible, int32_t* goAway) {
  if (!Need()) return false;
  int16_t rect[4];
  ParseRezRect(L(), rect);
  *bounds = ToRect(rect);
  if (!Need()) return false;
  *kind = WindowKind(L());
  if (*kind == -1) return Fail(paramErr, "ERROR in getting Window Type.");
  if (!Need()) return false;
  *visible = OnOffWord(L(), "visible", "invisible");
  if (*visible < 0) return Fail(paramErr, "ERROR in getting Window Visibility Option.");
  if (!Need()) return false;
  *goAway = OnOffWord(L(), "goAway", "noGoAway");
  if (*goAway < 0) return Fail(paramErr, "ERROR in getting Window Hiding Option.");
  return true;
}

bool RezTextCompiler::DoWind() {
  WindRecord r;
  int32_t kind, visible, goAway;
  if (!Window(&r.bounds, &kind, &visible, &goAway)) return false;
  if (!Need()) return false;
  r.refCon = HexNumber(L());
  if (!Need()) return false;
  r.title = Counted(ExtractRezString(L(), dbcs_));
  // The rest of the record's fields (positioning) up to its closing line.
  for (int i = 0; i < 5 && reader_.ReadRezLine() && !StartsWith(L(), "};"); ++i) {
  }
  r.procID = int16_t(kind);
  r.visible = visible != 0;
  r.goAway = goAway != 0;
  return Emit(EncodeWind(r));
}

bool RezTextCompiler::DoDlog() {
  DlogRecord r;
  int32_t kind, visible, goAway;
  if (!Window(&r.bounds, &kind, &visible, &goAway)) return false;
  Skip();  // reference constant: stored as 0
  Skip();  // item list id: the dialog's own id is stored
  if (!Need()) return false;
  std::string title = ExtractRezString(L(), dbcs_);
  JoinRezContinuation(title);
  r.title = Counted(title);
  r.procID = int16_t(kind);
  r.visible = visible != 0;
  r.goAway = goAway != 0;
  r.refCon = 0;
  r.itemsID = id_;
  return Emit(EncodeDlog(r));
}

bool RezTextCompiler::DoCntl() {
  CntlRecord r;
  if (!Need()) return false;
  int16_t rect[4];
  ParseRezRect(L(), rect);
  r.rect = ToRect(rect);
  Skip();  // value
  if (!Need()) return false;
  int32_t visible = OnOffWord(L(), "visible", "invisible");
  if (visible < 0) return Fail(paramErr, "ERROR in getting Resource Visibility Option.");
  if (!Need()) return false;
  r.max = int16_t(ParseRezNumber(L()));
  if (!Need()) return false;
  r.min = int16_t(ParseRezNumber(L()));
  Skip();  // definition id
  Skip();  // reference constant
  Skip();  // title: compiled controls carry an empty one
  r.resID = id_;
  r.visible = visible != 0;
  return Emit(EncodeCntl(r));
}

bool RezTextCompiler::DoDitl() {
  do {
    if (!Need()) return false;
  } while (L().find('{') == std::string_view::npos);
  if (!Need()) return false;
  DitlRecord list;
  if (IsRezComment(L())) {  // otherwise the list has no items
    if (!Need()) return false;
    for (;;) {
      if (First(L()) != '{') {
        Fail(paramErr, "ERROR!! Expected '{' and got something  else.");
        out_.alerts.push_back(Format(
            "Last successful Resource added %d, number of items of current resource added %d in file %s",
            id_, long(list.items.size()), fileName_));
        return false;
      }
      DitlItem item;
      int16_t rect[4];
      ParseRezRect(L(), rect);
      item.rect = ToRect(rect);
      if (!Need()) return false;
      const ItemKindInfo* kind = FindItemKind(L());
      if (!kind) return Fail(paramErr, "ERROR in geting item type.");
      if (!Need()) return false;
      bool disabled = First(L()) == 'd';
      if (kind->kind == ItemKind::kText || kind->kind == ItemKind::kControl) {
        if (!Need()) return false;
        std::string text = ExtractRezString(L(), dbcs_);
        JoinRezContinuation(text);  // also consumes the item's closing line
        item.data = Counted(text);
      } else {
        if (kind->kind == ItemKind::kPicture) {
          if (!Need()) return false;
          item.data = DitlItem::IdData(int16_t(ParseRezNumber(L())));
        }
        Skip();  // the item's closing line
      }
      // Text items are always written enabled; the rest keep their disabled flag.
      item.kind = uint8_t(kind->code | (disabled && kind->disables ? itemDisable : 0));
      if (list.items.size() == kDitlMaxItems)
        return Fail(paramErr, "ERROR!! Too many items in item list " + std::to_string(id_) + ".");
      list.items.push_back(std::move(item));
      // The element comment (or the list's closing brace), then the next rectangle or the end.
      if (!Need() || !Need()) return false;
      if (First(L()) == '}' || Second(L()) == ';') break;
    }
  }
  return Emit(EncodeDitl(list));
}

bool RezTextCompiler::DoMenu() {
  Skip();  // menu id: the resource id is stored
  Skip();  // definition
  Skip();  // enable flags
  Skip();  // enabled
  if (!Need()) return false;
  MenuRecord menu;
  menu.menuID = id_;
  // A fixed value for the standard definition: the same text always gives the same bytes.
  menu.mdefValue = uint64_t(GetMdefProc(kStandardMdefID));
  menu.enableFlags = -129;  // every item enabled except bit 7
  menu.title = Counted(ExtractRezString(L(), dbcs_));
  Skip();  // array opening
  Skip();  // first element comment
  if (!Need()) return false;
  while (!StartsWith(L(), "};")) {
    MenuItem item = ParseMenuItem(L());
    JoinRezContinuation(item.text);  // consumes the element comment that follows
    // A zero length byte ends the item list: an empty text cannot be stored.
    if (item.text.empty())
      return Fail(paramErr, "ERROR!! Empty menu item text in menu " + std::to_string(id_) + ".");
    MenuItemRecord rec;
    rec.text = Counted(item.text);
    rec.icon = item.icon;
    rec.key = item.key;
    rec.mark = item.mark;
    menu.items.push_back(std::move(rec));
    if (!Need()) return false;
  }
  return Emit(EncodeMenu(menu));
}

bool RezTextCompiler::ReadRezText(std::string& s) {
  if (!Need()) return false;
  s = ExtractRezString(L(), dbcs_);
  JoinRezContinuation(s);
  ApplyRezHexEscapes(s, dbcs_);
  return true;
}

bool RezTextCompiler::DoStr() {
  std::string s;
  if (!ReadRezText(s)) return false;
  RezBytes b;
  b.Counted(Counted(s));
  return Emit(b);
}

// A text of the program's string table: its bytes as they stand, without a length byte or a
// terminator (the resource's size delimits it), so it is not limited to 255 characters. An
// escaped 0 ends it.
bool RezTextCompiler::DoText() {
  std::string s;
  if (!ReadRezText(s)) return false;
  RezBytes b;
  b.Raw(s.data(), s.size());
  return Emit(b);
}

bool RezTextCompiler::DoStrList() {
  Skip();  // array opening
  Skip();  // first element comment
  RezBytes list;
  int32_t count = 0;
  if (!Need()) return false;
  while (First(L()) != '}') {
    std::string s = ExtractRezString(L(), dbcs_);
    JoinRezContinuation(s);
    ApplyRezHexEscapes(s, dbcs_);
    if (count < UINT16_MAX) {  // the count is 16 bits
      list.Counted(Counted(s));
      ++count;
    }
    if (!Need()) return false;
  }
  RezBytes b;
  b.I16(count);
  b.Raw(list.bytes().data(), list.size());
  return Emit(b);
}

bool RezTextCompiler::DoCurs() {
  CursRecord r;
  for (uint8_t* field : {r.data, r.mask}) {
    std::vector<uint8_t> words;  // 16 words, missing ones 0
    do {  // the field's last line holds a comma
      if (!Need()) return false;
      AppendHexWords(L(), words, 32);
    } while (L().find(',') == std::string_view::npos);
    // A field whose first line holds the comma has no words: its bytes stay 0, and an empty
    // vector has no data to copy from.
    if (!words.empty()) std::memcpy(field, words.data(), words.size());
  }
  if (!Need()) return false;
  int16_t hot[4];
  ParseRezRect(L(), hot);
  r.hotV = hot[0];
  r.hotH = hot[1];
  return Emit(EncodeCurs(r));
}

bool RezTextCompiler::DoPict() {
  if (!Need()) return false;
  const std::string name = ExtractRezString(L(), dbcs_);
  const std::string where = "resource 'PICT' " + std::to_string(id_) + " of " + std::string(fileName_);
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
    return Fail(paramErr, "ERROR!! The image of " + where + " must be a file name in the resource folder.");
  const std::string path = std::string(folder_) + name;
  DecodedPNG img;
  std::string why;
  if (!ReadPNGFile(path.c_str(), &img, &why))
    return Fail(fnfErr, "ERROR!! Cannot read the image " + name + " of " + where + ": " + why);
  if (img.width <= 0 || img.height <= 0 || img.width > 4096 || img.height > 4096)
    return Fail(paramErr, "ERROR!! The image " + name + " of " + where + " is not 1 to 4096 pixels each way.");
  std::vector<uint32_t> words(size_t(img.width) * size_t(img.height));
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = (uint32_t(img.rgb[3 * i]) << 16) | (uint32_t(img.rgb[3 * i + 1]) << 8) | img.rgb[3 * i + 2];
  const Rect frame{0, 0, int16_t(img.height), int16_t(img.width)};
  PicHandle pic = NewPictureFromPixels(&frame, 32, words.data(), img.width * 4, true);
  if (pic == nullptr) return Fail(memFullErr, "ERROR!! Cannot make the picture of " + where + ".");
  const Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*pic);
  std::vector<uint8_t> data(bytes, bytes + size);
  KillPicture(pic);
  return Emit(data);
}

namespace {
// A number of a native dialog line: decimal, or hexadecimal after "0x"; up to the first comma.
bool NativeNumber(std::string_view line, uint32_t* out) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && line[i] == '-') negative = (++i, true);
  uint64_t v = 0;
  size_t digits = 0;
  if (line.substr(i, 2) == "0x" || line.substr(i, 2) == "0X") {
    for (i += 2; i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); ++i, ++digits)
      v = v * 16 + uint64_t(std::isdigit(static_cast<unsigned char>(line[i])) ? line[i] - '0' : (line[i] | 0x20) - 'a' + 10);
  } else {
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i, ++digits) v = v * 10 + uint64_t(line[i] - '0');
  }
  if (digits == 0 || digits > 10 || v > 0xFFFFFFFFu) return false;
  *out = negative ? uint32_t(-int64_t(v)) : uint32_t(v);
  return true;
}

std::string_view Trimmed(std::string_view l) {
  while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
  return l;
}
}  // namespace

// A native dialog template: its size as a rectangle from (0, 0), caption and style, then per
// item its class, id, text, rectangle and style (platform/oswin/dialog_templates.h).
bool RezTextCompiler::DoNdlg() {
  const std::string where = "resource 'NDLG' " + std::to_string(id_) + " of " + std::string(fileName_);
  NativeDialogTemplate t;
  if (!Need()) return false;
  int16_t r[4];
  ParseRezRect(L(), r);
  t.width = r[3] - r[1];
  t.height = r[2] - r[0];
  if (!Need()) return false;
  t.caption = ExtractRezString(L(), dbcs_);
  if (!Need()) return false;
  uint32_t style = 0;
  if (!NativeNumber(L(), &style)) return Fail(paramErr, "ERROR!! The style of " + where + " is not a number.");
  t.style = style;
  Skip();  // the item list's opening
  for (;;) {
    if (!Need()) return false;
    if (First(Trimmed(L())) == '}') break;
    NativeDialogItem item;
    item.className = ExtractRezString(L(), dbcs_);
    if (item.className.empty()) return Fail(paramErr, "ERROR!! An item of " + where + " has no class.");
    if (!Need()) return false;
    uint32_t id = 0;
    if (!NativeNumber(L(), &id)) return Fail(paramErr, "ERROR!! The id of an item of " + where + " is not a number.");
    item.id = int32_t(id);
    if (!Need()) return false;
    item.text = ExtractRezString(L(), dbcs_);
    ApplyRezHexEscapes(item.text, dbcs_);
    if (!Need()) return false;
    ParseRezRect(L(), r);
    item.rect = RECT{r[1], r[0], r[3], r[2]};
    if (!Need()) return false;
    if (!NativeNumber(L(), &style)) return Fail(paramErr, "ERROR!! The style of item " + std::to_string(item.id) + " of " + where + " is not a number.");
    item.style = style;
    if (t.items.size() >= kNativeDialogItemLimit) return Fail(paramErr, "ERROR!! " + where + " has too many items.");
    t.items.push_back(std::move(item));
  }
  return Emit(EncodeNativeDialogTemplate(t));
}

// A PNG image kept as its file's bytes, once they decode as a whole picture.
bool RezTextCompiler::DoPng() {
  if (!Need()) return false;
  const std::string name = ExtractRezString(L(), dbcs_);
  const std::string where = "resource 'PNG ' " + std::to_string(id_) + " of " + std::string(fileName_);
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
    return Fail(paramErr, "ERROR!! The image of " + where + " must be a file name in the resource folder.");
  const std::string path = std::string(folder_) + name;
  DecodedPNG img;
  std::string why;
  if (!ReadPNGFile(path.c_str(), &img, &why))
    return Fail(fnfErr, "ERROR!! Cannot read the image " + name + " of " + where + ": " + why);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Fail(fnfErr, "ERROR!! Cannot read the image " + name + " of " + where + ".");
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return Emit(bytes);
}

// A native bitmap from a PNG file: its width and height (32-bit, big-endian), then per pixel
// from the top row down a 32-bit 0x00RRGGBB word, big-endian (platform/oswin's LoadBitmapA).
bool RezTextCompiler::DoBmp() {
  if (!Need()) return false;
  const std::string name = ExtractRezString(L(), dbcs_);
  const std::string where = "resource 'BMP ' " + std::to_string(id_) + " of " + std::string(fileName_);
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
    return Fail(paramErr, "ERROR!! The image of " + where + " must be a file name in the resource folder.");
  const std::string path = std::string(folder_) + name;
  DecodedPNG img;
  std::string why;
  if (!ReadPNGFile(path.c_str(), &img, &why))
    return Fail(fnfErr, "ERROR!! Cannot read the image " + name + " of " + where + ": " + why);
  if (img.width <= 0 || img.height <= 0 || img.width > 4096 || img.height > 4096)
    return Fail(paramErr, "ERROR!! The image " + name + " of " + where + " is not 1 to 4096 pixels each way.");
  std::vector<uint8_t> data;
  data.reserve(8 + size_t(img.width) * size_t(img.height) * 4);
  auto word = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(uint8_t(v >> shift));
  };
  word(uint32_t(img.width));
  word(uint32_t(img.height));
  for (size_t i = 0; i < size_t(img.width) * size_t(img.height); ++i)
    word((uint32_t(img.rgb[3 * i]) << 16) | (uint32_t(img.rgb[3 * i + 1]) << 8) | img.rgb[3 * i + 2]);
  return Emit(data);
}

bool RezTextCompiler::DoPatList() {
  Skip();
  Skip();
  RezBytes pats;
  int32_t count = 0;
  for (;;) {
    if (!Need()) return false;
    if (First(L()) == '}') break;
    std::vector<uint8_t> p;
    AppendHexWords(L(), p, 8);
    p.resize(8, 0);  // bytes the text leaves out are 0
    const uint8_t order[8] = {2, 3, 4, 5, 6, 7, 0, 1};
    for (uint8_t k : order) pats.U8(p[k]);
    ++count;
    if (!Need()) return false;
    if (First(L()) == '}') break;
  }
  RezBytes b;
  b.I16(count);
  b.Raw(pats.bytes().data(), pats.size());
  return Emit(b);
}

bool RezTextCompiler::DoPltt() {
  Skip();
  Skip();
  RezBytes entries;
  int32_t count = 0;
  for (;;) {
    if (!Need()) return false;
    if (First(L()) == '}') break;
    // The first number ends at the first blank, the others are separated by commas.
    std::string_view l = L();
    size_t blank = l.find(' ');
    int32_t v[7] = {};
    v[0] = LeadingDecimal(l.substr(0, blank));
    std::string_view rest = blank == std::string_view::npos ? std::string_view() : l.substr(blank);
    for (int k = 1; k < 7 && !rest.empty(); ++k) {
      size_t comma = rest.find(',');
      v[k] = LeadingDecimal(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    for (int k = 0; k < 5; ++k) entries.I16(v[k]);
    entries.Zeros(6);
    ++count;
    if (!Need()) return false;
    if (First(L()) == '}') break;
  }
  RezBytes b;
  b.I16(count);
  b.Zeros(14);
  b.Raw(entries.bytes().data(), entries.size());
  return Emit(b);
}

bool RezTextCompiler::DoMefu() {
  Skip();  // array opening
  Skip();  // first element comment
  RezBytes b;
  for (;;) {
    if (!Need()) return false;
    if (First(L()) == '}') break;  // a list without elements
    b.I32(ParseRezNumber(L()));
    if (!Need()) return false;
    if (First(L()) == '}') break;
  }
  return Emit(b);
}

bool RezTextCompiler::DoWtbl() {
  Skip();  // array opening
  RezBytes b;
  for (;;) {
    if (!Need()) return false;
    if (First(L()) == '}') break;
    if (!Need()) return false;
    int32_t first = ParseRezNumber(L());
    if (!Need()) return false;
    b.I16(first);
    b.I16(ParseRezNumber(L()));
  }
  return Emit(b);
}

bool RezTextCompiler::DoSum() {
  Skip();
  Skip();
  RezBytes b;
  for (;;) {
    if (!Need()) return false;
    if (First(L()) == '}') break;  // a list without records
    RezSumRecord r{};
    r.number = int16_t(ParseRezNumber(L()));
    // Texts keep a terminating zero inside their 50 bytes.
    if (!Need()) return false;
    std::string t1 = ExtractRezString(L(), dbcs_);
    ApplyRezHexEscapes(t1, dbcs_);
    ClampText(t1, sizeof r.text1 - 1, dbcs_);
    std::memcpy(r.text1, t1.data(), t1.size());
    if (!Need()) return false;
    std::string t2 = ExtractRezString(L(), dbcs_);
    ClampText(t2, sizeof r.text2 - 1, dbcs_);
    std::memcpy(r.text2, t2.data(), t2.size());
    // Five numbers, on one line or over several.
    int got = 0;
    while (got < 5) {
      if (!Need()) return false;
      std::string_view rest = L();
      while (got < 5) {
        size_t comma = rest.find(',');
        std::string_view f = TrimBlanks(rest.substr(0, comma));
        if (!f.empty()) r.values[got++] = int16_t(LeadingDecimal(f));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
    }
    if (!Need()) return false;
    r.flag = uint8_t(ParseRezNumber(L()));
    if (!Need()) return false;
    std::string last = ExtractRezString(L(), dbcs_);
    r.lastChar = last.empty() ? 0 : uint8_t(last[0]);
    EncodeSum(b, r);
    if (!Need()) return false;
    if (First(L()) == '}') break;
  }
  return Emit(b);
}

bool RezTextCompiler::DoVers() {
  for (int i = 0; i < 5; ++i) Skip();  // the numeric version fields are not stored
  if (!Need()) return false;
  std::string shortText = Counted(ExtractRezString(L(), dbcs_));
  if (!Need()) return false;
  std::string longText = Counted(ExtractRezString(L(), dbcs_));
  RezBytes b;
  const uint8_t head[6] = {1, 0, 0, 0, 0, 0};
  b.Raw(head, sizeof head);
  b.Counted(shortText);
  b.Counted(longText);
  return Emit(b);
}

bool RezTextCompiler::DoByte() {
  if (!Need()) return false;
  RezBytes b;
  b.U8(uint32_t(ParseRezNumber(L())));
  return Emit(b);
}

bool RezTextCompiler::DoType() {
  if (!Need()) return false;
  RezBytes b;
  b.I16(ParseRezNumber(L()));
  return Emit(b);
}

bool RezTextCompiler::DoFntr() {
  if (!Need()) return false;
  int32_t font = ParseRezNumber(L());
  if (!Need()) return false;
  RezBytes b;
  b.I16(font);
  b.I16(ParseRezNumber(L()));
  return Emit(b);
}

bool RezTextCompiler::DoClmn() {
  if (!Need()) return false;
  std::string s = ExtractRezString(L(), dbcs_);
  RezBytes b;
  b.U8(HexByteAt(s, 0));
  return Emit(b);
}

bool RezTextCompiler::DoGe1() {
  if (!Need()) return false;
  std::string s = ExtractRezString(L(), dbcs_);
  RezBytes b;
  b.U8(HexByteAt(s, 0));
  b.U8(HexByteAt(s, 2));
  b.U8(HexByteAt(s, 5));
  return Emit(b);
}

}  // namespace

RezTextOutcome RezCompileText(std::string_view text, std::string_view fileName, bool dbcs,
                              RezSink& sink, std::string_view folder) {
  return RezTextCompiler(text, fileName, dbcs, sink, folder).Run();
}
