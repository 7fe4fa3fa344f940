#pragma once
// The string built-ins: texts a post writes into the NC line (date, time, file names, part,
// operation and tool comments, machine names, cycle names, the work-fixture offset text). Each
// producer answers a new text, which the string dispatcher hands to the line writer; the part
// comment goes out line by line, and the comment block of id 22 writes itself.
#include <cstdint>
#include <string>
#include <vector>

struct OpInstID;

// The switch that blanks the comment labels out of every cleaned text; off at the start of
// each program run, turned on by command 829.
struct StringBuiltinState {
  bool CommentProtection = false;
  // The comment-line loop (commands 818 and 797): the lines of the text it splits and the one
  // the body stands on.
  std::vector<std::string> CommentLines;
  int32_t CommentLineIndex = 0;
};
StringBuiltinState& StringState();
void ResetStringBuiltinState();

// Step 1 of CleanText alone: while ASCII-only output is on, a double-byte character of the
// system code page becomes one blank and any other byte with the high bit set a blank.
std::string MakeAsciiSafe(const std::string& text);
// The common preparation of the texts: MakeAsciiSafe, white space trimmed at both ends (the
// classic locale's class), then, with comment protection on, every occurrence of the trimmed
// open label and then of the trimmed close label replaced by one blank (not trimmed again).
std::string CleanText(const std::string& text);
std::string CleanCText(const char* text);

// "<size> dia." or "<size> rad." of a tool size: five decimals without trailing zeros, then
// cleaned.
std::string ToolSizeText(double size, bool radius);

// The value a number built-in delivers into an expression, through the number table; false
// (and 0) when the number has no row yet or delivers nothing.
bool NumberBuiltinValue(int32_t id, double& value);

// The tool's comment converted from wide text; empty without a tool.
std::string GetToolComment(int32_t tool);

// Ids 5 and 22 write through the line splitter and by themselves: the dispatcher calls these.
void WritePartCommentLines();
void WritePartCommentBlock();

// The coordinate system an operation is posted in: inside the operation loop its own, or, for
// the record after command 825, its work piece's; outside the loop work piece 1's; then the
// part's coordinate system of the same placement. 0 when there is none.
int16_t GetOpCSForPost(const OpInstID& inst);

// The lines of a comment-line loop: line feeds removed, split at carriage returns, empty
// pieces dropped.
std::vector<std::string> SplitCommentLines(const std::string& text);

void RegisterStringBuiltins();
