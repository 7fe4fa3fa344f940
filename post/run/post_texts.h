#pragma once
// Operation post texts: the free start and end texts an operation carries for the post, scanned
// once per run into comments, text-operation keywords (with the argument written in parentheses
// right after them) and named values (an at sign, a name and the value in parentheses). The
// store keeps them by operation number for the run; the post walks a text's entries (a comment
// goes to the NC line, a keyword raises its text-operation request) and asks for named values
// with "PSSTART:" and "PSEND:" queries. Nothing here reports an error: what is not understood is
// dropped.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pathdata/steppers/mach_tree.h"  // OpInstID

enum PostTextEntryKind : int32_t { kPostTextComment = 0, kPostTextKeyword = 1, kPostTextLineBreak = 2 };

// Text-operation keyword codes; 9 is every other word (never stored).
enum TextOpCode : int32_t {
  kRotateFourthAxis = 0,
  kRotateFifthAxis = 1,
  kPalletIn = 2,
  kToolChangeZ = 3,
  kSetZSurface = 4,
  kNewWorkOffset = 5,
  kSpringPass = 6,
  kOptionalCycle1 = 7,
  kPalletOut = 8,
  kNoTextOp = 9,
};

struct PostTextEntry {
  int32_t kind = kPostTextComment;
  std::string keyword;  // "Comment", the upper-cased keyword, or a line feed
  std::string text;     // the comment, the keyword's argument as written, or a line feed
  int32_t code = kNoTextOp;
  int32_t direction = 2;  // 0 clockwise, 1 counter-clockwise, 2 none
};

struct ParsedPostText {
  std::map<std::string, std::string> namedValues;  // names upper case
  std::vector<PostTextEntry> entries;
  size_t cursor = 0;
  OpInstID instance{0, 1};
};

// ---- Scanner ----
// Appends the entries and named values of text; true when the target then holds any.
bool ParsePostText(ParsedPostText& target, const std::string& text);
// Appends a keyword entry for a text-operation keyword (any case, white space around it
// ignored); any other word adds nothing.
void AddTextKeyword(ParsedPostText& target, const std::string& word, const std::string& argument);
int32_t ClassifyTextKeyword(const std::string& upperWord);
int32_t ClassifyRotaryDirection(const std::string& upperWord);

// ---- Store of the run ----
// Replaces the operation's start (or end) text by the scan of text when the scan yields
// anything; otherwise the store is unchanged.
void StorePostText(bool start, const std::string& text, const OpInstID& instance);
// Appends a keyword to the operation's start (or end) text, making an empty text first when it
// has none (a word that is not a keyword leaves just that empty text).
void AddPostTextKeyword(const OpInstID& instance, bool start, const std::string& keyword, const std::string& argument);
// Selects the operation's start or end text and rewinds its walk.
void SelectPostText(const OpInstID& instance, bool start);
bool HasPostText();
// The entry under the walk's cursor: a comment's text into out (true); a keyword raises its
// text-operation request (false); a line break does nothing (false).
bool RunPostTextEntry(std::string& out);
// Moves the walk on; true when it is over (at once without a selected text).
bool NextPostTextEntry();
// "PSSTART:<name>" or "PSEND:<name>" (any case): the named value of the operation's start or end
// text; empty for anything else.
std::string LookupPostTextValue(const OpInstID& instance, const std::string& query);
// Empties both sets of texts; the selection becomes the end texts of operation 0.
void ClearPostTexts();

// The start (or end) post text an operation carries: its utility text at that end.
std::string OpPostText(int16_t op, bool start);
