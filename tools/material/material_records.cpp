/*
 * Converts the database's family, alloy and cutting-data lists between their file records and
 * handle arrays of fixed-width structs. Families and alloys are stored as tab-separated lines, but
 * current row lists are the structs' raw bytes, so the layout of CuttingDataRow is itself the file
 * format. RegisterMaterialListKinds ties each list type to its functions: loading fills the
 * entry's data and size, saving writes that data out, and upgrading reads a version-3 record again
 * through separate parsers. The comparison functions define the sort order of the lists, but
 * loading keeps the order of the file.
 */
#include "tools/material/material_records.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "pathdata/records/raw_records.h"
#include "platform/memory.h"
#include "services/log.h"
#include "services/record_file.h"
#include "services/record_notes.h"
#include "toolkit/handle_array.h"
#include "tools/material/material_notes.h"

namespace {

// Empty fields are kept so that columns hold their positions: "a", two tabs and "b" give three
// fields. An empty line gives one empty field.
std::vector<std::string> Tabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

std::string Field(const std::vector<std::string>& f, size_t i) { return i < f.size() ? f[i] : std::string(); }
// Only an empty or absent field gives `missing`; text that is not a number gives 0, as atoi does.
int32_t NumberOr(const std::vector<std::string>& f, size_t i, int32_t missing) {
  const std::string s = Field(f, i);
  return s.empty() ? missing : int32_t(std::atoi(s.c_str()));
}

template <class T>
T Get(Handle list, int32_t i) {
  T v{};
  HandleArrayGetItem(list, int16_t(i), &v);
  return v;
}

// A text list's lines in the current form, ended, for the writer.
template <class T>
std::string ListText(Handle list, std::string (*format)(const T&)) {
  std::string text;
  for (int32_t i = 0; i < int32_t(HandleArrayCount(list)); ++i) text += RecordLineText(format(Get<T>(list, i))) + "\r\n";
  return text;
}

bool NewList(RecordFile* file, int16_t index, int32_t room, int32_t elementSize) {
  RecordEntry* e = GetRecordEntry(file, index);
  if (!e) return false;
  e->data = NewHandleArray(int16_t(room), int16_t(elementSize));
  e->size = 0;
  // Marked dirty at once, so a new list counts as changed even if nothing is ever added to it.
  SetRecordDirty(file, index, true);
  return e->data != nullptr;
}

bool LoadList(RecordFile* file, int16_t index, int32_t room, int32_t elementSize, TextListLine parse) {
  Handle list = NewHandleArray(int16_t(room), int16_t(elementSize));
  // The entry receives the list only after every line has been read, so a failed load never leaves
  // a half-filled list attached.
  if (!list || !LoadTextList(file, index, list, parse)) {
    DisposeHandleArray(list);
    return false;
  }
  RecordEntry* e = GetRecordEntry(file, index);
  e->data = list;
  e->size = e->length;
  return true;
}

// A list holds no more records than an index can address; the rest of a longer one is dropped.
void Keep(Handle list, const void* record) {
  // The count is tested as well because an append may fail for another reason, and then the
  // message about a full list would be untrue.
  if (HandleArrayAppend(list, record) < 0 && HandleArrayCount(list) == uint16_t(kHandleArrayMaxCount))
    KvLogInfo("material file: a list holds more than %d records; the rest is dropped", int(kHandleArrayMaxCount));
}

int32_t ReleaseList(Handle list) {
  // Measured before the disposal, which ends the use of both handles.
  const int32_t bytes = int32_t(GetHandleSize(list) + GetHandleSize(HandleArrayData(list)));
  DisposeHandleArray(list);
  return bytes;
}

int32_t FamilyLine(const std::string& line, Handle list) {
  const MaterialFamily f = ParseFamilyLine(line);
  Keep(list, &f);
  // The length in the form written now, without the two line-end characters; FamilyLineLength
  // includes them.
  return int32_t(FormatFamilyLine(f).size());
}
int32_t AlloyLine(const std::string& line, Handle list) {
  const MaterialAlloy a = ParseAlloyLine(line);
  Keep(list, &a);
  return int32_t(FormatAlloyLine(a).size());
}
int32_t OldAlloyLine(const std::string& line, Handle list) {
  const MaterialAlloy a = ParseOldAlloyLine(line);
  Keep(list, &a);
  return int32_t(FormatOldAlloyLine(a).size());
}
int32_t OldRow(const std::string& line, Handle list) {
  const OldRowLine r = ParseOldRowLine(line);
  if (r.cut) KvLogInfo("material file: a version-3 row's number was cut to its field: %s", line.c_str());
  Keep(list, &r.row);
  // The parsed length counts the line end; it is taken off here to agree with the other line
  // parsers.
  return r.length - 2;
}

// Formats into the field and no further; true when nothing was cut.
template <class... A>
bool Into(char* field, size_t width, const char* format, A... args) {
  std::memset(field, 0, width);
  // snprintf answers the length it wanted, so a result of `width` or more means a cut: "12345" in
  // a 5-byte field leaves "1234" and answers false.
  const int n = std::snprintf(field, width, format, args...);
  return n >= 0 && size_t(n) < width;
}

}  // namespace

// A field without a closing zero is read to its full width and no further.
std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Keeps at most width - 1 bytes, so a 12-byte field takes 11 characters. The rest is zeroed, which
// matters because rows are saved as raw bytes. `width` must be at least 1, or the subtraction
// wraps around.
void SetFieldText(char* field, size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

// Writes the magnitude only; the sign is dropped. The field is filled even when the answer is
// false because of too many whole digits, so callers must test the result before using it.
bool FormatFixedNumber(double value, char* field, size_t width) {
  std::memset(field, 0, width);
  if (width == 0) return false;
  if (!std::isfinite(value)) return false;
  // Large enough for the longest finite double: 309 whole digits, the point and 8 decimals.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.8f", std::fabs(value));
  std::string s = buf;
  // Dropping the leading zero wins one more decimal: 0.125 in a 6-byte field becomes ".1250".
  if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
  const size_t point = s.find('.');
  // Surplus decimals are cut, not rounded again: ".66666667" in a 6-byte field becomes ".6666".
  std::memcpy(field, s.data(), std::min(s.size(), width - 1));
  // Only whole digits decide. In a 5-byte field 1200 is kept as "1200" with the point just cut
  // off, which is true; 12000 would also leave "1200", which is false.
  return point != std::string::npos && point <= width - 1;
}

double FixedNumberValue(const char* field, size_t width) { return std::atof(FieldText(field, width).c_str()); }

// Ignores case, and a name that is the beginning of another sorts before it: "Steel" comes before
// "steel 4140".
int CompareMaterialNames(const char* a, size_t aw, const char* b, size_t bw) {
  const size_t na = strnlen(a, aw), nb = strnlen(b, bw);
  for (size_t i = 0; i < na && i < nb; ++i) {
    // The cast is needed because tolower is undefined for negative values, which a plain char
    // above 127 can be.
    const unsigned ca = unsigned(std::tolower(static_cast<unsigned char>(a[i])));
    const unsigned cb = unsigned(std::tolower(static_cast<unsigned char>(b[i])));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return na < nb ? -1 : na > nb ? 1 : 0;
}

int CompareFamilies(const void* a, const void* b) {
  return CompareMaterialNames(static_cast<const MaterialFamily*>(a)->name, 30,
                              static_cast<const MaterialFamily*>(b)->name, 30);
}

int CompareAlloys(const void* a, const void* b) {
  return CompareMaterialNames(static_cast<const MaterialAlloy*>(a)->name, 30,
                              static_cast<const MaterialAlloy*>(b)->name, 30);
}

// The keys are compared in turn until one differs. Label, speed, chip load and comment flag take
// no part, so rows that differ only in those compare equal.
int CompareCuttingDataRows(const void* pa, const void* pb) {
  const auto* a = static_cast<const CuttingDataRow*>(pa);
  const auto* b = static_cast<const CuttingDataRow*>(pb);
  auto cmp = [](double x, double y) { return x < y ? -1 : x > y ? 1 : 0; };
  // Compared as numbers, so a blank kind, as the version-3 conversion writes for 0, equals " 0".
  if (int c = cmp(std::atoi(FieldText(a->kind, 3).c_str()), std::atoi(FieldText(b->kind, 3).c_str()))) return c;
  // Hardness is compared as text, so "100" sorts before "90".
  if (int c = CompareMaterialNames(a->hardness, 12, b->hardness, 12)) return c;
  if (int c = cmp(std::atoi(FieldText(a->toolMaterial, 3).c_str()), std::atoi(FieldText(b->toolMaterial, 3).c_str())))
    return c;
  // Comparing values makes the two written forms of a depth agree: "  0.500" from a version-3 row
  // equals ".500000" from FormatFixedNumber.
  if (int c = cmp(FixedNumberValue(a->depth, 8), FixedNumberValue(b->depth, 8))) return c;
  return cmp(FixedNumberValue(a->diameter, 7), FixedNumberValue(b->diameter, 7));
}

std::string FormatFamilyLine(const MaterialFamily& f) {
  int16_t n;
  std::memcpy(&n, &f.dataRecord, sizeof n);
  return FieldText(f.name, 30) + "\t" + std::to_string(int(n));
}

MaterialFamily ParseFamilyLine(const std::string& line) {
  MaterialFamily f{};
  const size_t tab = line.find('\t');
  SetFieldText(f.name, 30, line.substr(0, tab));
  // A line without a tab is all name and gets record number 0, unlike an alloy line, whose absent
  // numbers become -1.
  const int16_t n = tab == std::string::npos ? 0 : int16_t(std::atoi(line.c_str() + tab + 1));
  std::memcpy(&f.dataRecord, &n, sizeof n);
  return f;
}

std::string FormatAlloyLine(const MaterialAlloy& a) {
  int16_t d, x;
  std::memcpy(&d, &a.dataSection, sizeof d);
  std::memcpy(&x, &a.extraSection, sizeof x);
  return FieldText(a.name, 30) + "\t" + std::to_string(int(d)) + "\t" + std::to_string(int(x)) + "\t" +
         FieldText(a.description, 256);
}

MaterialAlloy ParseAlloyLine(const std::string& line) {
  const std::vector<std::string> f = Tabs(line);
  MaterialAlloy a{};
  SetFieldText(a.name, 30, Field(f, 0));
  // An absent number becomes -1, which in the third column means that the alloy has no comment
  // list.
  const int16_t d = int16_t(NumberOr(f, 1, -1)), x = int16_t(NumberOr(f, 2, -1));
  std::memcpy(&a.dataSection, &d, sizeof d);
  std::memcpy(&a.extraSection, &x, sizeof x);
  SetFieldText(a.description, 256, Field(f, 3));
  return a;
}

std::string FormatOldAlloyLine(const MaterialAlloy& a) {
  int16_t d;
  std::memcpy(&d, &a.dataSection, sizeof d);
  return FieldText(a.name, 30) + "\t" + std::to_string(int(d)) + "\t" + FieldText(a.description, 256);
}

// A version-3 line has no comment-list column, so that number is set to -1 and the description is
// the third field. The current parser would take the description for the number.
MaterialAlloy ParseOldAlloyLine(const std::string& line) {
  const std::vector<std::string> f = Tabs(line);
  MaterialAlloy a{};
  SetFieldText(a.name, 30, Field(f, 0));
  const int16_t d = int16_t(NumberOr(f, 1, -1)), x = -1;
  std::memcpy(&a.dataSection, &d, sizeof d);
  std::memcpy(&a.extraSection, &x, sizeof x);
  SetFieldText(a.description, 256, Field(f, 2));
  return a;
}

// The 2 stands for the carriage return and line feed that ListText puts after each line.
int32_t FamilyLineLength(const MaterialFamily& f) { return int32_t(FormatFamilyLine(f).size()) + 2; }
int32_t AlloyLineLength(const MaterialAlloy& a) { return int32_t(FormatAlloyLine(a).size()) + 2; }

// A version-3 row is a text line of eleven fields that repeats its family and alloy names. Those
// names, the tool text and the comment go only into the computed length; the row itself takes the
// other seven, and its comment flag stays 0.
OldRowLine ParseOldRowLine(const std::string& line) {
  const std::vector<std::string> f = Tabs(line);
  auto cutTo = [&](size_t i, size_t width) { return Field(f, i).substr(0, width - 1); };
  const std::string family = cutTo(0, 30), alloy = cutTo(1, 30), hardness = cutTo(2, 12), label = cutTo(3, 10);
  const std::string toolText = cutTo(6, 8), comment = Field(f, 10);
  const int kind = std::atoi(Field(f, 4).c_str());
  const double depth = std::atof(Field(f, 5).c_str()), diameter = std::atof(Field(f, 7).c_str());
  const double speed = std::atof(Field(f, 8).c_str()), chip = std::atof(Field(f, 9).c_str());
  OldRowLine out{};
  SetFieldText(out.row.hardness, 12, hardness);
  SetFieldText(out.row.label2, 10, label);
  // With precision 0 a kind of 0 prints as two blanks, which atoi later reads as 0 again.
  bool whole = Into(out.row.kind, 3, "%2.0d", kind);
  // Into stands before `&& whole` so that it runs, and fills its field, even after an earlier
  // number was cut. A depth of 1234.5 needs "1234.500", one character too many: the field keeps
  // "1234.50" and `cut` is set.
  whole = Into(out.row.depth, 8, "%7.3f", depth) && whole;
  // Every converted row gets tool material 1, whatever its old tool text said.
  SetFieldText(out.row.toolMaterial, 3, " 1");
  whole = Into(out.row.diameter, 7, "%6.3f", diameter) && whole;
  whole = Into(out.row.speed, 5, "%4.0f", speed) && whole;
  whole = Into(out.row.chipLoad, 6, "%5.3f", chip) && whole;
  out.cut = !whole;
  // A null buffer makes snprintf only count: this is the length of the line in its version-3 form,
  // with six decimals for each number.
  const int n = std::snprintf(nullptr, 0, "%s\t%s\t%s\t%s\t%d\t%f\t%s\t%f\t%f\t%f\t%s", family.c_str(), alloy.c_str(),
                              hardness.c_str(), label.c_str(), kind, depth, toolText.c_str(), diameter, speed, chip,
                              comment.c_str());
  out.length = n + 2;
  return out;
}

bool FamilyListNew(RecordFile* f, int16_t i) { return NewList(f, i, 10, int32_t(sizeof(MaterialFamily))); }
bool FamilyListLoad(RecordFile* f, int16_t i) { return LoadList(f, i, 25, int32_t(sizeof(MaterialFamily)), &FamilyLine); }
bool FamilyListSave(RecordFile* f, int16_t i) {
  const RecordEntry* e = GetRecordEntry(f, i);
  // A list that is not in memory answers false and leaves its record unwritten.
  return e && e->data && WriteRecordText(f, i, ListText<MaterialFamily>(e->data, &FormatFamilyLine));
}

bool AlloyListNew(RecordFile* f, int16_t i) { return NewList(f, i, 10, int32_t(sizeof(MaterialAlloy))); }
bool AlloyListLoad(RecordFile* f, int16_t i) { return LoadList(f, i, 5, int32_t(sizeof(MaterialAlloy)), &AlloyLine); }
bool AlloyListSave(RecordFile* f, int16_t i) {
  const RecordEntry* e = GetRecordEntry(f, i);
  return e && e->data && WriteRecordText(f, i, ListText<MaterialAlloy>(e->data, &FormatAlloyLine));
}
// Reads the record from the file again, so it must run before the list is changed in memory: the
// loaded copy is released first and its changes would be lost.
bool AlloyListUpgrade(RecordFile* f, int16_t i) {
  if (f->dataVersion > 3) return true;
  RecordEntry* e = GetRecordEntry(f, i);
  if (!e) return false;
  ReleaseRecordData(f, i);
  if (!LoadList(f, i, 5, int32_t(sizeof(MaterialAlloy)), &OldAlloyLine)) return false;
  e = GetRecordEntry(f, i);
  // The size is worked out anew because the current line is longer: an alloy with no comment list
  // gains a tab and "-1", three characters.
  int32_t size = 0;
  for (int32_t k = 0; k < int32_t(HandleArrayCount(e->data)); ++k) size += AlloyLineLength(Get<MaterialAlloy>(e->data, k));
  e->size = size;
  SetRecordDirty(f, i, true);
  return true;
}

bool RowListNew(RecordFile* f, int16_t i) { return NewList(f, i, 10, int32_t(sizeof(CuttingDataRow))); }
bool RowListLoad(RecordFile* f, int16_t i) {
  std::string bytes;
  if (!ReadRecordBytes(f, i, &bytes)) return false;
  // Integer division counts whole rows only; a part of a row at the end is left out.
  size_t rows = bytes.size() / sizeof(CuttingDataRow);
  if (bytes.size() % sizeof(CuttingDataRow) != 0)
    KvLogInfo("material file: row list %d of %s holds %zu bytes beyond its %zu whole rows; they are dropped", int(i),
              f->path.c_str(), bytes.size() % sizeof(CuttingDataRow), rows);
  if (rows > size_t(kHandleArrayMaxCount)) {
    KvLogInfo("material file: row list %d of %s holds %zu rows; the rows past %d are dropped", int(i), f->path.c_str(),
              rows, int(kHandleArrayMaxCount));
    rows = size_t(kHandleArrayMaxCount);
  }
  // Asks for five spare places so that a few rows can be added, held to the largest count a list
  // can have.
  Handle list = NewHandleArray(int16_t(std::min<size_t>(rows + 5, size_t(kHandleArrayMaxCount))),
                               int16_t(sizeof(CuttingDataRow)));
  if (!list) return false;
  for (size_t r = 0; r < rows; ++r) HandleArrayAppend(list, bytes.data() + r * sizeof(CuttingDataRow));
  RecordEntry* e = GetRecordEntry(f, i);
  e->data = list;
  e->size = int32_t(rows * sizeof(CuttingDataRow));
  // When bytes or rows were dropped the size no longer matches the record, so the list is marked
  // for writing back without them.
  if (e->size != e->length) SetRecordDirty(f, i, true);
  return true;
}
bool RowListSave(RecordFile* f, int16_t i) {
  const RecordEntry* e = GetRecordEntry(f, i);
  if (!e || !e->data) return false;
  const size_t n = HandleArrayCount(e->data);
  Handle rows = HandleArrayData(e->data);
  // An empty list is saved as an empty record, without touching the data handle.
  if (n == 0 || !rows) return WriteRecordText(f, i, std::string());
  // Building the string allocates memory, which may move an unlocked block while its pointer is in
  // use.
  HLock(rows);
  // Copies the counted rows, not the whole block, which can have spare room at its end.
  const std::string bytes(*rows, n * sizeof(CuttingDataRow));
  HUnlock(rows);
  return WriteRecordText(f, i, bytes);
}
// Turns a version-3 text list into structs, so that the next save writes raw rows. As with alloys,
// the loaded copy is released first and the record read again.
bool RowListUpgrade(RecordFile* f, int16_t i) {
  if (f->dataVersion > 3) return true;
  RecordEntry* e = GetRecordEntry(f, i);
  if (!e) return false;
  ReleaseRecordData(f, i);
  if (!LoadList(f, i, 5, int32_t(sizeof(CuttingDataRow)), &OldRow)) return false;
  e = GetRecordEntry(f, i);
  // The size becomes the byte count of the raw rows, in place of the text length that LoadList
  // set.
  e->size = int32_t(HandleArrayCount(e->data)) * int32_t(sizeof(CuttingDataRow));
  SetRecordDirty(f, i, true);
  return true;
}

namespace {
// The upgrade step for family lists, whose lines have one parser for every version.
bool Nothing(RecordFile*, int16_t) { return true; }
}  // namespace

void RegisterMaterialListKinds(RecordFile* file) {
  SetRecordHandlers(file, kFamilyListType, &FamilyListNew, &FamilyListLoad, &FamilyListSave, &Nothing);
  SetRecordHandlers(file, kAlloyListType, &AlloyListNew, &AlloyListLoad, &AlloyListSave, &AlloyListUpgrade);
  SetRecordHandlers(file, kRowListType, &RowListNew, &RowListLoad, &RowListSave, &RowListUpgrade);
  // One release function serves all three types because each is a single handle array; note lists
  // register their own.
  for (int16_t type : {kFamilyListType, kAlloyListType, kRowListType}) SetRecordRelease(file, type, &ReleaseList);
  RegisterRawRecordHandlers(file);
  RegisterNoteListHandlers(file);
}
