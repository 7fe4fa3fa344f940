#pragma once
// The note lists of the material database (record type 5, services/record_notes.h for the
// element and its line): one handle array of `RowComment` per alloy, sorted by row index.
#include <cstdint>
#include <string>

#include "platform/types.h"

struct RecordFile;

bool NoteListNew(RecordFile* file, int16_t index);
bool NoteListLoad(RecordFile* file, int16_t index);
bool NoteListSave(RecordFile* file, int16_t index);
bool NoteListUpgrade(RecordFile* file, int16_t index);  // nothing to do: true
// The four handlers and the release of the lists' two handles.
void RegisterNoteListHandlers(RecordFile* file);

// The note of a row in a list: its text, or empty when there is none.
std::string FindRowComment(Handle list, int16_t row);
// Adds `by` to every key at or above `row`; the new total length of the lines is answered.
int32_t ShiftRowComments(Handle list, int16_t row, int16_t by);
// The total length of the list's lines as written.
int32_t RowCommentListLength(Handle list);
