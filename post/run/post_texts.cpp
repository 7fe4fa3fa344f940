/*
 * Scans operations' free post texts into entries and named values, keeps them for the run and
 * walks them for the post. ParsePostText cuts a text at its separators and hands words to
 * AddTextKeyword, which keeps those ClassifyTextKeyword knows. The scans live in one static store,
 * a map for start texts and one for end texts, both keyed by operation number. A walk begins with
 * SelectPostText, then alternates RunPostTextEntry, which acts on the entry under the cursor, with
 * NextPostTextEntry, which moves on. Keywords reach the rest of the post as flags and values set
 * in TextOps().
 */
#include "post/run/post_texts.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "document/op_texts.h"
#include "post/builtins/setting_booleans.h"

namespace {

constexpr size_t kNone = std::string::npos;

// A closing parenthesis is no separator, so a stray one stays part of its word and the word then
// matches no keyword.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '(' || c == '\'' || c == '"'; }

std::string UpperCopy(std::string s) {
  // The cast to unsigned char is needed: toupper is undefined for negative values, which a plain
  // char above 127 can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// The text from p up to the closing character (not included), or up to and including the end of
// the line when it is missing, or the rest; p moves past what was read (kNone at the end).
std::string ReadDelimitedText(const std::string& text, size_t& p, char close) {
  const size_t a = p;
  const size_t i = text.find(close, a);
  if (i != kNone) {
    p = i + 1;
    return text.substr(a, i - a);
  }
  // Without a closing character the text stops at its own line, so one forgotten quote or
  // parenthesis does not swallow the lines below it.
  const size_t j = text.find('\n', a);
  if (j != kNone) {
    p = j + 1;
    return text.substr(a, j - a);
  }
  p = kNone;
  return text.substr(a);
}

// A quoted text starting at its quote; a doubled quote stands for one.
std::string ReadQuotedText(const std::string& text, size_t& p) {
  const char q = text[p];
  ++p;
  std::string out;
  for (;;) {
    out += ReadDelimitedText(text, p, q);
    // A quote right after the closing one means a doubled quote, so reading goes on: 'it''s' is
    // read as it, then a quote, then s, giving it's. The p tests come first because text[p] may
    // lie past the end.
    if (p == kNone || p >= text.size() || text[p] != q) return out;
    out.push_back(q);
    ++p;
  }
}

// The key is the operation number alone, so the instances of an operation share one text. The
// selection is kept as a number and a side, not as a pointer, and so survives changes to the maps.
struct Store {
  std::map<int32_t, ParsedPostText> start, end;
  bool selectStart = true;
  OpInstID selected{0, 1};
  std::map<int32_t, ParsedPostText>& Map(bool s) { return s ? start : end; }
};
Store& S() {
  static Store s;
  return s;
}

// Looks the selection up afresh on each call. The pointer is for immediate use only, since
// ClearPostTexts destroys what it points to.
ParsedPostText* Selected() {
  auto& m = S().Map(S().selectStart);
  auto it = m.find(S().selected.op);
  return it == m.end() ? nullptr : &it->second;
}

void ApplyTextOpRequest(const PostTextEntry& e) {
  TextOpKeywords& t = TextOps();
  // An argument that does not start with a number gives 0, and so does an empty one; the request
  // is raised all the same.
  const double v = std::atof(e.text.c_str());
  switch (e.code) {
    case kRotateFourthAxis:
      t.axis4 = true;
      t.axis4Value = v;
      t.axis4Dir = e.direction;
      break;
    case kRotateFifthAxis:
      t.axis5 = true;
      t.axis5Value = v;
      t.axis5Dir = e.direction;
      break;
    case kPalletIn:
      t.palletIn = true;
      t.palletInValue = v;
      break;
    case kToolChangeZ:
      t.toolChangeZ = true;
      t.toolChangeZValue = v;
      break;
    case kSetZSurface:
      t.setZSurf = true;
      t.setZSurfValue = v;
      break;
    case kNewWorkOffset:
      t.newWfo = true;
      t.newWfoValue = v;
      break;
    case kSpringPass:
      t.springPass = true;
      t.springPassValue = v;
      break;
    // The argument is ignored here: the value is 1 whatever the parentheses hold.
    case kOptionalCycle1:
      t.optionalCycle = true;
      t.optionalCycleValue = 1.0;
      break;
    case kPalletOut:
      t.palletOut = true;
      break;
    default:
      break;
  }
}

}  // namespace

// Expects the word trimmed and in upper case, as AddTextKeyword passes it. Both rotary directions
// share one code; ClassifyRotaryDirection tells them apart from the same word.
int32_t ClassifyTextKeyword(const std::string& w) {
  static const std::map<std::string, int32_t> kCodes = {
      {"4THAXISCW", 0},  {"4ACW", 0},        {"4THAXISCCW", 0},     {"4ACCW", 0},   {"5THAXISCW", 1},
      {"5ACW", 1},       {"5THAXISCCW", 1},  {"5ACCW", 1},          {"PALLETIN", 2}, {"PIN", 2},
      {"TOOLCHANGEZ", 3}, {"TCZ", 3},        {"SETZSURF", 4},       {"NEWWFO", 5},  {"NWFO", 5},
      {"SPRINGPASS", 6}, {"SP", 6},          {"OPTIONALCYCLE1", 7}, {"OPTCYC1", 7}, {"PALLETOUT", 8},
      {"POUT", 8},
  };
  auto it = kCodes.find(w);
  return it == kCodes.end() ? kNoTextOp : it->second;
}

int32_t ClassifyRotaryDirection(const std::string& w) {
  if (w == "4THAXISCW" || w == "4ACW" || w == "5THAXISCW" || w == "5ACW") return 0;
  if (w == "4THAXISCCW" || w == "4ACCW" || w == "5THAXISCCW" || w == "5ACCW") return 1;
  return 2;
}

void AddTextKeyword(ParsedPostText& target, const std::string& word, const std::string& argument) {
  const std::string w = Trimmed(UpperCopy(word));
  const int32_t code = ClassifyTextKeyword(w);
  if (code == kNoTextOp) return;
  PostTextEntry e;
  e.kind = kPostTextKeyword;
  e.keyword = w;
  e.text = argument;
  e.code = code;
  e.direction = ClassifyRotaryDirection(w);
  target.entries.push_back(std::move(e));
}

// The target is added to, not cleared, so the result is also true when it held something before
// the call.
bool ParsePostText(ParsedPostText& target, const std::string& source) {
  if (source.empty()) return false;
  // Every line ends in a single line feed.
  std::string text;
  text.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    // A carriage return becomes a line feed and swallows one that follows it, so CR LF counts as
    // one line break and a lone CR as one too.
    if (source[i] == '\r') {
      text.push_back('\n');
      if (i + 1 < source.size() && source[i + 1] == '\n') ++i;
    } else {
      text.push_back(source[i]);
    }
  }
  size_t p = 0;
  while (p != kNone && p < text.size()) {
    size_t s = p;
    while (s < text.size() && !IsSeparator(text[s])) ++s;
    // The last word has no separator after it and so can have no argument.
    if (s == text.size()) {
      AddTextKeyword(target, text.substr(p), "");
      break;
    }
    const std::string word = text.substr(p, s - p);
    const char sep = text[s];
    if (sep == ' ' || sep == '\t' || sep == '\n') {
      // Two separators in a row leave an empty word between them, which is skipped. A space also
      // ends a keyword before its parenthesis: 4ACW(90) has the argument 90, while 4ACW (90) has
      // none and the parenthesised part is dropped below.
      if (!word.empty()) AddTextKeyword(target, word, "");
      if (sep == '\n') target.entries.push_back(PostTextEntry{kPostTextLineBreak, "\n", "\n"});
      p = s + 1;
    } else if (sep == '\'' || sep == '"') {
      if (!word.empty()) AddTextKeyword(target, word, "");
      // ReadQuotedText needs p on the opening quote itself, as it learns from it which quote
      // closes the text.
      p = s;
      PostTextEntry c;
      c.kind = kPostTextComment;
      c.keyword = "Comment";
      c.text = ReadQuotedText(text, p);
      target.entries.push_back(std::move(c));
    } else {  // '('
      p = s + 1;
      const std::string argument = ReadDelimitedText(text, p, ')');
      if (word.empty()) continue;
      // With @feed(12) the value 12 is stored under FEED, and a later value of the same name
      // replaces it. Named values make no entry, so the walk does not meet them.
      if (word[0] == '@')
        target.namedValues[UpperCopy(word.substr(1))] = argument;
      else
        AddTextKeyword(target, word, argument);
    }
  }
  return !target.entries.empty() || !target.namedValues.empty();
}

void StorePostText(bool start, const std::string& text, const OpInstID& instance) {
  ParsedPostText scanned;
  scanned.instance = instance;
  // A text that yields nothing returns here, so an earlier text of the operation stays in force.
  if (!ParsePostText(scanned, text)) return;
  S().Map(start)[instance.op] = std::move(scanned);
}

void AddPostTextKeyword(const OpInstID& instance, bool start, const std::string& keyword, const std::string& argument) {
  auto& m = S().Map(start);
  auto it = m.find(instance.op);
  if (it == m.end()) {
    ParsedPostText empty;
    empty.instance = instance;
    it = m.emplace(instance.op, std::move(empty)).first;
  }
  AddTextKeyword(it->second, keyword, argument);
}

void SelectPostText(const OpInstID& instance, bool start) {
  S().selectStart = start;
  S().selected = instance;
  if (ParsedPostText* t = Selected()) t->cursor = 0;
}

bool HasPostText() { return Selected() != nullptr; }

// Does not move the cursor: a second call without NextPostTextEntry raises the same request again.
bool RunPostTextEntry(std::string& out) {
  ParsedPostText* t = Selected();
  if (!t || t->cursor >= t->entries.size()) return false;
  const PostTextEntry& e = t->entries[t->cursor];
  if (e.kind == kPostTextComment) {
    out = e.text;
    return true;
  }
  if (e.kind == kPostTextKeyword) ApplyTextOpRequest(e);
  return false;
}

bool NextPostTextEntry() {
  ParsedPostText* t = Selected();
  if (!t || t->cursor >= t->entries.size()) return true;
  ++t->cursor;
  // With two entries the first call moves to 1 and returns false, the second moves to 2 and
  // returns true.
  return t->cursor >= t->entries.size();
}

std::string LookupPostTextValue(const OpInstID& instance, const std::string& query) {
  // The whole query is raised to upper case, prefix and name together, which matches the names as
  // ParsePostText stores them.
  const std::string q = UpperCopy(query);
  bool start;
  std::string name;
  if (q.compare(0, 8, "PSSTART:") == 0 && q.size() >= 8) {
    start = true;
    name = q.substr(8);
  } else if (q.compare(0, 6, "PSEND:") == 0 && q.size() >= 6) {
    start = false;
    name = q.substr(6);
  } else {
    return {};
  }
  const auto& m = S().Map(start);
  auto it = m.find(instance.op);
  if (it == m.end()) return {};
  auto v = it->second.namedValues.find(name);
  return v == it->second.namedValues.end() ? std::string() : v->second;
}

void ClearPostTexts() {
  S().start.clear();
  S().end.clear();
  S().selectStart = false;
  S().selected = OpInstID{0, 1};
}

std::string OpPostText(int16_t op, bool start) { return GetOpUtilText(start, op); }
