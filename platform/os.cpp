#include "platform/os.h"

#include "platform/modal_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// Process-wide state of the OS services; like the rest of the toolbox layer, main thread only.

namespace {

// ---------------------------------------------------------------------------------------------
// Command line

struct Token {
  std::string text;
  bool quoted;  // a quoted token is always a value, even when it begins with '-'
};

struct CommandLine {
  std::string line;
  std::vector<Token> tokens;
};

CommandLine& Cmd() {
  static CommandLine c;
  return c;
}

// Splits on blanks and tabs; double quotes group text with blanks and are removed.
std::vector<Token> Tokenize(const std::string& line) {
  std::vector<Token> tokens;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    Token t{std::string(), false};
    bool inQuote = false;
    while (i < n && (inQuote || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '"') {
        inQuote = !inQuote;
        t.quoted = true;
      } else {
        t.text += line[i];
      }
      ++i;
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

// An option is a bare token that begins with '-' and a letter; "-5" and "-" are values.
bool IsOption(const Token& t) {
  return !t.quoted && t.text.size() >= 2 && t.text[0] == '-' &&
         ((t.text[1] >= 'a' && t.text[1] <= 'z') || (t.text[1] >= 'A' && t.text[1] <= 'Z'));
}

void CopyTruncated(const std::string& text, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// ---------------------------------------------------------------------------------------------
// Message boxes

struct BoxState {
  std::vector<OSKMessageBoxRecord> log;
  std::deque<int32_t> answers;
};

BoxState& Boxes() {
  static BoxState b;
  return b;
}

// The answer that takes no risk: never Yes, OK only where OK is the only button.
int32_t DefaultAnswer(uint32_t style) {
  switch (style & 0xF) {
    case kMBOk: return kIDOK;
    case kMBYesNo: return kIDNO;
    case 0x2: return 3;  // abort, retry, ignore: abort
    default: return kIDCANCEL;  // every set with a Cancel button, set 7 included
  }
}

const char* AnswerName(int32_t answer) {
  switch (answer) {
    case kIDOK: return "OK";
    case kIDCANCEL: return "Cancel";
    case 3: return "Abort";
    case 4: return "Retry";
    case 5: return "Ignore";
    case kIDYES: return "Yes";
    case kIDNO: return "No";
    case kIDTRYAGAIN: return "Try Again";
    case kIDCONTINUE: return "Continue";
    default: return nullptr;
  }
}

// A button's label on the screen: the program's text for the answer, the English name without
// one. The log keeps the English names, whatever the screen shows.
std::string ButtonLabel(int32_t answer) {
  struct Entry {
    int32_t answer;
    int16_t label;
  };
  static const Entry kLabels[] = {
      {kIDOK, kBoxLabelOK},   {kIDCANCEL, kBoxLabelCancel},     {3, kBoxLabelAbort},
      {4, kBoxLabelRetry},    {5, kBoxLabelIgnore},             {kIDYES, kBoxLabelYes},
      {kIDNO, kBoxLabelNo},   {kIDTRYAGAIN, kBoxLabelTryAgain}, {kIDCONTINUE, kBoxLabelContinue},
  };
  const char* english = AnswerName(answer);
  for (const Entry& e : kLabels)
    if (e.answer == answer) return ModalBoxLabelText(e.label, english);
  return english ? std::string(english) : std::to_string(answer);
}

// The buttons of a style in their order, the default first (as the platform's boxes have it),
// and the one Escape presses: Cancel, else No, else the only button.
void StyleButtons(uint32_t style, ModalBoxContent* content) {
  struct Set {
    uint32_t style;
    std::vector<int32_t> answers;
    int cancel;
  };
  static const Set kSets[] = {
      {kMBOk, {kIDOK}, 0},
      {kMBOkCancel, {kIDOK, kIDCANCEL}, 1},
      {0x2, {3, 4, 5}, -1},
      {kMBYesNoCancel, {kIDYES, kIDNO, kIDCANCEL}, 2},
      {kMBYesNo, {kIDYES, kIDNO}, 1},
      {0x5, {4, kIDCANCEL}, 1},
      {kMBCancelTryContinue, {kIDCANCEL, kIDTRYAGAIN, kIDCONTINUE}, 0},
  };
  const Set* set = &kSets[0];
  for (const Set& s : kSets)
    if (s.style == (style & 0xF)) set = &s;
  for (int32_t a : set->answers) content->buttons.push_back(ModalBoxButton{ButtonLabel(a), a});
  content->defaultButton = 0;
  content->cancelButton = set->cancel;
}

std::string ToStored(const char* text) {
  std::vector<char> buf(text ? std::strlen(text) + 1 : 1, '\0');
  if (text) std::memcpy(buf.data(), text, buf.size());
  ZMKXConvertFromNativeString(buf.data(), buf.size());
  return buf.data();
}

int32_t ShowMessageBoxOnScreen(const char* text, const char* caption, uint32_t style, const OSKMessageBoxParams* params) {
  ModalBoxContent content;
  content.caption = ToStored(caption);
  content.text = ToStored(text);
  StyleButtons(style, &content);
  if (params && params->buttonLabel[0]) {
    content.extraLabel = ToStored(std::string(params->buttonLabel, strnlen(params->buttonLabel, sizeof params->buttonLabel)).c_str());
    content.extra = params->callback;
    content.extraContext = params->context;
  }
  return RunModalBox(content);
}

// One log line per box: line breaks of the text are shown as "\n".
std::string OneLine(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') out += "\\n";
    else if (*p == '\r') out += "\\r";
    else out += *p;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Locale

uint32_t LcidOverride = 0;

struct LocaleEntry {
  const char* name;  // "ll" or "ll_CC"
  uint32_t lcid;
};

// Territory-specific entries come before the language's own default.
constexpr LocaleEntry kLocales[] = {
    {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_MO", 5124}, {"zh_CN", 2052}, {"zh_SG", 4100},
    {"zh", 2052},    {"ja", 1041},    {"ko", 1042},    {"de_AT", 3079}, {"de_CH", 2055},
    {"de", 1031},    {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108}, {"fr", 1036},
    {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105}, {"en", 1033},    {"it", 1040},
    {"es_MX", 2058}, {"es", 3082},    {"pt_BR", 1046}, {"pt", 2070},    {"nl_BE", 2067},
    {"nl", 1043},    {"sv", 1053},    {"da", 1030},    {"nb", 1044},    {"no", 1044},
    {"fi", 1035},    {"pl", 1045},    {"cs", 1029},    {"sk", 1051},    {"hu", 1038},
    {"ru", 1049},    {"tr", 1055},    {"el", 1032},    {"ro", 1048},    {"sl", 1060},
    {"hr", 1050},    {"bg", 1026},    {"uk", 1058},    {"he", 1037},    {"th", 1054},
};

constexpr uint32_t kEnglishUS = 1033;

uint32_t LcidFromLocaleName(const char* value) {
  // "ll_CC.charset@modifier": only the language and territory count.
  std::string name(value);
  size_t cut = name.find_first_of(".@");
  if (cut != std::string::npos) name.resize(cut);
  std::string lang = name.substr(0, name.find('_'));
  for (const LocaleEntry& e : kLocales) {
    if (name == e.name) return e.lcid;
  }
  for (const LocaleEntry& e : kLocales) {
    if (lang == e.name) return e.lcid;
  }
  return kEnglishUS;  // C, POSIX and anything unknown
}

// ---------------------------------------------------------------------------------------------
// Character sets: stored text is the classic one-byte Roman set; native text is UTF-8.

constexpr uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Installed tables are copied: the caller's block may move or go away after the call.
std::vector<int32_t> MacTable;
std::vector<int32_t> WindowsTable;

bool ValidCodePoint(int64_t cp) {
  return cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// The code point of a stored byte of 0x80 or above. A table of 128 entries covers the upper
// half; a longer one is indexed by the byte itself. Bytes the table leaves out, or gives no
// valid character for, keep the built-in meaning.
uint32_t StoredToCodePoint(uint8_t b) {
  if (!MacTable.empty()) {
    int64_t cp = -1;
    if (MacTable.size() == 128) cp = MacTable[b - 0x80];
    else if (b < MacTable.size()) cp = MacTable[b];
    if (ValidCodePoint(cp)) return uint32_t(cp);
  }
  return kMacRomanHigh[b - 0x80];
}

size_t EncodeUtf8(uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = char(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = char(0xC0 | (cp >> 6));
    out[1] = char(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = char(0xE0 | (cp >> 12));
    out[1] = char(0x80 | ((cp >> 6) & 0x3F));
    out[2] = char(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | (cp >> 18));
  out[1] = char(0x80 | ((cp >> 12) & 0x3F));
  out[2] = char(0x80 | ((cp >> 6) & 0x3F));
  out[3] = char(0x80 | (cp & 0x3F));
  return 4;
}

// Decodes one UTF-8 character at p (n bytes left); 0 as the length for a malformed sequence.
size_t DecodeUtf8(const uint8_t* p, size_t n, uint32_t* cp) {
  uint8_t b = p[0];
  size_t len;
  uint32_t value;
  if (b < 0x80) {
    *cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    value = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    value = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    value = b & 0x07;
  } else {
    return 0;
  }
  if (len > n) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (p[i] & 0x3F);
  }
  // Overlong forms, surrogates and values past the last code point are malformed.
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kMin[len] || !ValidCodePoint(value)) return 0;
  *cp = value;
  return len;
}

// The stored byte of a character; '?' when the stored set has none.
uint8_t CodePointToStored(uint32_t cp) {
  if (cp < 0x80) return uint8_t(cp);
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (StoredToCodePoint(uint8_t(b)) == cp) return uint8_t(b);
  }
  return '?';
}

// The length of the text in a buffer of `size` bytes; a buffer without a zero is cut at its end.
size_t BoundedLength(char* text, size_t size) {
  size_t len = strnlen(text, size);
  if (len == size) {
    len = size - 1;
    text[len] = '\0';
  }
  return len;
}

}  // namespace

// =============================================================================================
// Command line

void OSKSetCommandLine(const char* commandLine) {
  CommandLine& c = Cmd();
  c.line = commandLine ? commandLine : "";
  c.tokens = Tokenize(c.line);
}

void OSKSetCommandLineArgs(int argc, const char* const* argv) {
  // argv[0] is the program; the line handed over holds only what follows it.
  CommandLine& c = Cmd();
  c.line.clear();
  c.tokens.clear();
  for (int i = 1; i < argc && argv; ++i) {
    if (!argv[i]) continue;
    std::string arg(argv[i]);
    bool needsQuotes = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    if (!c.line.empty()) c.line += ' ';
    c.line += needsQuotes ? "\"" + arg + "\"" : arg;
    // Tokens come from argv itself, so a quote inside an argument is kept as it is.
    c.tokens.push_back(Token{arg, needsQuotes});
  }
}

const char* OSKGetCommandLine() { return Cmd().line.c_str(); }

bool OSKGetCommandLineOption(const char* name, int argIndex, char* buffer, size_t size) {
  if (buffer && size > 0) buffer[0] = '\0';
  if (!name || !*name || argIndex < 0) return false;
  const auto& tokens = Cmd().tokens;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].quoted || tokens[i].text != name) continue;
    // The first occurrence decides; its values run up to the next option.
    size_t at = i + size_t(argIndex);
    if (at >= tokens.size()) return false;
    for (size_t k = i + 1; k <= at; ++k) {
      if (IsOption(tokens[k])) return false;
    }
    CopyTruncated(tokens[at].text, buffer, size);
    return true;
  }
  return false;
}

// =============================================================================================
// Message boxes

int32_t OSKMessageBox(NativeWindow owner, const char* text, const char* caption, uint32_t style,
                      const OSKMessageBoxParams* params) {
  BoxState& b = Boxes();
  int32_t answer = DefaultAnswer(style);
  if (!b.answers.empty()) {
    answer = b.answers.front();
    b.answers.pop_front();
  } else if (CanShowModalBox()) {
    answer = ShowMessageBoxOnScreen(text, caption, style, params);
  }
  OSKMessageBoxRecord rec{text ? text : "", caption ? caption : "", style, answer};
  std::string line = "korvanex: box: ";
  if (!rec.caption.empty()) line += "[" + OneLine(rec.caption.c_str()) + "] ";
  line += OneLine(rec.text.c_str());
  if (params && params->buttonLabel[0]) {
    // The extra button is never pressed without a display, so its callback does not run.
    std::string label(params->buttonLabel, strnlen(params->buttonLabel, sizeof params->buttonLabel));
    line += " {" + OneLine(label.c_str()) + "}";
  }
  const char* name = AnswerName(answer);
  line += " -> ";
  line += name ? name : std::to_string(answer);
  std::fprintf(stderr, "%s\n", line.c_str());
  b.log.push_back(std::move(rec));
  return answer;
}

const std::vector<OSKMessageBoxRecord>& OSKMessageBoxLog() { return Boxes().log; }

void OSKClearMessageBoxLog() {
  Boxes().log.clear();
  Boxes().answers.clear();
}

void OSKQueueMessageBoxAnswer(int32_t answer) { Boxes().answers.push_back(answer); }

// =============================================================================================
// Locale and text conversion

uint32_t ZMKGetUserDefaultLCID() {
  if (LcidOverride != 0) return LcidOverride;
  // The same order of precedence as the C library's message locale.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) return LcidFromLocaleName(value);
  }
  return kEnglishUS;
}

void ZMKSetUserDefaultLCID(uint32_t lcid) { LcidOverride = lcid; }

void ZMKXConvertToNativeString(char* text, size_t size) {
  if (!text || size == 0) return;
  size_t len = BoundedLength(text, size);
  std::string out;
  out.reserve(len + 16);
  char utf8[4];
  for (size_t i = 0; i < len; ++i) {
    uint8_t b = uint8_t(text[i]);
    size_t n = b < 0x80 ? (utf8[0] = char(b), 1) : EncodeUtf8(StoredToCodePoint(b), utf8);
    if (out.size() + n > size - 1) break;  // no room for the whole character: stop before it
    out.append(utf8, n);
  }
  std::memcpy(text, out.data(), out.size());
  text[out.size()] = '\0';
}

void ZMKXConvertFromNativeString(char* text, size_t size) {
  if (!text || size == 0) return;
  size_t len = BoundedLength(text, size);
  // The stored form is never longer than the native one, so it is written over it as it goes.
  const uint8_t* in = reinterpret_cast<const uint8_t*>(text);
  size_t i = 0, o = 0;
  while (i < len) {
    uint32_t cp = 0;
    size_t n = DecodeUtf8(in + i, len - i, &cp);
    if (n == 0) {
      text[o++] = '?';
      ++i;
      continue;
    }
    text[o++] = char(CodePointToStored(cp));
    i += n;
  }
  text[o] = '\0';
}

void SetWindowsUnicodeTable(const int32_t* table, int32_t count) {
  if (table && count > 0) WindowsTable.assign(table, table + count);
  else WindowsTable.clear();
}

void SetMacUnicodeTable(const int32_t* table, int32_t count) {
  if (table && count > 0) MacTable.assign(table, table + count);
  else MacTable.clear();
}

int32_t GetWindowsUnicodeTableCount() { return int32_t(WindowsTable.size()); }
int32_t GetMacUnicodeTableCount() { return int32_t(MacTable.size()); }

bool IsWindowsVersionAtLeast(int32_t major, int32_t minor, int32_t servicePack) {
  // Compared as one version: a later major answers true whatever the minor says.
  if (kOSVersionMajor != major) return kOSVersionMajor > major;
  if (kOSVersionMinor != minor) return kOSVersionMinor > minor;
  return kOSServicePack >= servicePack;
}

bool IsWindowsXPOrLater() { return IsWindowsVersionAtLeast(5, 1, 0); }
