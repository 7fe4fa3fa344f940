/*
 * Finds out from a file's extension which reader takes it. Fixed extensions come first, then an
 * editable table of extension lists kept in the user defaults, then the registered import filters,
 * where STEP and CATIA V5 files also depend on the reader the user chose. Beside this it keeps the
 * solid import options, shared by the whole program and passed in and out as a packed byte record,
 * and the flag that tells a new part from an existing one.
 */
#include "solids/exchange/import_kinds.h"

#include <dlfcn.h>
#include <strings.h>

#include <cmath>
#include <cctype>
#include <cstring>
#include <string>

#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "geometry/le_codec.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "services/progress.h"
#include "services/res_access.h"
#include "solids/exchange/import_filter.h"

namespace {

SolidImportOptions gOptions;
bool gIntoNewPart = false;

constexpr int16_t kExtensionTableId = 67;
// The position in this list is the entry number used by the table, by SetPostPrefEntry and by
// GetImportKindForFile, so the order must not change.
const char* const kFactoryExtensions[kImportExtensionEntries] = {
    "NCF", "igs, iges", "dxf", "txt", "x_t, xmt", "sat, sab, asat, asab",
    "stl", "MAC", "vda", "par", "SLDPRT", "DLV, model, exp"};

// The table from the user defaults, made from the factory lists when missing or short.
Handle ExtensionTable() {
  // Null here, or when the table can't be made, sends the callers to the factory lists.
  if (refnums.userDefaultsRefNum < 1) return nullptr;
  constexpr Size kSize = Size(kImportExtensionEntries * kImportExtensionEntrySize);
  Handle h = GetUserDefaultsRes(FourCC("EngV"), kExtensionTableId);
  if (h && *h && GetHandleSize(h) >= kSize) return h;
  // The short table has to go before a new one is added under the same type and id.
  if (h) RemoveResHandle(h, true);
  // Cleared memory matters: the copies below leave out the terminating zero, and the zeros already
  // there end each string.
  h = NewHandleClear(kSize);
  if (!h) return nullptr;
  for (size_t i = 0; i < kImportExtensionEntries; ++i) {
    std::memcpy(*h + i * kImportExtensionEntrySize, kFactoryExtensions[i],
                std::strlen(kFactoryExtensions[i]));
  }
  AddUserDefaultsRes(h, FourCC("EngV"), kExtensionTableId, "PostPref.Eng");
  return IsResourceHandle(h) ? h : nullptr;
}

}  // namespace

// Gives the table in force, with the user's changes; the factory lists appear only when no table
// can be had.
void GetPostPrefDefault(uint8_t out[kImportExtensionEntries * kImportExtensionEntrySize]) {
  constexpr size_t kSize = kImportExtensionEntries * kImportExtensionEntrySize;
  std::memset(out, 0, kSize);
  if (Handle h = ExtensionTable()) {
    std::memcpy(out, *h, kSize);
    return;
  }
  for (size_t i = 0; i < kImportExtensionEntries; ++i)
    std::memcpy(out + i * kImportExtensionEntrySize, kFactoryExtensions[i], std::strlen(kFactoryExtensions[i]));
}

// Changes an existing table only and never makes one: without a full-size table it returns false.
// Null text empties the entry, and longer text is cut so that the last byte stays zero.
bool SetPostPrefEntry(int32_t entry, const char* text) {
  if (entry < 0 || entry >= int32_t(kImportExtensionEntries) || refnums.userDefaultsRefNum < 1) return false;
  Handle h = GetUserDefaultsRes(FourCC("EngV"), kExtensionTableId);
  if (!h || !*h || size_t(GetHandleSize(h)) < kImportExtensionEntries * kImportExtensionEntrySize) return false;
  char* slot = reinterpret_cast<char*>(*h) + size_t(entry) * kImportExtensionEntrySize;
  std::memset(slot, 0, kImportExtensionEntrySize);
  if (text) std::memcpy(slot, text, strnlen(text, kImportExtensionEntrySize - 1));
  // The text was changed in place, so the resource must be marked or the change would not be
  // written to its file.
  ChangedResource(h);
  return true;
}

namespace {

bool Separator(char c) { return c == ' ' || c == ',' || c == ';' || c == '\t'; }

// The lower-case file name of the module holding the function; the program's own image counts
// as "" (its own handlers).
std::string ModuleOf(const void* function) {
  // A null function, or one whose image can't be found, also gives "". A path such as
  // "/a/b/StepParser.so" gives "stepparser.so".
  Dl_info info{};
  if (!function || dladdr(function, &info) == 0 || !info.dli_fname) return {};
  std::string name = info.dli_fname;
  if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  // A module is a shared object; anything else is the program itself.
  if (name.size() < 3 || name.compare(name.size() - 3, 3, ".so") != 0) return {};
  return name;
}

// The extensions for which the user can choose between two readers; for the rest any registered
// handler will do.
enum class Choice { kNone, kStep, kCatia };
Choice ChoiceFor(const char* extension) {
  if (!extension) return Choice::kNone;
  if (strcasecmp(extension, "step") == 0 || strcasecmp(extension, "stp") == 0) return Choice::kStep;
  if (strcasecmp(extension, "catpart") == 0 || strcasecmp(extension, "catproduct") == 0) return Choice::kCatia;
  return Choice::kNone;
}

std::string PreferredModule(Choice c) {
  // The defaults, which also make the record when it is missing or of another size.
  ReaderChoice r{1, 0, 0};
  LoadReaderChoice(&r);
  // Any stepReader other than 1 means the second module. kNone would fall through to the CATIA
  // names, so callers must rule it out first.
  if (c == Choice::kStep) return r.stepReader == 1 ? "stepparser.so" : "graniteparser.so";
  return r.catiaV5Reader == 0 ? "catiav5parser.so" : "catiav5loader.so";
}

// A registered handler of the extension lives in the preferred module.
bool PreferredModuleRegistered(const char* extension) {
  // Asks by extension alone and does not run the handler's test, so a preferred reader counts as
  // registered even if it refuses the file at hand.
  int32_t count = 0;
  GetImportFilterCount(&count);
  for (int32_t i = 0; i < count; ++i) {
    char name[256] = {}, extensions[256] = {};
    ImportFilterProc proc = nullptr;
    GetImportFilterEntry(i, name, extensions, &proc);
    if (!extensions[0] || !ExtensionInEntry(extension, extensions)) continue;
    ImportFilterTestProc test = nullptr;
    GetImportFilterTest(i, &test);
    // The test function, if there is one, stands for the handler. GetImportKindForFile picks the
    // same way, and the two must agree on which module a handler belongs to.
    const void* fn = test ? reinterpret_cast<const void*>(test) : reinterpret_cast<const void*>(proc);
    if (IsPreferredImportModule(fn, extension)) return true;
  }
  return false;
}

}  // namespace

// With stepReader 1 and "stp", a function in stepparser.so or in the program itself is preferred,
// and one in graniteparser.so is not.
bool IsPreferredImportModule(const void* function, const char* extension) {
  const Choice c = ChoiceFor(extension);
  if (c == Choice::kNone) return true;
  std::string module = ModuleOf(function);
  if (module.empty()) {
    // The program's own handler is the STEP module of choice 1; of CATIA V5 it has none.
    if (c != Choice::kStep) return true;
    module = "stepparser.so";
  }
  return module == PreferredModule(c);
}

namespace {
}  // namespace

// The fields lie back to back without padding, so the numbers start at odd offsets (1, 5, 13) and
// are written through lecodec instead of by copying the struct. DecodeSolidImportOptions must keep
// the same offsets.
void EncodeSolidImportOptions(const SolidImportOptions& o, uint8_t out[kSolidImportOptionsSize]) {
  out[0] = o.PreserveFileUnits;
  lecodec::PutI32(out + 1, o.ScaleType);
  lecodec::PutF64(out + 5, o.Shrinkage);
  lecodec::PutF64(out + 13, o.ScaleFactor);
  out[21] = o.Solidify;
  out[22] = o.RemoveUnTopology;
  out[23] = o.Simplify;
}

// Values are taken as they come, without a range check; an unknown ScaleType is dealt with in
// ImportScalePercentFromOptions.
void DecodeSolidImportOptions(const uint8_t in[kSolidImportOptionsSize], SolidImportOptions& o) {
  o.PreserveFileUnits = in[0];
  o.ScaleType = lecodec::GetI32(in + 1);
  o.Shrinkage = lecodec::GetF64(in + 5);
  o.ScaleFactor = lecodec::GetF64(in + 13);
  o.Solidify = in[21];
  o.RemoveUnTopology = in[22];
  o.Simplify = in[23];
}

void GetSolidImportOptions(uint8_t out[kSolidImportOptionsSize]) {
  EncodeSolidImportOptions(gOptions, out);
}
void SetSolidImportOptions(const uint8_t in[kSolidImportOptionsSize]) {
  DecodeSolidImportOptions(in, gOptions);
}
// Refers to the shared options themselves, so a later SetSolidImportOptions shows through the
// reference.
const SolidImportOptions& CurrentSolidImportOptions() { return gOptions; }

// Type 0 gives the shrinkage as entered, type 1 converts the scale factor, and any other type
// keeps the current percentage.
double ImportScalePercentFromOptions(const SolidImportOptions& o, double current) {
  if (o.ScaleType == 0) return o.Shrinkage;
  if (o.ScaleType != 1) return current;
  // A scale factor s percent is the shrinkage that enlarges by s / 100.
  if (std::fabs(o.ScaleFactor) <= 5e-5) return 0;
  // Factor 200 gives (1 - 1/2) * 100 = 50, factor 100 gives 0, and factor 50 gives -100.
  return (1.0 - 1.0 / (o.ScaleFactor / 100.0)) * 100.0;
}

// Only setting the flag resets the scale; clearing it leaves the scale alone.
void SetImportIntoNewPart(bool flag) {
  gIntoNewPart = flag;
  if (flag) ResetImportScale();
}
bool IsImportIntoExistingPart() { return !gIntoNewPart; }

// The buffer always ends up as a valid string, empty for an entry out of range, and is returned so
// that the call can be used as an argument.
const char* ImportExtensionEntry(int32_t entry, char out[kImportExtensionEntrySize + 1]) {
  out[0] = '\0';
  if (entry < 0 || size_t(entry) >= kImportExtensionEntries) return out;
  if (Handle h = ExtensionTable()) {
    std::memcpy(out, *h + size_t(entry) * kImportExtensionEntrySize, kImportExtensionEntrySize);
    // A stored entry may fill its whole width without a zero, hence the extra byte in the buffer.
    out[kImportExtensionEntrySize] = '\0';
  } else {
    std::strcpy(out, kFactoryExtensions[entry]);
  }
  return out;
}

// Compares whole words without regard to case: "IGES" is found in "igs, iges", "ig" is not.
bool ExtensionInEntry(const char* extension, const char* entry) {
  if (!extension || !*extension || !entry) return false;
  const std::string list(entry);
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && Separator(list[i])) ++i;
    size_t j = i;
    while (j < list.size() && !Separator(list[j])) ++j;
    if (j > i && strcasecmp(list.substr(i, j - i).c_str(), extension) == 0) return true;
    i = j;
  }
  return false;
}

// No CATIA V4 reader module exists for this system.
bool IsCatiaReaderAvailable() { return false; }

// Kinds 0 to 2 need the exchange file open, and 7 and 9 need their reader as well. Unlisted kinds
// are refused.
bool ImportKindUsable(ImportKind kind) {
  const bool exchange = refnums.exchangeRefNum > 0;
  switch (kind) {
    case 0: case 1: case 2: return exchange;
    case 3: case 4: case 5: case 6: case 10: return true;
    case 7: return exchange && IsVdaReaderAvailable();
    case 9: return exchange && IsCatiaReaderAvailable();
    default: return false;
  }
}

// Kind -1 comes with true for ekvx and eqvpkg but with false when nothing takes the file, so the
// answer must be looked at before the kind.
bool GetImportKindForFile(const char* path, const char* extension, ImportKind* kind,
                          int32_t* handler) {
  if (kind) *kind = -1;
  if (handler) *handler = -1;
  if (!extension || !*extension) return false;
  if (strcasecmp(extension, "ekvx") == 0 || strcasecmp(extension, "eqvpkg") == 0) {
    if (kind) *kind = -1;
    return true;
  }
  if (strcasecmp(extension, "mtk") == 0) {
    if (kind) *kind = -2;
    return true;
  }
  // Pairs a table entry with its kind: "sat" is in entry 5 and gives kind 4. If the user puts an
  // extension into two entries, the pair listed first wins.
  static const struct {
    int32_t entry;
    ImportKind kind;
  } builtIn[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {8, 7}, {11, 9}};
  for (const auto& b : builtIn) {
    char text[kImportExtensionEntrySize + 1];
    if (ExtensionInEntry(extension, ImportExtensionEntry(b.entry, text))) {
      if (kind) *kind = b.kind;
      // A match ends the search even when the kind can't be used: the kind is set, the answer is
      // false, and no registered filter is asked.
      return ImportKindUsable(b.kind);
    }
  }
  int32_t count = 0;
  GetImportFilterCount(&count);
  int32_t first = -1;
  for (int32_t i = 0; i < count; ++i) {
    char name[256] = {}, extensions[256] = {};
    ImportFilterProc proc = nullptr;
    GetImportFilterEntry(i, name, extensions, &proc);
    if (!extensions[0] || !ExtensionInEntry(extension, extensions)) continue;
    ImportFilterTestProc test = nullptr;
    GetImportFilterTest(i, &test);
    // Without a test function or a path, the extension alone decides.
    if (test && path && test(path) == 0) continue;
    const void* fn = test ? reinterpret_cast<const void*>(test) : reinterpret_cast<const void*>(proc);
    if (IsPreferredImportModule(fn, extension)) {
      first = i;
      break;
    }
    // Another reader steps in only if the preferred module has no handler for the extension. With
    // stepReader 1, a graniteparser.so handler gets "stp" when stepparser.so is not registered; if
    // it is registered but refused the file, the file is not taken.
    if (first < 0 && !PreferredModuleRegistered(extension)) first = i;
  }
  if (first < 0) return false;
  if (kind) *kind = 10;
  // The index into the registered filters, which has a meaning only with kind 10.
  if (handler) *handler = first;
  return true;
}
