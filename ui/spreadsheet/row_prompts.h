#pragma once
// What a row of the shape spreadsheet still needs, in the texts of the prompt file: the prompt
// chosen by the row's type, entry state, table index and angle, shown in the panel at the bottom
// of window 7 or as a tip on the cell to fill next, and the short messages of the over-entry rule.
#include "platform/lists.h"
#include "platform/quickdraw.h"

#include <cstdint>
#include <string>
#include <vector>

// The prompt file's 'STR ' id of a sheet prompt by the id the lookup computes: the same id, but
// for the general prompt of table index 1, whose id the dialog items' prompts hold in that file.
int16_t SpreadPromptResId(int32_t id);
constexpr int16_t kSpreadPromptIdOne = 4997;    // the general prompt of table index 1
constexpr int16_t kChamferPromptId = 4999;
constexpr int16_t kFilletPromptId = 4998;
constexpr int16_t kSpreadMessageList = 4129;  // prefix, then the over-entry messages 2-7
constexpr int16_t kSpreadPromptFont = 24;

// What the lookup found: the result (1-8), the computed 'STR ' id (0 for none) and its text and
// column (-1 for none).
struct SpreadPrompt {
  int16_t result = 1;
  int32_t id = 0;
  std::string text;
  int16_t column = -1;
};
SpreadPrompt LookupSpreadRowPrompt(int16_t row);
// 1 held back by a message or no prompt file, 2 no text, 3 the general prompt, 4 the
// state-specific one, 5 a prompt that points at a cell, 7 fillet, 8 chamfer.
int16_t ShowSpreadRowPrompt(int16_t row, bool asTip, bool show);
void ShowSpreadMessage(int16_t row, int16_t n);
void ShowSpreadCellTip(int16_t row, int16_t col, const char* text);
// A tip longer than 25 characters breaks at the first blank from its middle on.
std::string BreakSpreadTip(const std::string& text);
Point GetSpreadCellTipPoint(int16_t row, int16_t col);
void DrawSpreadPrompt(int16_t window, const char* text);
// The prompt's lines at blanks, each narrower than the width (the width function measures a
// run of text); a word wider than the width takes a line of its own, cut at the width.
std::vector<std::string> BreakSpreadPromptLines(const std::string& text, int16_t width,
                                                int16_t (*measure)(const char* text, int16_t length));
int16_t MapPromptState(int32_t state);
int16_t GetPromptColumn(int32_t id);
int16_t GetSpreadTipMeasure();
void SetSpreadTipMeasure(int16_t height);

// The message hold: a prompt asked for within 20 ticks of a message is not drawn.
void SetSheetPromptFlag(bool on);
bool GetSheetPromptFlag();
void NoteEditTick();
uint32_t GetLastEditTick();
// The text the prompt panel shows now (what was last drawn there).
const std::string& GetSpreadPromptPanelText();
