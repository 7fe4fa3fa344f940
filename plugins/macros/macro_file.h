#pragma once
// Profile macro files: the user picks a text file of named macros, one named section of it is read
// into a table of line records, and the parenthesised parameters of every drawing line are split
// into fixed slots for the macro runner.
//
// Sections open at lines that begin with "NAME". Lines are read in pieces of at most 254
// characters, trimmed and upper-cased before anything looks at them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

// Line types.
enum : int16_t {
  kMacroOther = 0,
  kMacroName = 1,
  kMacroHelp = 2,
  kMacroBrace = 3,  // a line whose first word holds "{"
  kMacroClose = 4,
  kMacroLine = 100,
  kMacroCircleCW = 101,
  kMacroCircleCCW = 102,
  kMacroChamfer = 103,
  kMacroFillet = 104,
};

// Parameter slots in their order, and the codes MacroParameterCode gives them (200 + slot).
enum : int16_t { kMacroEPTH, kMacroEPTV, kMacroANGLE, kMacroRAD, kMacroLEN, kMacroCPTH, kMacroCPTV,
                 kMacroLPTH, kMacroLPTV, kMacroSlotCount };
constexpr int16_t kMacroParameterBase = 200;

// One kept line. Every text field holds at most 15 characters and its terminating zero; a slot
// starts as quote, blank, quote.
#pragma pack(push, 1)
struct MacroLine {
  int16_t type;
  char text[16];  // the line's text after its keyword, its first 15 characters
  char slots[kMacroSlotCount][16];
};
#pragma pack(pop)
static_assert(sizeof(MacroLine) == 162, "a macro line record is 162 bytes");

// The table of the last read: a handle of MacroLine records in file order (null before the first
// read), replaced at every read, with the kept lines' whole texts beside it, and its counters.
Handle MacroLineTable();
int32_t MacroLineCount();
int32_t MacroExecutableCount();  // lines of types 100 to 104
// The whole text after the keyword of line i (0 from the first), as it was kept before the
// record's field cut it; empty for a line outside the table.
std::string MacroLineText(int32_t i);

// ---- The macro language's text functions --------------------------------------------------
// Texts are C strings of at most 255 characters in 256-byte buffers.

// Leading tabs and blanks, trailing tabs, line ends and blanks.
void TrimMacroLine(char* text);
// The line's type by its first word, the later rule winning (exactly NAME, HELP, LINE, CIRCLECW,
// CIRCLECCW, CHAMFER, FILLET; a word holding "{"; a word holding "CLOSE"), and the text after
// the keyword and one separator (after the first 6 characters for CLOSE, the first 2 for "{");
// a line of no known type keeps its first word as text.
void ClassifyMacroLine(const char* line, const char* firstWord, int16_t* type, char text[256]);
// The shortest front piece of text whose parentheses balance, holding at least one "(": false
// (text as it was) when there is none; otherwise text keeps the trimmed rest. The piece is
// normalised by NormalizeMacroPiece.
bool TakeMacroPiece(char text[256], char piece[256]);
// The piece as the macro language writes it for its parameter lookup.
void NormalizeMacroPiece(char piece[256]);
// The text between the piece's first "(" and the next ")".
void MacroPieceValue(const char* piece, char value[256]);
// 200 to 208 for EPTH, EPTV, ANGLE, RAD, LEN, CPTH, CPTV, LPTH, LPTV found in the piece, the last
// of that list that is found winning; 0 for none.
int16_t MacroParameterCode(const char* piece);

// ---- Reading ---------------------------------------------------------------------------------

// Section number `section` (1 for the first) of the file at path into the table, then its
// parameters split: 0, or -3 when the file cannot be read (the table and counters empty). A
// section beyond the file's gives an empty table.
int32_t ReadProfileMacro(const char* path, int32_t section);
// The same over a file's bytes (a text-mode read: a CR before an LF is dropped).
void ReadMacroSection(const uint8_t* bytes, size_t size, int32_t section);
// Fills the slots of every line of type 100 or more from its whole text and counts the
// executable lines. A value longer than a slot holds is cut to 15 characters and logged.
void SplitMacroParameters();
// Empties the table and both counters.
void ClearMacroTable();

// The open-file dialog for ".txt" files (the extension in any case): 0 with the chosen file's
// full path in path (kZmkPathMax bytes), -1 when the user cancels.
int32_t ChooseMacroFile(char* path);
