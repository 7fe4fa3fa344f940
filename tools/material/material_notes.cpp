/*
 * Keeps an alloy's row notes as a handle array of RowComment and converts it from and to the text
 * lines of its record. RegisterNoteListHandlers gives the record file the functions that make,
 * load, save, upgrade and release such a list. FindRowComment and ShiftRowComments work on the
 * bare list and leave the record entry alone, so its size and dirty mark are the caller's concern.
 */
#include "tools/material/material_notes.h"

#include <cstring>

#include "platform/memory.h"
#include "services/log.h"
#include "services/record_file.h"
#include "services/record_notes.h"
#include "toolkit/handle_array.h"

namespace {

constexpr int16_t kRoom = 5;

// Answers the length of the line as it would be written now, which can differ from the text read.
int32_t NoteLine(const std::string& line, Handle list) {
  const RowComment c = ParseRowCommentLine(line);
  if (HandleArrayAppend(list, &c) < 0)
    KvLogInfo("material file: a note list holds more than %d notes; the rest is dropped", int(kHandleArrayMaxCount));
  return int32_t(FormatRowCommentLine(c).size());
}

// Both sizes are taken before the disposal, since neither handle may be used after it.
int32_t ReleaseNotes(Handle list) {
  const int32_t bytes = int32_t(GetHandleSize(list) + GetHandleSize(HandleArrayData(list)));
  DisposeHandleArray(list);
  return bytes;
}

RowComment At(Handle list, int16_t i) {
  RowComment c{};
  HandleArrayGetItem(list, i, &c);
  return c;
}

}  // namespace

bool NoteListNew(RecordFile* file, int16_t index) {
  RecordEntry* e = GetRecordEntry(file, index);
  if (!e) return false;
  e->data = NewHandleArray(kRoom, int16_t(sizeof(RowComment)));
  e->size = 0;
  SetRecordDirty(file, index, true);
  return e->data != nullptr;
}

bool NoteListLoad(RecordFile* file, int16_t index) {
  RecordEntry* e = GetRecordEntry(file, index);
  if (!e) return false;
  Handle list = NewHandleArray(kRoom, int16_t(sizeof(RowComment)));
  // The list is attached to the entry only after the whole load has worked; a failed one is
  // disposed of here.
  if (!list || !LoadTextList(file, index, list, &NoteLine)) {
    DisposeHandleArray(list);
    return false;
  }
  // Looked up again so that nothing rests on the pointer taken before the load.
  e = GetRecordEntry(file, index);
  e->data = list;
  e->size = e->length;
  return true;
}

bool NoteListSave(RecordFile* file, int16_t index) {
  const RecordEntry* e = GetRecordEntry(file, index);
  if (!e || !e->data) return false;
  std::string text;
  for (int16_t i = 0; i < int16_t(HandleArrayCount(e->data)); ++i)
    text += RecordLineText(FormatRowCommentLine(At(e->data, i))) + "\r\n";
  return WriteRecordText(file, index, text);
}

bool NoteListUpgrade(RecordFile*, int16_t) { return true; }

void RegisterNoteListHandlers(RecordFile* file) {
  SetRecordHandlers(file, kNoteListType, &NoteListNew, &NoteListLoad, &NoteListSave, &NoteListUpgrade);
  SetRecordRelease(file, kNoteListType, &ReleaseNotes);
}

std::string FindRowComment(Handle list, int16_t row) {
  RowComment key{};
  key.row = row;
  const int16_t at = HandleArraySearch(list, &key, &CompareRowComments);
  if (at < 0) return {};
  const RowComment c = At(list, at);
  // The length is bounded by the field, so a text that fills it without a closing zero is still
  // read correctly.
  return std::string(c.text, strnlen(c.text, sizeof c.text));
}

// With row 5 and by 1, keys 2, 5, 7 become 2, 6, 8. For a negative `by`, the notes whose keys
// would be landed on must be removed first, or two notes share a key.
int32_t ShiftRowComments(Handle list, int16_t row, int16_t by) {
  for (int16_t i = 0; i < int16_t(HandleArrayCount(list)); ++i) {
    RowComment c = At(list, i);
    if (c.row >= row) {
      c.row = int16_t(c.row + by);
      HandleArraySetItem(list, i, &c);
    }
  }
  return RowCommentListLength(list);
}

int32_t RowCommentListLength(Handle list) {
  int32_t total = 0;
  for (int16_t i = 0; i < int16_t(HandleArrayCount(list)); ++i) total += RowCommentLineLength(At(list, i));
  return total;
}
