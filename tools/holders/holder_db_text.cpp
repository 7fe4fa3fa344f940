/*
 * Turns the text of a holder database into rows of four kinds: mill holders, spindle back-ends,
 * lathe holders and inserts. ParseDatabase cuts the text into lines, wants the header before the
 * first record and picks a parser by the line's first word. Those parsers pull their fields left
 * to right through a shared Line cursor, so the order of their conditions is the order of the
 * fields in the file. One bad line ends the read with a reason, and the caller's database is
 * written only after the last line has passed.
 */
#include "tools/holders/holder_db_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace kvholderdb {
namespace {

// Splits one line into words; the rest of the line after the words asked for is kept whole
// (descriptions and texts hold spaces).
class Line {
 public:
  explicit Line(std::string_view text) : text_(text) {}

  // False at the end of the line, so a word handed out is never empty. The view points into the
  // line's text and is good only as long as that text is.
  bool Word(std::string_view* out) {
    Skip();
    if (pos_ >= text_.size()) return false;
    size_t end = pos_;
    while (end < text_.size() && text_[end] != ' ' && text_[end] != '\t') ++end;
    *out = text_.substr(pos_, end - pos_);
    pos_ = end;
    return true;
  }
  bool Number(double* out) {
    std::string_view w;
    if (!Word(&w) || w.size() > 64) return false;
    // strtod needs a terminated string, which a view into the file is not.
    const std::string s(w);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // The whole word must be a number: "1.5x" stops strtod early, "1e999" sets errno, and "inf"
    // and "nan" parse but are not finite.
    if (end != s.c_str() + s.size() || errno != 0 || !std::isfinite(v)) return false;
    *out = v;
    return true;
  }
  bool Int(int32_t* out) {
    double v = 0;
    // Whole values in any number form pass, so "3.0" gives 3. The range test has to come before
    // the cast, which is undefined for a double that int32_t cannot hold.
    if (!Number(&v) || v != std::floor(v) || v < -2147483647.0 || v > 2147483647.0) return false;
    *out = static_cast<int32_t>(v);
    return true;
  }
  bool Units(bool* inches) {
    std::string_view w;
    if (!Word(&w)) return false;
    if (w == "in") *inches = true;
    else if (w == "mm") *inches = false;
    else return false;
    return true;
  }
  std::string Rest() {
    Skip();
    std::string_view r = text_.substr(pos_);
    while (!r.empty() && (r.back() == ' ' || r.back() == '\t')) r.remove_suffix(1);
    pos_ = text_.size();
    return std::string(r);
  }
  bool AtEnd() {
    Skip();
    return pos_ >= text_.size();
  }

 private:
  void Skip() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  std::string_view text_;
  size_t pos_ = 0;
};

bool Numbers(Line& l, double* out, int n) {
  for (int i = 0; i < n; ++i) {
    if (!l.Number(&out[i])) return false;
  }
  return true;
}

bool ParseMill(Line& l, MillHolderRow* r) {
  if (!l.Int(&r->id) || !l.Int(&r->frontType) || !l.Number(&r->shankMin) ||
      !l.Number(&r->shankMax) || !l.Units(&r->inches) || !Numbers(l, r->D, 4) ||
      !Numbers(l, r->L, 6)) {
    return false;
  }
  r->description = l.Rest();
  if (r->description.size() > 255) return false;
  for (char& c : r->description) {
    if (c == '|') c = '\r';
  }
  return r->id >= 0 && r->frontType >= 0 && r->shankMin <= r->shankMax;
}

bool ParseBackend(Line& l, BackendRow* r) {
  return l.Int(&r->kind) && r->kind >= 0 && r->kind <= 32 && l.Units(&r->inches) &&
         Numbers(l, r->E, 5) && Numbers(l, r->M, 9) && l.AtEnd();
}

// Reads a comma list such as "12,7" into 12 and 7. An empty item, a sign or a trailing comma
// refuses the list.
bool ParseSizes(std::string_view w, std::vector<int32_t>* out) {
  while (!w.empty()) {
    const size_t comma = w.find(',');
    const std::string_view item = w.substr(0, comma);
    // Six digits at most keep v at or below 999999, so the sum below cannot overflow.
    if (item.empty() || item.size() > 6) return false;
    int32_t v = 0;
    for (char c : item) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    out->push_back(v);
    if (comma == std::string_view::npos) break;
    w.remove_prefix(comma + 1);
    if (w.empty()) return false;
  }
  return !out->empty();
}

bool ParseLathe(Line& l, LatheHolderRow* r) {
  std::string_view sizes;
  int32_t useObtuse = 0;
  int32_t count = 0;
  if (!l.Number(&r->id) || !l.Int(&r->holderType) || !l.Int(&r->insertKind) ||
      !l.Word(&sizes) || !ParseSizes(sizes, &r->sizeCodes) || !l.Number(&r->shank) ||
      !l.Int(&r->hand) || !l.Number(&r->gageTipRad) || !l.Number(&r->fDim) ||
      !l.Number(&r->insertAngle) || !l.Number(&r->length) || !l.Number(&r->firstLength) ||
      !l.Number(&r->secondLength) || !l.Number(&r->refAngle) || !l.Int(&r->cutDir) ||
      !l.Number(&r->maxPlungeAngle) || !l.Int(&useObtuse) || !l.Number(&r->includedAngle) ||
      !l.Int(&r->flagA) || !l.Int(&r->flagB) || !l.Int(&r->oldId) || !l.Int(&count)) {
    return false;
  }
  // The count is checked before the resize: a negative one would turn into a huge size_t.
  if (r->id <= 0 || count < 0 || count > 12) return false;
  r->useObtuse = useObtuse != 0;
  r->points.resize(size_t(count) * 3);
  if (!Numbers(l, r->points.data(), count * 3)) return false;
  r->text = l.Rest();
  return r->text.size() <= 31;
}

bool ParseInsert(Line& l, InsertRow* r) {
  // The file puts the two thread integers after the first 2 doubles; the other 13 follow them and
  // fill values[2] to values[14].
  if (!l.Int(&r->latheType) || !l.Number(&r->id) || !Numbers(l, r->values, 2) ||
      !l.Int(&r->threadStyle) || !l.Int(&r->threadType) || !Numbers(l, r->values + 2, 13)) {
    return false;
  }
  return r->id >= 0 && r->latheType >= 200 && r->latheType <= 217 && l.AtEnd();
}

}  // namespace

bool ParseDatabase(const char* data, size_t size, Database* out, std::string* why) {
  // Rows gather here and are moved out at the end, so a failure leaves *out as it was.
  Database db;
  const std::string_view all(data ? data : "", data ? size : 0);
  size_t pos = 0;
  int lineNo = 0;
  bool header = false;
  auto fail = [&](const char* what) {
    if (why) *why = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    if (end == std::string_view::npos) end = all.size();
    std::string_view text = all.substr(pos, end - pos);
    // Without a final newline end is the text's size, so pos passes it and the loop ends after
    // this line.
    pos = end + 1;
    ++lineNo;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.find('\0') != std::string_view::npos) return fail("a NUL byte");
    Line l(text);
    std::string_view kind;
    // Blank lines and '#' lines are skipped even ahead of the header, but they still count in
    // lineNo.
    if (!l.Word(&kind) || kind.front() == '#') continue;
    if (!header) {
      double version = 0;
      if (kind != "KVHOLDERDB" || !l.Number(&version) || version != 1 || !l.AtEnd()) {
        return fail("not a holder database (\"KVHOLDERDB 1\" expected)");
      }
      header = true;
      continue;
    }
    if (kind == "mill") {
      MillHolderRow r;
      if (!ParseMill(l, &r)) return fail("a damaged mill holder");
      db.mill.push_back(std::move(r));
    } else if (kind == "backend") {
      BackendRow r;
      if (!ParseBackend(l, &r)) return fail("a damaged back-end");
      db.backends.push_back(r);
    } else if (kind == "lathe") {
      LatheHolderRow r;
      if (!ParseLathe(l, &r)) return fail("a damaged lathe holder");
      db.lathe.push_back(std::move(r));
    } else if (kind == "insert") {
      InsertRow r;
      if (!ParseInsert(l, &r)) return fail("a damaged insert record");
      db.inserts.push_back(r);
    } else {
      return fail("an unknown record");
    }
  }
  if (!header) return fail("an empty file");
  if (out) *out = std::move(db);
  return true;
}

}  // namespace kvholderdb
