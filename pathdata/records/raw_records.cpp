/*
 * Moves raw bytes between a record's place in the file stream and the memory block held by its
 * entry. Loading hands the block to the entry only after the full read, so a failed load frees it
 * and leaves the entry as it was; saving writes from that block. Both lock the handle while the
 * stream uses its address.
 */
#include "pathdata/records/raw_records.h"

#include "platform/memory.h"
#include "services/record_file.h"

bool RawRecordNew(RecordFile* file, int16_t index) {
  RecordEntry* e = GetRecordEntry(file, index);
  if (!e) return false;
  e->data = NewHandle(0);
  e->size = 0;
  SetRecordDirty(file, index, true);
  return e->data != nullptr;
}

bool RawRecordLoad(RecordFile* file, int16_t index) {
  RecordEntry* e = GetRecordEntry(file, index);
  if (!e || e->length < 0 || e->position < 0) return false;
  Handle h = NewHandle(e->length);
  if (!h) return false;
  std::fstream& s = file->stream;
  s.clear();  // an end-of-file left by an earlier read must not fail this one
  HLock(h);
  bool ok = static_cast<bool>(s.seekg(e->position, std::ios::beg));
  if (ok && e->length > 0) ok = s.read(*h, e->length) && s.gcount() == e->length;
  HUnlock(h);
  if (!ok) {
    s.clear();
    DisposeHandle(h);
    return false;
  }
  e->data = h;
  e->size = e->length;
  return true;
}

bool RawRecordSave(RecordFile* file, int16_t index) {
  RecordEntry* e = GetRecordEntry(file, index);
  if (!e || !e->data || e->size < 0 || e->position < 0) return false;
  // The write below takes its length from the entry, not from the handle: a 10-byte block with
  // size 12 would be read 2 bytes past its end.
  if (GetHandleSize(e->data) < e->size) return false;
  std::fstream& s = file->stream;
  s.clear();
  HLock(e->data);
  bool ok = static_cast<bool>(s.seekp(e->position, std::ios::beg));
  if (ok && e->size > 0) ok = static_cast<bool>(s.write(*e->data, e->size));
  if (ok) ok = static_cast<bool>(s.flush());
  HUnlock(e->data);
  if (!ok) s.clear();
  return ok;
}

bool RawRecordUpgrade(RecordFile*, int16_t) { return true; }

void RegisterRawRecordHandlers(RecordFile* file) {
  SetRecordHandlers(file, kRawRecordType, &RawRecordNew, &RawRecordLoad, &RawRecordSave,
                    &RawRecordUpgrade);
}
