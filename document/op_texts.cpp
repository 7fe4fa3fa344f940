#include "document/op_texts.h"

#include "document/op_kinds.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "geometry/geo_services.h"
#include "geometry/le_codec.h"
#include "platform/codepage.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <algorithm>
#include <cstring>

namespace {

const ResType kOpcm = FourCC("opcm");
const ResType kUtil = FourCC("util");
const ResType kHist = FourCC("hist");

bool (*gPartCustomDataQuery)(const char*, int32_t*) = nullptr;

// The data slot of op; -1 for a number without an operation, whose entry names no slot of its
// own (writing there would give another operation's slot a text).
int16_t SlotOf(int16_t op) { return GetOpStoredStatus(op) == 0 ? int16_t(-1) : GetOpDataIndex(op); }
int16_t UtilId(int16_t op, bool atStart) {
  const int16_t s = SlotOf(op);
  if (s < 0) return 0;
  return atStart ? int16_t(s + 1) : int16_t(~s);
}

Handle Res(ResType type, int16_t id) {
  if (refnums.docRefNum < 1 || (type != kUtil && id < 0) || (type == kUtil && id == 0))
    return nullptr;
  Handle h = Get1ResInFile(refnums.docRefNum, type, id, true);
  if (h && !*h) LoadResource(h);
  return h;
}

// The resource of type and id, made (empty) under name when it is missing; null when it cannot
// be added to the part.
Handle ResOrNew(ResType type, int16_t id, const char* name) {
  if (Handle h = Res(type, id)) return h;
  if (refnums.docRefNum < 1 || (type != kUtil && id < 0) || (type == kUtil && id == 0))
    return nullptr;
  Handle h = NewHandle(0);
  if (!h) return nullptr;
  AddDocResCk(h, type, id, name);
  if (!IsResourceHandle(h) || HomeResFile(h) != refnums.docRefNum) {
    DisposeHandle(h);
    return nullptr;
  }
  return h;
}

// The UTF-16 units of a stored text up to (not including) its first zero unit.
std::u16string StoredText(Handle h) {
  std::u16string out;
  if (!h || !*h) return out;
  const Size units = GetHandleSize(h) / 2;
  const auto* b = reinterpret_cast<const uint8_t*>(*h);
  for (Size i = 0; i < units; ++i) {
    const char16_t c = char16_t(b[2 * i] | (b[2 * i + 1] << 8));
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

bool HasText(Handle h) {
  // Fewer than two bytes is an empty text (a failed conversion leaves a 1-byte 8-bit text).
  if (!h || !*h || GetHandleSize(h) < 2) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(*h);
  return (b[0] | b[1]) != 0;
}

void WriteUnits(Handle h, const std::u16string& units) {
  SetHandleSize(h, Size(units.size() * 2));
  if (MemError() != noErr || GetHandleSize(h) != Size(units.size() * 2)) return;
  auto* b = reinterpret_cast<uint8_t*>(*h);
  for (size_t i = 0; i < units.size(); ++i) {
    b[2 * i] = uint8_t(units[i]);
    b[2 * i + 1] = uint8_t(units[i] >> 8);
  }
  ChangedResource(h);
}

void AnnounceChange(int16_t op) {
  GeoSetPartChanged();
  FireOpDirtyCallbacks(4, {op, 0});
  NotifyOpChanged(op);
}

void RefreshTile(int16_t op) {
  if (GetOpKindHooks().invalOpTile) GetOpKindHooks().invalOpTile(op);
}

// Stores an 8-bit text (cut at kOpTextMaxUnits bytes, on a copy) and converts it.
void Store8Bit(Handle h, const char* text) {
  const size_t length = std::min(std::strlen(text), size_t(kOpTextMaxUnits));
  SetHandleSize(h, Size(length + 1));
  if (MemError() != noErr || GetHandleSize(h) != Size(length + 1)) return;
  std::memcpy(*h, text, length);
  (*h)[length] = 0;
  ConvertResTextToWide(GetPartCodePage(), h);
}

// A UTF-16 text with its zero; past kOpTextMaxUnits a zero unit hides the rest.
std::u16string WithZero(const char16_t* text) {
  std::u16string units(text);
  if (units.size() > size_t(kOpTextMaxUnits)) units[kOpTextMaxUnits] = 0;
  units.push_back(0);
  return units;
}

int32_t TextLength(Handle h) {
  if (!h) return 0;
  const std::u16string text = StoredText(h);
  const int32_t lone = CountLoneCRs(text.c_str());
  if (text.empty() && lone == 0) return 0;
  return int32_t(text.size()) + lone + 1;
}

void CopyW(char16_t* dst, Handle h) {
  if (!dst) return;
  const std::u16string text = StoredText(h);
  std::copy(text.begin(), text.end(), dst);
  dst[text.size()] = 0;
}

std::string Narrow(Handle h) {
  const int32_t n = TextLength(h);
  if (n <= 0) return {};
  std::string out = WideCharToMultiByte(0, StoredText(h), true);
  if (out.size() > size_t(n)) out.resize(size_t(n));
  const size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  return out;
}

void NarrowInto(char* buffer, Handle h, int32_t size) {
  if (!buffer) return;
  const int32_t n = TextLength(h);
  if (size < 0) size = 2 * n;
  if (size <= 0) return;
  buffer[0] = 0;
  const std::string text = Narrow(h);
  const size_t count = std::min(text.size(), size_t(size - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = 0;
}

}  // namespace

bool QueryPartCustomInt(const char* name, int32_t* value) {
  if (gPartCustomDataQuery) return gPartCustomDataQuery(name, value);
  std::vector<uint8_t> block;
  if (!name || !value || !GetPartCustomData(name, block) || block.size() < 4) return false;
  *value = ReadLE<int32_t>(block.data());
  return true;
}
void SetPartCustomDataQuery(bool (*query)(const char* name, int32_t* value)) {
  gPartCustomDataQuery = query;
}

uint32_t GetPartCodePage() {
  int32_t cp = 0;
  if (!QueryPartCustomInt("QV_CODEPAGE", &cp) || cp < 0) return 0;
  return uint32_t(cp);
}

// ---- Setters ---------------------------------------------------------------------------------------

void SetOpComment(const char* text, int16_t op) {
  if (!text) return;
  Handle h = ResOrNew(kOpcm, SlotOf(op), "Operation comment");
  if (!h) return;
  Store8Bit(h, text);
  AnnounceChange(op);
}

void SetOpCommentW(const char16_t* text, int16_t op) {
  if (!text) return;
  Handle h = ResOrNew(kOpcm, SlotOf(op), "Operation comment");
  if (h) WriteUnits(h, WithZero(text));
}

namespace {
void RefreshUtilMarks(int16_t op, bool hadStart, bool hadEnd) {
  if (HasOpUtilStartText(op) != hadStart || HasOpUtilEndText(op) != hadEnd) RefreshTile(op);
}
}  // namespace

void SetOpUtilText(const char* text, bool atStart, int16_t op) {
  if (!text) return;
  const bool hadStart = HasOpUtilStartText(op), hadEnd = HasOpUtilEndText(op);
  Handle h = ResOrNew(kUtil, UtilId(op, atStart), atStart ? "Utility at Start" : "Utility at End");
  if (!h) return;
  Store8Bit(h, text);
  RefreshUtilMarks(op, hadStart, hadEnd);
  AnnounceChange(op);
}

void SetOpUtilTextW(const char16_t* text, bool atStart, int16_t op) {
  if (!text) return;
  const bool hadStart = HasOpUtilStartText(op), hadEnd = HasOpUtilEndText(op);
  Handle h = ResOrNew(kUtil, UtilId(op, atStart), "Operation Util Data");
  if (!h) return;
  WriteUnits(h, WithZero(text));
  RefreshUtilMarks(op, hadStart, hadEnd);
  AnnounceChange(op);
}

bool HasOpComment(int16_t op) { return HasText(Res(kOpcm, SlotOf(op))); }
bool HasOpUtilStartText(int16_t op) { return HasText(Res(kUtil, UtilId(op, true))); }
bool HasOpUtilEndText(int16_t op) { return HasText(Res(kUtil, UtilId(op, false))); }

void SetOpStockHistory(int16_t op, const std::vector<int32_t>& values) {
  const int16_t slot = SlotOf(op);
  if (slot < 0) return;
  if (refnums.docRefNum >= 1) DeleteResFromFile(refnums.docRefNum, kHist, slot, false);
  if (!values.empty()) {
    Handle h = NewHandle(Size(values.size() * 4));
    if (h) {
      auto* b = reinterpret_cast<uint8_t*>(*h);
      for (size_t i = 0; i < values.size(); ++i)
        lecodec::PutI32(b + 4 * i, values[i]);
      AddDocResCk(h, kHist, slot, "Stock History");
      if (!IsResourceHandle(h)) DisposeHandle(h);
    }
  }
  AnnounceChange(op);
}

std::vector<int32_t> GetOpStockHistory(int16_t op) {
  std::vector<int32_t> out;
  Handle h = Res(kHist, SlotOf(op));
  if (!h || !*h) return out;
  const Size count = GetHandleSize(h) / 4;
  const auto* b = reinterpret_cast<const uint8_t*>(*h);
  for (Size i = 0; i < count; ++i)
    out.push_back(lecodec::GetI32(b + 4 * i));
  return out;
}

// ---- Conversions -----------------------------------------------------------------------------------

void ConvertResTextToWide(uint32_t codePage, Handle h) {
  if (!h || !*h) return;
  const Size size = GetHandleSize(h);
  const char* bytes = *h;
  const size_t length = std::find(bytes, bytes + size, '\0') - bytes;
  // The whole zero-terminated text, its zero included.
  std::u16string converted = MultiByteToWideChar(codePage, std::string(bytes, length) + '\0');
  if (converted.empty()) return;
  size_t n = converted.size();
  if (n >= size_t(kOpTextMaxUnits) + 1) n = kOpTextMaxUnits;
  converted.resize(n);
  converted.push_back(0);  // n + 1 units, the last one zero
  // Lone CRs become CR LF: at most twice the units.
  std::u16string result;
  result.reserve(2 * converted.size());
  for (size_t i = 0; i < converted.size(); ++i) {
    result.push_back(converted[i]);
    if (converted[i] == 13 && (i + 1 >= converted.size() || converted[i + 1] != 10))
      result.push_back(10);
  }
  WriteUnits(h, result);
}

void ConvertResTextToNarrow(Handle h, int32_t length) {
  if (!h || !*h || length <= 0) return;
  const int32_t m = std::min(length, int32_t(255));
  const Size units = std::min(Size(m + 1), GetHandleSize(h) / 2);
  std::u16string text;
  const auto* b = reinterpret_cast<const uint8_t*>(*h);
  for (Size i = 0; i < units; ++i) text.push_back(char16_t(b[2 * i] | (b[2 * i + 1] << 8)));
  std::string narrow = WideCharToMultiByte(0, text, true);
  if (narrow.empty()) return;
  if (narrow.size() > size_t(m)) narrow.resize(size_t(m));
  const size_t zero = narrow.find('\0');
  if (zero != std::string::npos) narrow.resize(zero);
  SetHandleSize(h, Size(narrow.size() + 1));
  if (MemError() != noErr || GetHandleSize(h) != Size(narrow.size() + 1)) return;
  std::memcpy(*h, narrow.data(), narrow.size());
  (*h)[narrow.size()] = 0;
  ChangedResource(h);
}

// ---- Readers ---------------------------------------------------------------------------------------

int32_t GetOpCommentLength(int16_t op) { return TextLength(Res(kOpcm, SlotOf(op))); }
int32_t GetOpUtilTextLength(int16_t op, bool atStart) {
  return TextLength(Res(kUtil, UtilId(op, atStart)));
}
void GetOpCommentW(char16_t* dst, int16_t op) { CopyW(dst, Res(kOpcm, SlotOf(op))); }
void GetOpUtilTextW(char16_t* dst, bool atStart, int16_t op) {
  CopyW(dst, Res(kUtil, UtilId(op, atStart)));
}
std::string GetOpComment(int16_t op) { return Narrow(Res(kOpcm, SlotOf(op))); }
std::string GetOpUtilText(bool atStart, int16_t op) {
  return Narrow(Res(kUtil, UtilId(op, atStart)));
}
void GetOpCommentA(char* buffer, int16_t op, int32_t size) {
  NarrowInto(buffer, Res(kOpcm, SlotOf(op)), size);
}
void GetOpUtilTextA(char* buffer, bool atStart, int16_t op, int32_t size) {
  NarrowInto(buffer, Res(kUtil, UtilId(op, atStart)), size);
}
