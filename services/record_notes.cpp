#include "services/record_notes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/memory.h"
#include "services/log.h"
#include "services/record_file.h"
#include "services/sorted_array.h"

std::string FormatRowCommentLine(const RowComment& c) {
  char text[sizeof c.text + 1] = {};
  std::memcpy(text, c.text, sizeof c.text);
  return std::to_string(int(c.row)) + "\t" + text;
}

RowComment ParseRowCommentLine(const std::string& line) {
  RowComment c{};
  const size_t tab = line.find('\t');
  const std::string key = line.substr(0, tab);
  c.row = key.empty() ? int16_t(-1) : int16_t(std::atoi(key.c_str()));
  if (tab != std::string::npos) {
    const size_t end = line.find('\t', tab + 1);
    const std::string text = line.substr(tab + 1, end == std::string::npos ? std::string::npos : end - tab - 1);
    std::strncpy(c.text, text.c_str(), sizeof c.text - 1);
  }
  return c;
}

int32_t RowCommentLineLength(const RowComment& c) { return int32_t(FormatRowCommentLine(c).size()) + 2; }

int CompareRowComments(const void* a, const void* b) {
  int16_t ra, rb;
  std::memcpy(&ra, a, sizeof ra);
  std::memcpy(&rb, b, sizeof rb);
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

bool LoadTextList(RecordFile* file, int16_t index, Handle list, TextListLine parse) {
  std::string bytes;
  if (!ReadRecordBytes(file, index, &bytes)) return false;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  int32_t left = GetRecordEntry(file, index)->length;
  std::string line;
  while (left > 0) {
    bool ended = false;
    if (!NextRecordLine(&p, end, &line, &ended, kTextListLineChars) || !ended) {
      // The lines do not re-print to the stored length: what lies beyond is not this list's.
      KvLogInfo("record file: list %d of %s ends inside its bytes; %d elements kept", int(index), file->path.c_str(),
                int(SortedArrayCount(list)));
      break;
    }
    left -= parse(line, list) + 2;
  }
  return true;
}

bool WriteRecordText(RecordFile* file, int16_t index, const std::string& text) {
  const RecordEntry* e = GetRecordEntry(file, index);
  if (!e) return false;
  std::fstream& s = file->stream;
  s.clear();
  return s.seekp(e->position) && s.write(text.data(), std::streamsize(text.size())) && s.flush();
}

namespace {

int32_t NoteLine(const std::string& line, Handle list) {
  const RowComment c = ParseRowCommentLine(line);
  SortedArrayAppend(list, &c);
  return int32_t(FormatRowCommentLine(c).size());
}

}  // namespace

bool NoteListNew(RecordFile* file, int16_t index) {
  RecordEntry* e = GetRecordEntry(file, index);
  if (!e) return false;
  e->data = SortedArrayNew(5, int32_t(sizeof(RowComment)), 5);
  e->size = 0;
  SetRecordDirty(file, index, true);
  return e->data != nullptr;
}

bool NoteListLoad(RecordFile* file, int16_t index) {
  RecordEntry* e = GetRecordEntry(file, index);
  if (!e) return false;
  Handle list = SortedArrayNew(5, int32_t(sizeof(RowComment)), 5);
  if (!list || !LoadTextList(file, index, list, &NoteLine)) {
    DisposeHandle(list);
    return false;
  }
  e = GetRecordEntry(file, index);
  e->data = list;
  e->size = e->length;
  return true;
}

bool NoteListSave(RecordFile* file, int16_t index) {
  const RecordEntry* e = GetRecordEntry(file, index);
  if (!e || !e->data) return false;
  std::string text;
  for (int32_t i = 0; i < SortedArrayCount(e->data); ++i) {
    RowComment c;
    SortedArrayGetCopy(e->data, i, &c);
    text += RecordLineText(FormatRowCommentLine(c)) + "\r\n";
  }
  return WriteRecordText(file, index, text);
}

bool NoteListUpgrade(RecordFile*, int16_t) { return true; }

void RegisterNoteListHandlers(RecordFile* file) {
  SetRecordHandlers(file, kNoteListType, &NoteListNew, &NoteListLoad, &NoteListSave, &NoteListUpgrade);
}

std::string FindRowComment(Handle list, int16_t row) {
  RowComment key{};
  key.row = row;
  const int32_t at = SortedArrayFind(list, &key, &CompareRowComments);
  if (at < 0) return {};
  RowComment c;
  SortedArrayGetCopy(list, at, &c);
  return std::string(c.text, strnlen(c.text, sizeof c.text));
}

int32_t ShiftRowComments(Handle list, int16_t row, int16_t by) {
  for (int32_t i = 0; i < SortedArrayCount(list); ++i) {
    auto* c = static_cast<RowComment*>(SortedArrayAt(list, i));
    int16_t r;
    std::memcpy(&r, &c->row, sizeof r);
    if (r >= row) {
      r = int16_t(r + by);
      std::memcpy(&c->row, &r, sizeof r);
    }
  }
  return RowCommentListLength(list);
}

int32_t RowCommentListLength(Handle list) {
  int32_t total = 0;
  for (int32_t i = 0; i < SortedArrayCount(list); ++i) {
    RowComment c;
    SortedArrayGetCopy(list, i, &c);
    total += RowCommentLineLength(c);
  }
  return total;
}
