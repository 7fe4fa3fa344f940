/*
 * Routes requests for material names, counts, the material window and speed conversions through a
 * table of callbacks, so that a plug-in can take the place of the built-in database.
 * InstallDefaultMaterialCallbacks fills the current table and copies it to a reference table;
 * comparing the two later tells whether a plug-in has replaced entries. The Call functions look an
 * entry up and run it, and FillCache uses them to build the three name caches that the list
 * functions read. Families have to be loaded before alloys, because the default alloy entry looks
 * the part's family up in the family cache. The functions that take a family index go straight to
 * the material file and refuse while a plug-in's database is active.
 */
#include "tools/material/material_callbacks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "document/part_io.h"
#include "services/alerts.h"
#include "services/material_db_callbacks.h"
#include "services/plugin_registries.h"
#include "tools/material/cutting_data_select.h"
#include "tools/material/material_db.h"
#include "tools/material/material_records.h"

namespace {

// Table numbers: calls are made from the current table, while the reference table serves for
// comparison.
constexpr int32_t kCurrent = 0;
constexpr int32_t kReference = 1;
// The block decides which signature an entry is cast back to, so an entry must be stored and
// fetched under the same block.
constexpr int32_t kNumberBlock = 0;
constexpr int32_t kStringBlock = 1;
constexpr int32_t kUIBlock = 2;
constexpr int32_t kLastEntry = kMaterialDBEntries - 1;

// Alloys and hardness texts match the part's material at the time they were filled; when that
// changes they stay as they were until their number entry runs again.
std::vector<std::string> gFamilies, gAlloys, gHardness;
// Once decided it is 0 or 1, and a later change to the table goes unnoticed until a recheck or
// ForgetCustomMaterialDBState.
int gCustomState = -1;  // -1 not yet decided

template <class Proc>
Proc Entry(int32_t table, int32_t block, int32_t index) {
  // The table holds one generic function type, so nothing here can check that Proc is the
  // signature belonging to the block; the caller must get it right.
  return reinterpret_cast<Proc>(GetMaterialDBCallback(table, block, index));
}

template <class Proc>
int32_t Store(int32_t block, int32_t index, Proc proc) {
  if (index < 0 || index > kLastEntry) return -1;
  return SetMaterialDBCallback(kCurrent, block, index, reinterpret_cast<MaterialDBProc>(proc));
}

// An entry's text: up to the first zero inside the buffer, never past it.
std::string BufferText(const char* buffer) {
  return std::string(buffer, strnlen(buffer, kMaterialTextBuffer - 1));
}

int32_t CopyOut(const std::vector<std::string>& cache, int32_t item, char* buffer) {
  if (!buffer) return -1;
  // Emptied before the range check, so a caller that ignores the -1 still reads an empty text.
  buffer[0] = 0;
  if (item < 0 || size_t(item) >= cache.size()) return -1;
  // Leaves the last byte for the zero: a 300-character name gives n = 255 and the zero lands in
  // buffer[255].
  const size_t n = std::min(cache[size_t(item)].size(), size_t(kMaterialTextBuffer - 1));
  std::memcpy(buffer, cache[size_t(item)].data(), n);
  buffer[n] = 0;
  return 0;
}

// The first byte holds the length and the characters follow it. The cap at width - 1 keeps a
// damaged length byte from reading past the field: in a 30-byte field, a length of 200 yields 29
// characters.
std::string Counted(const uint8_t* field, size_t width) {
  const size_t n = std::min<size_t>(field[0], width - 1);
  return std::string(reinterpret_cast<const char*>(field + 1), n);
}
void SetCounted(uint8_t* field, size_t width, const std::string& text, size_t maxChars) {
  const size_t n = std::min({text.size(), maxChars, width - 1});
  // Clears the whole field first, so that nothing of a longer earlier name remains behind the new
  // one.
  std::memset(field, 0, width);
  field[0] = uint8_t(n);
  std::memcpy(field + 1, text.data(), n);
}

// Case-insensitive position in a cache; the first entry when absent.
size_t FindIn(const std::vector<std::string>& cache, const std::string& name) {
  // The sizes include the terminating zero that c_str() supplies.
  for (size_t i = 0; i < cache.size(); ++i)
    if (CompareMaterialNames(cache[i].c_str(), cache[i].size() + 1, name.c_str(), name.size() + 1) == 0) return i;
  // An empty cache gives 0 as well, so the cache must be checked for emptiness before the result
  // is used as a position.
  return 0;
}

// The database indices of the part's family and alloy, the first of each when not found.
int16_t PartFamilyIndex() {
  const int16_t f = FindFamily(PartMaterialFamily());
  return f >= 0 ? f : (CountFamilies() > 0 ? 0 : -1);
}
int16_t PartAlloyIndex(int16_t family) {
  // Passing a missing family on as -1 lets callers test the alloy index alone: when that is valid,
  // the family index is too.
  if (family < 0) return -1;
  const int16_t a = FindAlloy(family, PartMaterialAlloy());
  return a >= 0 ? a : (CountAlloys(family) > 0 ? 0 : -1);
}

// The context of these visitors is the cache to append to; the caller clears it beforehand.
void FamilyVisitor(int16_t, const std::string& name, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(name);
}
void AlloyVisitor(int16_t, const MaterialAlloy& alloy, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(FieldText(alloy.name, sizeof alloy.name));
}
void HardnessVisitor(int16_t, const CuttingDataRow& row, void* context) {
  auto* cache = static_cast<std::vector<std::string>*>(context);
  const std::string h = FieldText(row.hardness, sizeof row.hardness);
  // Several rows may share a hardness, so a text is kept once, at its first appearance: rows with
  // 180, 180 and 220 give two entries.
  if (std::find(cache->begin(), cache->end(), h) == cache->end()) cache->push_back(h);
}

// ---- The program's own entries ----

int32_t DefaultNumber(int32_t index, int32_t* count) {
  int32_t n = 0;
  // The three list cases rebuild their cache and answer its size, so DefaultString has texts to
  // give only after the matching number entry has run.
  switch (index) {
    case 0:
      gFamilies.clear();
      ForEachFamily(FamilyVisitor, &gFamilies);
      n = int32_t(gFamilies.size());
      break;
    case 1: {
      gAlloys.clear();
      if (!gFamilies.empty()) {
        // The cached name is looked up again instead of using its position as a database index,
        // since a plug-in may have filled the family cache. If the material file lacks the name, f
        // is -1 and the alloy list stays empty.
        const int16_t f = FindFamily(gFamilies[FindIn(gFamilies, PartMaterialFamily())]);
        if (f >= 0) ForEachAlloy(f, AlloyVisitor, &gAlloys);
      }
      n = int32_t(gAlloys.size());
      break;
    }
    case 2: {
      gHardness.clear();
      // Asks the database for the part's names directly, so this case does not depend on the
      // family or alloy cache.
      const int16_t f = PartFamilyIndex();
      const int16_t a = PartAlloyIndex(f);
      if (a >= 0) ForEachRow(f, a, HardnessVisitor, &gHardness);
      n = int32_t(gHardness.size());
      break;
    }
    case 3:
      // Entry 3 is the alloy's comment, a single text without a cache.
      n = 1;
      break;
    default:
      break;
  }
  if (count) *count = n;
  return 0;
}

int32_t DefaultString(int32_t index, int32_t item, char* buffer) {
  switch (index) {
    case 0:
      return CopyOut(gFamilies, item, buffer);
    case 1:
      return CopyOut(gAlloys, item, buffer);
    case 2:
      return CopyOut(gHardness, item, buffer);
    case 3: {
      std::string comment;
      const int16_t f = PartFamilyIndex();
      const int16_t a = PartAlloyIndex(f);
      if (a >= 0) GetAlloyComment(f, a, &comment);
      // The item number is ignored, and a part without a matching alloy gives an empty text with
      // answer 0, not a failure.
      return CopyOut({comment}, 0, buffer);
    }
    default:
      if (buffer) buffer[0] = 0;
      return -1;
  }
}

MaterialWindowProcs gWindowProcs;

// Entry 0 shows the program's material window (flag 0; 1 when it shows) or closes it (flag 1; 0);
// 4 answers whether it is open. 1 to 3 convert through the installed speeds-and-feeds conversion.
int32_t DefaultUI(int32_t index, void* data, int32_t value) {
  if (index == 0) {
    if (value != 0) {
      if (gWindowProcs.close) gWindowProcs.close();
      return 0;
    }
    // The whole || expression is the condition: without a show function it is true and gives 1,
    // otherwise show's own answer decides.
    return !gWindowProcs.show || gWindowProcs.show() ? 1 : 0;
  }
  if (index == 4) return gWindowProcs.isOpen && gWindowProcs.isOpen() ? 1 : 0;
  // Index 1 asks for conversion 1, while 2 and 3 both ask for conversion 2. data must point to a
  // double, which is converted in place; whether that succeeded is not reported.
  if (index >= 1 && index <= 3 && data) ConvertSpeedFeed(index == 1 ? 1 : 2, static_cast<double*>(data), value);
  return 0;
}

SpeedFeedConversion gConvert = nullptr;

// Compares function pointers only. An entry cleared to null counts as replaced while the reference
// still holds the default, and one set back to the default counts as the program's again.
bool SameEntry(int32_t block, int32_t index) {
  return GetMaterialDBCallback(kCurrent, block, index) == GetMaterialDBCallback(kReference, block, index);
}

void FillCache(std::vector<std::string>* cache, int32_t index) {
  cache->clear();
  // Stays 0 when the entry is absent or leaves the count alone, which gives an empty list.
  int32_t n = 0;
  CallMaterialNumberCallback(index, &n);
  // A default number entry fills its cache itself; a plug-in's only answers the count.
  std::vector<std::string> filled;
  // Texts are gathered apart from *cache because the default string entry reads that same vector
  // during the loop. Appending to it directly would double the list: three families would become
  // six.
  for (int32_t i = 0; i < n; ++i) {
    // Cleared for each item, so an entry that writes nothing adds an empty text instead of
    // repeating the last one, and positions keep matching item numbers.
    char buffer[kMaterialTextBuffer] = {};
    CallMaterialStringCallback(index, i, buffer);
    filled.push_back(BufferText(buffer));
  }
  *cache = std::move(filled);
}

}  // namespace

// Replaces the whole set, so members left unset in procs also clear functions set earlier.
void SetMaterialWindowProcs(const MaterialWindowProcs& procs) { gWindowProcs = procs; }

int32_t SetMaterialNumberCallback(int32_t index, MaterialNumberProc proc) { return Store(kNumberBlock, index, proc); }
int32_t SetMaterialStringCallback(int32_t index, MaterialStringProc proc) { return Store(kStringBlock, index, proc); }
int32_t SetMaterialUICallback(int32_t index, MaterialUIProc proc) { return Store(kUIBlock, index, proc); }

void InstallDefaultMaterialCallbacks() {
  for (int32_t i = 0; i <= 3; ++i) {
    SetMaterialNumberCallback(i, DefaultNumber);
    SetMaterialStringCallback(i, DefaultString);
  }
  for (int32_t i = 0; i <= 4; ++i) SetMaterialUICallback(i, DefaultUI);
  // Must follow the installation above: only then do the two tables agree, so that
  // CheckMaterialCallbacks reports no plug-in until an entry is changed.
  for (int32_t block = 0; block < kMaterialDBBlocks; ++block)
    for (int32_t i = 0; i < kMaterialDBEntries; ++i)
      SetMaterialDBCallback(kReference, block, i, GetMaterialDBCallback(kCurrent, block, i));
}

int32_t CallMaterialNumberCallback(int32_t index, int32_t* count) {
  // Without a call *count is left untouched, so a caller that reads it must set it first.
  if (index < 0 || index > kLastEntry) return 0;
  MaterialNumberProc proc = Entry<MaterialNumberProc>(kCurrent, kNumberBlock, index);
  if (!proc) return 0;
  const int32_t previous = qv_SetInWinMsgLoop(1);
  const int32_t r = proc(index, count);
  // Puts back the earlier value instead of 0, so that an entry called from inside another entry
  // does not end the outer one's flag.
  qv_SetInWinMsgLoop(previous);
  return r;
}

// The buffer needs room for kMaterialTextBuffer bytes, since its size is not passed on to the
// entry.
int32_t CallMaterialStringCallback(int32_t index, int32_t item, char* buffer) {
  if (index < 0 || index > kLastEntry) return 0;
  MaterialStringProc proc = Entry<MaterialStringProc>(kCurrent, kStringBlock, index);
  if (!proc) return 0;
  const int32_t previous = qv_SetInWinMsgLoop(1);
  const int32_t r = proc(index, item, buffer);
  qv_SetInWinMsgLoop(previous);
  return r;
}

int32_t CallMaterialDBCallback(int32_t index, void* data, int32_t value) {
  if (index < 0 || index > kLastEntry) return 0;
  MaterialUIProc proc = Entry<MaterialUIProc>(kCurrent, kUIBlock, index);
  if (!proc) return 0;
  const int32_t previous = qv_SetInWinMsgLoop(1);
  const int32_t r = proc(index, data, value);
  qv_SetInWinMsgLoop(previous);
  return r;
}

bool CheckMaterialCallbacks() {
  int same = 0, total = 0;
  for (int32_t i = 0; i <= 3; ++i) {
    same += SameEntry(kNumberBlock, i);
    same += SameEntry(kStringBlock, i);
    total += 2;
  }
  for (int32_t i = 0; i <= 4; ++i, ++total) same += SameEntry(kUIBlock, i);
  // The total is 13: eight number and string entries and five for the user interface. If a plug-in
  // replaces just those five, same is 8, so the alert appears and the answer is still true; with
  // same at 0 the replacement is complete.
  if (same == total) return false;
  if (same != 0) OK_Alert("API ERROR: The Custom Material Database has not provided all necessary callbacks");
  return true;
}

bool CustomMaterialDBActive(bool recheck) {
  if (gCustomState < 0 || recheck) {
    gCustomState = CheckMaterialCallbacks() ? 1 : 0;
    // The state is set before this refresh, so an entry that asks CustomMaterialDBActive(false)
    // while the lists are filled gets the answer instead of starting the decision again.
    if (gCustomState == 1) RefreshMaterialLists();
  }
  return gCustomState == 1;
}

void ForgetCustomMaterialDBState() { gCustomState = -1; }

void ClearMaterialEntriesAtExit() {
  // After this, number and string calls find a null entry and answer 0 without a call.
  for (int32_t table : {kCurrent, kReference})
    for (int32_t block : {kNumberBlock, kStringBlock})
      for (int32_t i = 0; i < kMaterialDBEntries; ++i) SetMaterialDBCallback(table, block, i, nullptr);
}

void RefreshMaterialLists() {
  gFamilies.clear();
  gAlloys.clear();
  gHardness.clear();
  // Families go first: the default alloy entry finds the part's family in this cache and lists
  // nothing when it is empty.
  FillCache(&gFamilies, 0);
  FillCache(&gAlloys, 1);
  FillCache(&gHardness, 2);
}

const std::vector<std::string>& MaterialFamilyCache() { return gFamilies; }
const std::vector<std::string>& MaterialAlloyCache() { return gAlloys; }
const std::vector<std::string>& MaterialHardnessCache() { return gHardness; }

int32_t qv_GetNumFamily2(int32_t* count) {
  // Empty is taken to mean not loaded, so a database without families is asked again at each call.
  // The dependent lists are dropped too, so that they are refilled under the new families.
  if (gFamilies.empty()) {
    gAlloys.clear();
    gHardness.clear();
    FillCache(&gFamilies, 0);
  }
  if (count) *count = int32_t(gFamilies.size());
  return 0;
}
int32_t qv_GetNumAlloy2(int32_t* count) {
  // A filled list is answered as it stands. With the default entries, the family cache must
  // already be loaded here or no alloys are found.
  if (gAlloys.empty()) FillCache(&gAlloys, 1);
  if (count) *count = int32_t(gAlloys.size());
  return 0;
}
int32_t qv_GetNumHardness(int32_t* count) {
  if (gHardness.empty()) FillCache(&gHardness, 2);
  if (count) *count = int32_t(gHardness.size());
  return 0;
}
int32_t qv_GetFamilyString2(int32_t item, char* buffer) { return CopyOut(gFamilies, item, buffer); }
int32_t qv_GetAlloyString2(int32_t item, char* buffer) { return CopyOut(gAlloys, item, buffer); }
int32_t qv_GetHardnessString(int32_t item, char* buffer) { return CopyOut(gHardness, item, buffer); }
int32_t qv_GetAlloyComment2(char* buffer) {
  char text[kMaterialTextBuffer] = {};
  // The default entry ignores the item number, so the 1 matters only to a plug-in's entry.
  CallMaterialStringCallback(3, 1, text);
  const std::string t = BufferText(text);
  // Copies the text with its zero, at most 256 bytes. A null buffer is skipped and the answer is
  // still 0.
  return buffer ? (std::memcpy(buffer, t.c_str(), t.size() + 1), 0) : 0;
}
int32_t qv_CustomMatDB() { return CustomMaterialDBActive(false) ? 1 : 0; }

std::string PartMaterialFamily() { return Counted(rPart.info.materialGroup, sizeof rPart.info.materialGroup); }
std::string PartMaterialAlloy() { return Counted(rPart.info.material, sizeof rPart.info.material); }
std::string PartMaterialHardness() { return Counted(rPart.info.materialSubKey, sizeof rPart.info.materialSubKey); }
void SetPartMaterialNames(const std::string& family, const std::string& alloy, const std::string& hardness) {
  // Changes the part alone: the caches are not refilled here, unlike in SetPartMaterialByKind. A
  // 40-character family name is cut to 29.
  SetCounted(rPart.info.materialGroup, sizeof rPart.info.materialGroup, family, 29);
  SetCounted(rPart.info.material, sizeof rPart.info.material, alloy, 29);
  SetCounted(rPart.info.materialSubKey, sizeof rPart.info.materialSubKey, hardness, 11);
}

namespace {
// Answered before the arguments are looked at, so count and text keep their old contents.
constexpr int32_t kCustomDatabase = -5;

int32_t Count(int32_t n, int32_t* count) {
  // Zero and negative counts end alike, so a caller cannot tell an empty list from an index that
  // was out of range.
  if (count) *count = n > 0 ? n : 0;
  return n > 0 ? 0 : -1;
}
int32_t Text(bool found, const std::string& value, char* text) {
  if (!text) return -1;
  // A missing entry is passed as item -1, which makes CopyOut empty the text and fail.
  return CopyOut({found ? value : std::string()}, found ? 0 : -1, text) == 0 ? 0 : -1;
}
// Guards the casts to 16 bits: without it, index 65536 would become 0 and answer for the first
// family.
bool Index16(int32_t v) { return v >= 0 && v <= INT16_MAX; }
}  // namespace

int32_t qv_GetNumFamily(int32_t* count) {
  if (CustomMaterialDBActive(false)) return kCustomDatabase;
  return Count(CountFamilies(), count);
}
int32_t qv_GetNumAlloy(int32_t family, int32_t* count) {
  if (CustomMaterialDBActive(false)) return kCustomDatabase;
  return Count(Index16(family) ? CountAlloys(int16_t(family)) : 0, count);
}
int32_t qv_GetNumMaterial(int32_t family, int32_t alloy, int32_t* count) {
  if (CustomMaterialDBActive(false)) return kCustomDatabase;
  return Count(Index16(family) && Index16(alloy) ? CountRows(int16_t(family), int16_t(alloy)) : 0, count);
}
int32_t qv_GetFamilyString(int32_t family, char* text) {
  if (CustomMaterialDBActive(false)) return kCustomDatabase;
  std::string s;
  // Text takes s by reference, so it sees the name that GetFamilyName writes while the arguments
  // are being evaluated.
  return Text(Index16(family) && GetFamilyName(int16_t(family), &s), s, text);
}
int32_t qv_GetAlloyString(int32_t family, int32_t alloy, char* text) {
  if (CustomMaterialDBActive(false)) return kCustomDatabase;
  std::string s;
  return Text(Index16(family) && Index16(alloy) && GetAlloyName(int16_t(family), int16_t(alloy), &s), s, text);
}
int32_t qv_GetAlloyComment(int32_t family, int32_t alloy, char* text) {
  if (CustomMaterialDBActive(false)) return kCustomDatabase;
  std::string s;
  return Text(Index16(family) && Index16(alloy) && GetAlloyComment(int16_t(family), int16_t(alloy), &s), s, text);
}

int32_t qv_SetMatNumCB(int32_t index, MaterialNumberProc proc) {
  // Null is refused here because the inner setter would clear the entry.
  return proc ? SetMaterialNumberCallback(index, proc) : -2;
}
int32_t qv_SetMatStringCB(int32_t index, MaterialStringProc proc) {
  return proc ? SetMaterialStringCallback(index, proc) : -2;
}
int32_t qv_SetMatUICB(int32_t index, MaterialUIProc proc) { return proc ? SetMaterialUICallback(index, proc) : -2; }

namespace {
constexpr int32_t kShowWindow = 0;
constexpr int32_t kWindowOpen = 4;
}  // namespace

bool MaterialWindowShowing() { return CallMaterialDBCallback(kWindowOpen, nullptr, 0) != 0; }

int32_t qv_DoMaterials(int32_t mode) {
  if (mode == 1) return CallMaterialDBCallback(kShowWindow, nullptr, 0);
  // Both the question and the closing go through the table, so they reach a plug-in's window when
  // its entries are installed.
  return MaterialWindowShowing() ? CallMaterialDBCallback(kShowWindow, nullptr, 1) : 0;
}

int32_t qvi_ShowMaterialDialog(int32_t force) {
  if (force != 0 || MaterialWindowShowing()) CallMaterialDBCallback(kShowWindow, nullptr, 0);
  return 0;
}

bool SetPartMaterialByKind(int16_t kind, const char* text) {
  // A null text counts as empty, which clears the chosen name.
  const std::string t = text ? std::string(text, strnlen(text, kMaterialTextBuffer - 1)) : std::string();
  int32_t unused = 0;
  switch (kind) {
    case 2:
      SetCounted(rPart.info.material, sizeof rPart.info.material, t, 29);
      // Runs after the name is stored, because the default entry reads the part to decide whose
      // rows to list.
      CallMaterialNumberCallback(2, &unused);
      return true;
    case 3:
      SetCounted(rPart.info.materialGroup, sizeof rPart.info.materialGroup, t, 29);
      // A new family changes both lists. The part's alloy name is kept; if the new family lacks
      // it, the default hardness list is built from that family's first alloy.
      CallMaterialNumberCallback(1, &unused);
      CallMaterialNumberCallback(2, &unused);
      return true;
    case 4:
      // No cache depends on the hardness, so no entry has to run.
      SetCounted(rPart.info.materialSubKey, sizeof rPart.info.materialSubKey, t, 11);
      return true;
    default:
      return false;
  }
}

void SetSpeedFeedConversion(SpeedFeedConversion convert) { gConvert = convert; }
bool ConvertSpeedFeed(int32_t what, double* value, int32_t flag) { return gConvert && value && gConvert(what, value, flag); }

bool CuttingDataForEngine(int32_t kind, double* speed, double* feed) {
  // Kind 0 does not use feed, which may be null here.
  if (kind == 0) return ConvertSpeedFeed(1, speed, 0);
  if ((kind != 1 && kind != 2) || !feed || !gConvert) return false;
  CuttingDataRow row{};
  SetFieldText(row.hardness, sizeof row.hardness, PartMaterialHardness());
  int16_t f = -1, a = -1, r = -1;
  if (!FindMaterialRow(&f, &a, &r, PartMaterialFamily(), PartMaterialAlloy(), &row) ||
      !GetCuttingDataRow(f, a, r, &row))
    return false;
  // Converted in a local variable, so *feed keeps its value when the conversion fails.
  double value = FixedNumberValue(row.chipLoad, sizeof row.chipLoad);
  if (!ConvertSpeedFeed(2, &value, kind == 2 ? 1 : 0)) return false;
  *feed = value;
  return true;
}
