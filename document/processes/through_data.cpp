/*
 * Keeps one 20-byte settings record in step between memory, the unit defaults and the open part.
 * Resetting reads the defaults, or the factory values when those cannot be used; loading lays the
 * part's own resource over that and writes the result back to the defaults; saving goes to the
 * defaults first and then to the part. Encode and Decode fix the byte layout for both stored
 * copies. InstallThroughDataHooks ties the reset and the save of the shared record to the
 * operation services.
 */
#include "document/processes/through_data.h"

#include <cstring>

#include "document/op_services.h"
#include "document/partio/defaults_store.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/log.h"
#include "services/res_access.h"

namespace {

const ResType kPtru = FourCC("ptru");
constexpr const char* kPartResName = "Process ThroughData";
constexpr int16_t kLastListedProcess = 98;

ResType DefaultsType() { return DefaultsResType(FourCC("EngV"), FourCC("MetV")); }

// The defaults record, made from the factory values when it is missing. Null when no defaults
// file takes it.
Handle DefaultsRecord() {
  if (refnums.defaultRefNum < 1) return nullptr;
  const ResType type = DefaultsType();
  if (Handle h = GetDefaultRes(type, kThroughDataDefaultsId)) {
    // The handle can exist while its data is not in memory; loading it here lets callers read
    // through it.
    if (!*h) LoadResource(h);
    return h;
  }
  Handle h = NewHandle(kThroughDataBytes);
  if (!h) return nullptr;
  EncodeThroughData(FactoryThroughData(type == FourCC("EngV")), reinterpret_cast<uint8_t*>(*h));
  AddDefaultResCk(h, type, kThroughDataDefaultsId, "");
  // Ownership depends on whether the add succeeded: a handle that became a resource belongs to the
  // resource file and must not be disposed, while one that did not is still ours and would leak.
  if (!IsResourceHandle(h)) {
    DisposeHandle(h);
    return nullptr;
  }
  return h;
}

// DecodeThroughData reads 20 bytes without a check of its own, so stored data has to pass this
// test first.
bool Whole(Handle h) { return h && *h && GetHandleSize(h) == kThroughDataBytes; }

// The six fields into the defaults; a defaults record of another size is replaced in full.
void StoreDefaults(const ThroughData& r) {
  Handle h = DefaultsRecord();
  if (!h || !*h) return;
  if (GetHandleSize(h) != kThroughDataBytes) {
    KvLogInfo("through data: the defaults record held %ld bytes; it is written anew", long(GetHandleSize(h)));
    SetHandleSize(h, kThroughDataBytes);
    // SetHandleSize can fail for lack of memory; encoding into a smaller block would then write
    // past its end.
    if (GetHandleSize(h) != kThroughDataBytes) return;
  }
  // The pointer is taken from the handle only now, because resizing may have moved the block.
  EncodeThroughData(r, reinterpret_cast<uint8_t*>(*h));
  ChangedResource(h);
}

bool HasMillPocketProcess() {
  for (int16_t n = 1; n <= kLastListedProcess; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessMachineType(n) == 0 && GetMProcessType(n) == 2) return true;
  return false;
}

void WriteTheRecord(int16_t group) { SaveThroughData(GetThroughData(), group); }

void ResetTheRecord() { ResetThroughData(GetThroughData()); }

}  // namespace

ThroughData FactoryThroughData(bool inches) {
  const double length = inches ? 0.05 : 1.25;
  return ThroughData{1, 0, 0, 1, length, length};
}

void EncodeThroughData(const ThroughData& r, uint8_t out[kThroughDataBytes]) {
  // The options take bytes 0 to 3, length1 bytes 4 to 11 and length2 bytes 12 to 19.
  // DecodeThroughData uses the same offsets, so the two must change together.
  out[0] = r.optionA;
  out[1] = r.optionB;
  out[2] = r.optionC;
  out[3] = r.optionD;
  PutLEDouble(out + 4, r.length1);
  PutLEDouble(out + 12, r.length2);
}

ThroughData DecodeThroughData(const uint8_t in[kThroughDataBytes]) {
  return ThroughData{in[0], in[1], in[2], in[3], GetLEDouble(in + 4), GetLEDouble(in + 12)};
}

ThroughData& GetThroughData() {
  // Filled once, on the first call; a later change of units or defaults reaches the record only
  // through a reset or load.
  static ThroughData record = [] {
    ThroughData r{};
    ResetThroughData(r);
    return r;
  }();
  return record;
}

void ResetThroughData(ThroughData& record) {
  Handle h = DefaultsRecord();
  if (Whole(h)) {
    record = DecodeThroughData(reinterpret_cast<const uint8_t*>(*h));
    return;
  }
  // A null handle, as when no defaults file is open, falls back to the factory values without a
  // log entry.
  if (h) KvLogInfo("through data: the defaults record holds %ld bytes, not 20; the factory values are used",
                   long(GetHandleSize(h)));
  record = FactoryThroughData(DefaultsType() == FourCC("EngV"));
}

void LoadThroughData(ThroughData& record, int16_t id) {
  // Resetting first means that a missing or wrongly sized part resource leaves the defaults in the
  // record, not the values of the part before.
  ResetThroughData(record);
  if (refnums.docRefNum >= 1) {
    if (Handle h = Get1ResInFile(refnums.docRefNum, kPtru, id, true)) {
      if (!*h) LoadResource(h);
      if (Whole(h))
        record = DecodeThroughData(reinterpret_cast<const uint8_t*>(*h));
      else
        KvLogInfo("through data: the part's 'ptru' %d holds %ld bytes, not 20; it is ignored", int(id),
                  long(GetHandleSize(h)));
    }
  }
  StoreDefaults(record);
}

void SaveThroughData(const ThroughData& record, int16_t id) {
  if (!HasMillPocketProcess()) return;
  // Stored before the document check, so the defaults follow even when no part file is open.
  StoreDefaults(record);
  if (refnums.docRefNum < 1) return;
  if (Handle old = Get1ResInFile(refnums.docRefNum, kPtru, id, false)) {
    // The old resource goes before the new one is added, so that the part does not hold two under
    // the same id.
    RemoveResHandle(old, false);
    if (old) DisposeHandle(old);
  }
  Handle h = NewHandle(kThroughDataBytes);
  if (!h) return;
  EncodeThroughData(record, reinterpret_cast<uint8_t*>(*h));
  AddDocResCk(h, kPtru, id, kPartResName);
  if (!IsResourceHandle(h) || HomeResFile(h) != refnums.docRefNum) {
    DisposeHandle(h);
    return;
  }
  setresinfo(h, id, kPartResName);
  // A purgeable block may be dropped from memory when space is short, which is why LoadThroughData
  // calls LoadResource on an empty handle.
  HPurge(h);
}

uint8_t GetThroughOptionA(const ThroughData& r) { return r.optionA; }
uint8_t GetThroughOptionB(const ThroughData& r) { return r.optionB; }
uint8_t GetThroughOptionC(const ThroughData& r) { return r.optionC; }
uint8_t GetThroughOptionD(const ThroughData& r) { return r.optionD; }
double GetThroughLength1(const ThroughData& r) { return r.length1; }
double GetThroughLength2(const ThroughData& r) { return r.length2; }
void SetThroughOptionB(ThroughData& r, uint8_t v) { r.optionB = v; }
void SetThroughOptionC(ThroughData& r, uint8_t v) { r.optionC = v; }
void SetThroughOptionD(ThroughData& r, uint8_t v) { r.optionD = v; }
void SetThroughLength1(ThroughData& r, double v) { r.length1 = v; }
void SetThroughLength2(ThroughData& r, double v) { r.length2 = v; }

void SetThroughOptionA(ThroughData& r, uint8_t v) {
  r.optionA = v;
  StoreDefaults(r);
}

void InstallThroughDataHooks() {
  // Starts from the hooks already installed and changes only its own, so that putting the set back
  // does not wipe out those of others.
  OpServiceHooks ops = GetOpServiceHooks();
  SetOwnGroupResWriter(ops, kPtru, &WriteTheRecord);
  ops.resetThroughData = &ResetTheRecord;
  SetOpServiceHooks(ops);
}
