#pragma once
// Record type 5 of the record file: the note lists. One list per alloy of the material
// database, each element a row index of the alloy's cutting-data list and a one-line comment,
// sorted by row index. In the file one line per element, "%d\t%s" (row, tab, text) and CR LF.
// The element and its line codec lie here; the lists themselves are the material database's
// (tools/material/material_notes.h).
//
// Also the text-list reader that the text record kinds share: lines of at most 511 characters
// are read from the record's own bytes until the re-printed lengths use up its stored length.
#include <cstdint>
#include <string>

#include "platform/types.h"

struct RecordFile;

inline constexpr int16_t kNoteListType = 5;
inline constexpr size_t kTextListLineChars = 511;

#pragma pack(push, 1)
struct RowComment {
  int16_t row;    // the row's position in its alloy's cutting-data list
  char text[50];  // NUL-terminated, at most 49 characters
};
#pragma pack(pop)
static_assert(sizeof(RowComment) == 52);
using EntryNote = RowComment;  // the record file's name for a note

// "%d\t%s" without the line end; a CR of the text is written as the byte 29 by the writer.
std::string FormatRowCommentLine(const RowComment& c);
// The key is the text before the first tab (-1 when empty), the text the second field, cut to 49.
RowComment ParseRowCommentLine(const std::string& line);
int32_t RowCommentLineLength(const RowComment& c);  // the line with its CR LF
int CompareRowComments(const void* a, const void* b);  // by row index

// Reads the record's lines while its stored length is not used up: `parse` turns one line into
// its element (appending it to the record's list) and answers the element's re-printed length
// without the line end. A line that does not end inside the record's bytes ends the load, and the
// short list is logged. False when the bytes cannot be read.
using TextListLine = int32_t (*)(const std::string& line, Handle list);
bool LoadTextList(RecordFile* file, int16_t index, Handle list, TextListLine parse);
// Writes the text (lines already ended) at the record's position.
bool WriteRecordText(RecordFile* file, int16_t index, const std::string& text);
