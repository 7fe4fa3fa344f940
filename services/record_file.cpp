#include "services/record_file.h"

void SetRecordHandlers(RecordFile* file, int16_t type, RecordProc create, RecordProc load,
                       RecordProc save, RecordProc upgrade) {
  if (!file || type < 0 || type >= kRecordTypes) return;
  file->handlers[size_t(type)] = {create, load, save, upgrade};
}

RecordEntry* GetRecordEntry(RecordFile* file, int16_t index) {
  if (!file || index < 0 || size_t(index) >= file->entries.size()) return nullptr;
  return &file->entries[size_t(index)];
}

Handle GetRecordData(RecordFile* file, int16_t index) {
  RecordEntry* e = GetRecordEntry(file, index);
  if (!e) return nullptr;
  if (!e->data && e->type >= 0 && e->type < kRecordTypes) {
    const RecordHandlers& h = file->handlers[size_t(e->type)];
    const RecordProc proc = e->length > 0 ? h.load : h.create;
    if (proc) proc(file, index);
    e = GetRecordEntry(file, index);  // the handler may have grown the table
  }
  return e ? e->data : nullptr;
}

void SetRecordData(RecordFile* file, int16_t index, Handle data) {
  if (RecordEntry* e = GetRecordEntry(file, index)) e->data = data;
}

int32_t GetRecordSize(RecordFile* file, int16_t index) {
  const RecordEntry* e = GetRecordEntry(file, index);
  return e ? e->size : 0;
}

void SetRecordSize(RecordFile* file, int16_t index, int32_t bytes) {
  if (RecordEntry* e = GetRecordEntry(file, index)) e->size = bytes;
}

void SetRecordDirty(RecordFile* file, int16_t index, bool dirty) {
  RecordEntry* e = GetRecordEntry(file, index);
  if (!e) return;
  e->dirty = dirty ? 1 : 0;
  if (dirty) file->modified = 1;
}
