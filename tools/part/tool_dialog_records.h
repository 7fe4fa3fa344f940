#pragma once
// The records of the tool dialog's requests: binary interfaces shared with the plug-in, so
// their layout is fixed and asserted here. Texts are UTF-16 of 256 characters; lists are
// std::vector<std::u16string> objects of the standard library the program and the plug-in
// share (libstdc++ on x86-64: a vector is 24 bytes, a string 32).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kToolDlgTextChars = 256;

#pragma pack(push, 1)
// Codes: an int32 at 0 and one at 4.
struct ToolDlgCodeRecord {
  int32_t value = 0;
  int32_t second = 0;
};
static_assert(sizeof(ToolDlgCodeRecord) == 8);
static_assert(offsetof(ToolDlgCodeRecord, second) == 4);

// Flags: bytes at 0, 1 and 2.
struct ToolDlgFlagRecord {
  uint8_t flag[3] = {};
};
static_assert(sizeof(ToolDlgFlagRecord) == 3);

// The holder summary (information code 3): a count and an index, the text at 8.
struct ToolDlgHolderSummary {
  int32_t count = 0;
  int32_t index = 0;
  char16_t text[kToolDlgTextChars] = {};
};
static_assert(offsetof(ToolDlgHolderSummary, index) == 4);
static_assert(offsetof(ToolDlgHolderSummary, text) == 8);
static_assert(sizeof(ToolDlgHolderSummary) == 8 + 2 * kToolDlgTextChars);

// A number to format (information code 28): the double at 8, the text at 16.
struct ToolDlgNumberText {
  int32_t unused[2] = {};
  double value = 0;
  char16_t text[kToolDlgTextChars] = {};
};
static_assert(offsetof(ToolDlgNumberText, value) == 8);
static_assert(offsetof(ToolDlgNumberText, text) == 16);

// A picture of the tool (information code 24): the size asked as two int16 at 0 and 4, the
// picture handed back at 8.
struct ToolDlgPictureRecord {
  int16_t width = 0;
  int16_t unused0 = 0;
  int16_t height = 0;
  int16_t unused1 = 0;
  void* picture = nullptr;
};
static_assert(offsetof(ToolDlgPictureRecord, height) == 4);
static_assert(offsetof(ToolDlgPictureRecord, picture) == 8);
#pragma pack(pop)

// The lathe insert choice (information and action code 14): four lists, a value, four indices
// (the positions of the current texts in the lists at 24, 0, 48 and 72) and the four current
// texts.
struct ToolDlgInsertChoice {
  std::vector<std::u16string> list0;
  std::vector<std::u16string> list1;
  std::vector<std::u16string> list2;
  std::vector<std::u16string> list3;
  int32_t value = 0;
  int32_t index1 = 0;  // in list1
  int32_t index0 = 0;  // in list0
  int32_t index2 = 0;
  int32_t index3 = 0;
  std::u16string text0;
  std::u16string text1;
  std::u16string text2;
  std::u16string text3;
};
static_assert(offsetof(ToolDlgInsertChoice, list0) == 0);
static_assert(offsetof(ToolDlgInsertChoice, list1) == 24);
static_assert(offsetof(ToolDlgInsertChoice, list2) == 48);
static_assert(offsetof(ToolDlgInsertChoice, list3) == 72);
static_assert(offsetof(ToolDlgInsertChoice, value) == 96);
static_assert(offsetof(ToolDlgInsertChoice, index1) == 100);
static_assert(offsetof(ToolDlgInsertChoice, index0) == 104);
static_assert(offsetof(ToolDlgInsertChoice, index2) == 108);
static_assert(offsetof(ToolDlgInsertChoice, index3) == 112);
static_assert(offsetof(ToolDlgInsertChoice, text0) == 120);
static_assert(offsetof(ToolDlgInsertChoice, text1) == 152);
static_assert(offsetof(ToolDlgInsertChoice, text2) == 184);
static_assert(offsetof(ToolDlgInsertChoice, text3) == 216);

// A text from the plug-in read up to its terminator, never past the record's 256 characters.
std::u16string ToolDlgText(const char16_t* text);
// Copies text into a record's 256 characters, cut to 255 and terminated.
void PutToolDlgText(char16_t* out, const std::u16string& text);
