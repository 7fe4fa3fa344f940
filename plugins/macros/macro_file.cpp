/*
 * Reads one section of a text macro file into a table of fixed-size records and picks the
 * parameter values out of its lines. ReadProfileMacro loads the bytes, ReadMacroSection finds the
 * section and keeps its lines, and SplitMacroParameters then fills the value slots. They share one
 * static state: a handle of records and, in step with it, the full line texts, because a record
 * has room for only 15 characters. Each read replaces the section held before. ChooseMacroFile
 * stands apart and only asks the user for a path.
 */
#include "plugins/macros/macro_file.h"


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/file_bytes.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "ui/expr/number_text.h"
#include "services/log.h"

namespace {

// A line piece holds at most 254 characters with its line end, as a 255-byte line buffer reads it.
constexpr size_t kMacroLineRoom = 255;
constexpr size_t kFieldChars = 15;

// Entry i of texts belongs to record i of the table, and count is the length of both.
struct MacroTableState {
  Handle table = nullptr;
  int32_t count = 0;
  int32_t executable = 0;
  std::vector<std::string> texts;  // the whole text of each kept line, for the splitting
};

MacroTableState& State() {
  static MacroTableState s;
  return s;
}

void CopyField(char field[16], const char* text) {
  // Clearing all 16 bytes first keeps the last one zero, so the field is terminated even after 15
  // copied characters.
  std::memset(field, 0, 16);
  std::memcpy(field, text, std::min(std::strlen(text), kFieldChars));
}

void CopyText(char out[256], const char* text) {
  const size_t n = std::min(std::strlen(text), size_t(255));
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// Copies the record out rather than pointing into the handle, whose block may move when it grows.
// The index is not checked.
MacroLine ReadRecord(int32_t i) {
  MacroLine line;
  std::memcpy(&line, *State().table + size_t(i) * sizeof(MacroLine), sizeof line);
  return line;
}

void WriteRecord(int32_t i, const MacroLine& line) {
  std::memcpy(*State().table + size_t(i) * sizeof(MacroLine), &line, sizeof line);
}

void KeepLine(const char* line) {
  char rest[256], word[256], text[256];
  CopyText(rest, line);
  // Splits a copy, since ClassifyMacroLine counts its offsets from the start of the untouched
  // line.
  SplitFirstWord(rest, word);
  int16_t type = kMacroOther;
  ClassifyMacroLine(line, word, &type, text);
  MacroLine record{};
  record.type = type;
  CopyField(record.text, text);
  // A parameter the line does not give keeps this quoted space, not an empty field.
  for (char* slot : record.slots) CopyField(slot, "\" \"");
  MacroTableState& s = State();
  // The record goes in first; if that fails, text and count stay unchanged and the two stores
  // remain in step.
  if (PtrAndHand(&record, s.table, Size(sizeof record)) != noErr) {
    KvLogInfo("profile macro: no memory for line %d", int(s.count + 1));
    return;
  }
  s.texts.emplace_back(text);
  ++s.count;
}

}  // namespace

Handle MacroLineTable() { return State().table; }
int32_t MacroLineCount() { return State().count; }
int32_t MacroExecutableCount() { return State().executable; }

std::string MacroLineText(int32_t i) {
  const MacroTableState& s = State();
  return i >= 0 && size_t(i) < s.texts.size() ? s.texts[size_t(i)] : std::string();
}

void TrimMacroLine(char* text) { TrimText(text); }

void ClassifyMacroLine(const char* line, const char* firstWord, int16_t* type, char text[256]) {
  struct Keyword {
    const char* word;
    int16_t type;
  };
  static const Keyword kKeywords[] = {{"NAME", kMacroName},         {"HELP", kMacroHelp},
                                      {"LINE", kMacroLine},         {"CIRCLECW", kMacroCircleCW},
                                      {"CIRCLECCW", kMacroCircleCCW}, {"CHAMFER", kMacroChamfer},
                                      {"FILLET", kMacroFillet}};
  int16_t t = kMacroOther;
  size_t skip = 0;  // characters of the line before its text; 0 keeps the first word as text
  // The match is exact and case-sensitive. "LINE (LEN=2)" skips 4 + 1 characters and leaves
  // "(LEN=2)" as its text.
  for (const Keyword& k : kKeywords)
    if (std::strcmp(firstWord, k.word) == 0) {
      t = k.type;
      skip = std::strlen(k.word) + 1;
    }
  // This test and the next look anywhere in the first word and override a keyword found above;
  // CLOSE wins over a brace.
  if (std::strchr(firstWord, '{')) {
    t = kMacroBrace;
    skip = 2;
  }
  if (std::strstr(firstWord, "CLOSE")) {
    t = kMacroClose;
    skip = 6;
  }
  *type = t;
  if (t == kMacroOther) {
    CopyText(text, firstWord);
    return;
  }
  const size_t n = std::strlen(line);
  // A keyword standing alone has a skip past its end ("LINE": 5 against 4) and gets an empty text.
  CopyText(text, skip <= n ? line + skip : "");
}

// Cuts off everything up to the parenthesis that balances the first group: "LEN(1+(2))RAD(3)"
// gives "LEN(1+(2))" and leaves "RAD(3)". Without a balanced group it answers false and leaves the
// text as it was.
bool TakeMacroPiece(char text[256], char piece[256]) {
  int32_t opens = 0, closes = 0;
  for (size_t i = 0; text[i]; ++i) {
    if (text[i] == '(') ++opens;
    else if (text[i] == ')') ++closes;
    if (opens > 0 && opens == closes) {
      const size_t n = std::min(i + 1, size_t(255));
      std::memcpy(piece, text, n);
      piece[n] = '\0';
      std::memmove(text, text + i + 1, std::strlen(text + i + 1) + 1);
      TrimMacroLine(text);
      NormalizeMacroPiece(piece);
      return true;
    }
  }
  return false;
}

// The macro language's own normal form of a piece is not here yet: the piece stays as it is.
void NormalizeMacroPiece(char*) {}

void MacroPieceValue(const char* piece, char value[256]) { ParenContents(piece, value); }

int16_t MacroParameterCode(const char* piece) {
  static const char* const kNames[kMacroSlotCount] = {"EPTH", "EPTV", "ANGLE", "RAD", "LEN",
                                                      "CPTH", "CPTV", "LPTH",  "LPTV"};
  // Names are searched anywhere in the piece; if several occur, the last in the table wins, and 0
  // means none.
  int16_t code = 0;
  for (int16_t i = 0; i < kMacroSlotCount; ++i)
    if (std::strstr(piece, kNames[i])) code = int16_t(kMacroParameterBase + i);
  return code;
}

void ClearMacroTable() {
  MacroTableState& s = State();
  if (s.table) DisposeHandle(s.table);
  s.table = nullptr;
  s.count = 0;
  s.executable = 0;
  s.texts.clear();
}

// Sections count from 1 in the order of their NAME lines; a number with no such line leaves an
// empty table.
void ReadMacroSection(const uint8_t* bytes, size_t size, int32_t section) {
  ClearMacroTable();
  MacroTableState& s = State();
  s.table = NewHandle(0);
  if (!s.table) return;
  // A text-mode read: a CR before an LF is dropped.
  std::vector<char> text;
  text.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') continue;
    text.push_back(char(bytes[i]));
  }
  int32_t names = 0;
  bool inSection = false;
  size_t at = 0;
  while (at < text.size()) {
    char line[256];
    size_t n = 0;
    // Takes at most 254 characters; the rest of a longer line is treated as the next line.
    while (n + 1 < kMacroLineRoom && at + n < text.size()) {
      if (text[at + n++] == '\n') break;
    }
    std::memcpy(line, text.data() + at, n);
    line[n] = '\0';  // a NUL byte inside ends the line's text where it stands
    at += n;
    TrimMacroLine(line);
    StrToUpper(line);
    const bool opens = std::strncmp(line, "NAME", 4) == 0;
    if (!inSection) {
      // The counter moves only on NAME lines, because the second test runs only when the first
      // holds.
      if (opens && ++names == section) {
        inSection = true;
        KeepLine(line);
      }
      continue;
    }
    if (opens) break;
    // Drops lines under three characters, so a brace alone on its line never reaches the table.
    if (std::strlen(line) < 3) continue;
    KeepLine(line);
  }
  SplitMacroParameters();
}

int32_t ReadProfileMacro(const char* path, int32_t section) {
  ClearMacroTable();
  std::vector<uint8_t> bytes;
  // The old table is already gone when this fails. A section that is not found still answers 0,
  // with no lines.
  if (!ReadWholeFile(path, &bytes)) return -3;
  ReadMacroSection(bytes.data(), bytes.size(), section);
  return 0;
}

void SplitMacroParameters() {
  MacroTableState& s = State();
  s.executable = 0;
  for (int32_t i = 0; i < s.count; ++i) {
    MacroLine line = ReadRecord(i);
    // Both tests rely on the numeric order of the type codes.
    if (line.type < kMacroLine) continue;
    if (line.type <= kMacroFillet) ++s.executable;
    char rest[256], piece[256], value[256];
    // Starts from the full text, as the record's own copy is cut at 15 characters.
    CopyText(rest, s.texts[size_t(i)].c_str());
    while (rest[0]) {
      if (!TakeMacroPiece(rest, piece)) break;
      const int16_t code = MacroParameterCode(piece);
      // An unknown piece ends the line: values before it are kept, later ones are not read.
      if (code == 0) break;
      MacroPieceValue(piece, value);
      if (std::strlen(value) > kFieldChars)
        KvLogInfo("profile macro: line %d: the value \"%s\" is cut to %d characters", int(i + 1), value,
                  int(kFieldChars));
      // LEN, fifth in the name table, goes to slot 4; a repeated parameter overwrites the earlier
      // value.
      CopyField(line.slots[code - kMacroParameterBase], value);
    }
    WriteRecord(i, line);
  }
}

int32_t ChooseMacroFile(char* path) {
  SFReply reply{};
  const unsigned char prompt[1] = {0};
  // Macro files are ".txt" files, whatever the case of their extension.
  SFPGetFile(Point{0, 0}, prompt, [](const char* p) {
    const size_t n = p ? std::strlen(p) : 0;
    // True hides the file from the dialog.
    return n < 4 || strcasecmp(p + n - 4, ".txt") != 0;
  }, 0, nullptr, nullptr, &reply, 0, nullptr);
  if (!reply.good) return -1;
  char full[kZmkPathMax];
  if (zmk_buildPath(reply.fName, reply.vRefNum, full, sizeof full) != noErr) return -1;
  // The buffer needs room for kZmkPathMax characters; it is written only on success.
  std::memcpy(path, full, std::strlen(full) + 1);
  return 0;
}
