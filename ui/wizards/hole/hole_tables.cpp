/*
 * Keeps the thread and bolt size tables in memory and moves them between text files, default
 * resources and the table dialog. A load first makes sure that the file exists, filling it from
 * the defaults resources or the program's built-in text, and then reads the rows back from that
 * file. Rows live in two parallel handles, one for names and one for numbers, which are resized
 * together whenever the row count changes. The setters add rows on demand, so the readers just
 * write to the next row. Two program-wide tables are made on first use and stay until
 * DestroyProgramHoleTables.
 */
#include "ui/wizards/hole/hole_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "platform/resources.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "toolkit/items/item_real.h"
#include "toolkit/text/text_file_reader.h"
#include "toolkit/text/wizard_strings.h"
#include "ui/wizards/hole/table_dialog.h"
#include "ui/wizards/wiz_manager.h"

namespace {

constexpr Size kNameBytes = kHoleTableNameChars + 1;
constexpr Size kRowBytes = kHoleTableColumns * sizeof(double);

ResType NamesType(uint8_t units) { return FourCC(units ? "NOME" : "NOMM"); }
ResType ValuesType(uint8_t units) { return FourCC(units ? "TBLE" : "TBLM"); }

// Must follow every change of count, since the row accessors trust the handles to hold count rows.
// It also creates handles that are still null, so a table whose data was disposed can be filled
// again.
void SizeHandles(HoleTable* t) {
  if (!t->names) t->names = NewHandleClear(0);
  if (!t->values) t->values = NewHandleClear(0);
  SetHandleSize(t->names, Size(t->count) * kNameBytes);
  SetHandleSize(t->values, Size(t->count) * kRowBytes);
}

// Points into the handle's block: row 3 starts at byte 42. Resizing can move the block, so fetch
// the pointer again after rows are added or removed.
char* NameAt(const HoleTable* t, int16_t row) { return *t->names + Size(row) * kNameBytes; }
double* RowAt(const HoleTable* t, int16_t row) {
  return reinterpret_cast<double*>(*t->values + Size(row) * kRowBytes);
}

// A field of the file: a word (names keep their blanks), cut at the field limit.
std::string ReadField(TextFileReader& in, bool name) {
  std::string s;
  in.ReadToken(s, name);
  if (s.size() > size_t(kHoleTableFieldChars)) s.resize(kHoleTableFieldChars);
  return s;
}

// The file's numbers are kept with single precision, as the plug-ins read them.
double ReadNumber(TextFileReader& in) { return double(float(std::atof(ReadField(in, false).c_str()))); }

// Text that is not a number counts as 0 and larger values stop at 32767, so the result fits the
// table's 16-bit count.
int16_t ReadCount(TextFileReader& in) {
  const long n = std::atol(ReadField(in, false).c_str());
  return int16_t(std::clamp<long>(n, 0, INT16_MAX));
}

// Reads rows of the open file into the table from row `first` on; a file that ends early gives
// empty names and zeros, and the reads stop there.
void ReadRows(HoleTable* t, TextFileReader& in, int16_t first, int16_t n) {
  // The second condition keeps the row index below INT16_MAX, the count at which AddHoleTableRow
  // stops growing the table. The row count comes from the file's count line, so a file with fewer
  // rows than it announces still yields the announced number.
  for (int16_t i = 0; i < n && first + i < INT16_MAX; ++i) {
    const int16_t row = int16_t(first + i);
    std::string name = in.AtEnd() ? std::string() : ReadField(in, true);
    SetHoleTableName(t, row, name.c_str());
    for (int16_t c = 0; c < kHoleTableColumns; ++c)
      SetHoleTableValue(t, row, c, in.AtEnd() ? 0.0 : ReadNumber(in));
  }
}

// Halves round upward: with three decimals 12.7004 becomes 12700.4, then 12700 after the floor,
// and 12.7 is returned.
double RoundToPartDecimals(double v) {
  const double scale = std::pow(10.0, GetRealPrecision());
  return std::floor(v * scale + 0.5) / scale;
}

bool WriteLines(const std::string& path, const std::string& text) {
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose is tested first so that the file is closed even after a short write. Its result matters
  // too, because buffered text may fail to reach the disk only at that point.
  return std::fclose(f) == 0 && ok;
}

std::string HeaderPath(int16_t kind, bool inch) {
  const std::string folder = HoleTableFolder();
  return folder.empty() ? folder : folder + HoleTableHeaderName(kind, inch);
}

// Line n (from 1) of the header file; empty when missing.
std::string HeaderFileLine(int16_t kind, bool inch, int32_t n) {
  // Reopens the file and reads from the top for each request. A missing folder, file or line gives
  // an empty string, so a caller cannot tell these apart from a blank title.
  TextFileReader in;
  const std::string path = HeaderPath(kind, inch);
  if (path.empty() || !in.Open(path, "r")) return {};
  std::string line;
  for (int32_t i = 1; i <= n; ++i) {
    line.clear();
    if (in.AtEnd()) return {};
    in.ReadLine(line);
  }
  // A line read after a blank one starts with the blank one's line end.
  while (!line.empty() && (line[0] == '\n' || line[0] == '\r')) line.erase(0, 1);
  if (line.size() > size_t(kHoleTableFieldChars)) line.resize(kHoleTableFieldChars);
  return line;
}

// Slot 0 holds the thread table and slot 1 the bolt table; both are owned here.
HoleTable* gProgramTables[2] = {nullptr, nullptr};

}  // namespace

bool LoadBuiltInHoleTable(HoleTable* table) {
  if (!table || refnums.appRefNum < 1) return false;
  // Inch threads give 16100 and metric bolts 16100 + 1 + 2 = 16103.
  const int16_t id = int16_t(kBuiltInHoleTablesText + (table->kind == kBoltTable ? 1 : 0) + (table->units ? 0 : 2));
  Handle h = Get1ResInFile(refnums.appRefNum, FourCC("TEXT"), id, true);
  if (!h || !*h || GetHandleSize(h) <= 0) return false;
  const std::string text(*h, size_t(GetHandleSize(h)));
  // The text of a table file: the version, the row count, then a name and five numbers a row,
  // each field ended by a tab and each row by a line end.
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() < 2) return false;
  const long count = std::atol(lines[1].c_str());
  // The first two lines are the version and the count, so a count of 5 needs at least 7 lines.
  // Text that announces more rows than it has is refused as a whole.
  if (count <= 0 || count > long(lines.size() - 2)) return false;
  std::vector<std::vector<std::string>> rows;
  for (long r = 0; r < count; ++r) {
    const std::string& line = lines[size_t(r) + 2];
    std::vector<std::string> fields;
    for (size_t at = 0; at <= line.size();) {
      size_t end = line.find('\t', at);
      if (end == std::string::npos) end = line.size();
      // Empty fields are dropped, so the tab that ends a row adds no extra field and several tabs
      // in a row act as one separator.
      if (end > at) fields.push_back(line.substr(at, end - at));
      at = end + 1;
    }
    if (fields.empty()) return false;
    rows.push_back(std::move(fields));
  }
  // Reached once all rows have been split successfully; until here a failure leaves the caller's
  // table as it was.
  ClearHoleTable(table);
  table->version = int16_t(std::atoi(lines[0].c_str()));
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<std::string>& fields = rows[r];
    SetHoleTableName(table, int16_t(r), fields[0].c_str());
    for (int16_t c = 0; c < kHoleTableColumns; ++c) {
      const size_t f = size_t(c) + 1;
      // Kept with single precision, as a table read from its file is.
      SetHoleTableValue(table, int16_t(r), c, f < fields.size() ? double(float(std::atof(fields[f].c_str()))) : 0.0);
    }
  }
  return true;
}

char* HoleTableFileName(int16_t kind, bool inch, char* out) {
  // The name is ten characters plus the ending zero, which is why the limit is 11.
  std::snprintf(out, 11, "%c_%ctbl.qtd", inch ? 'e' : 'm', kind == kBoltTable ? 'b' : 't');
  return out;
}

std::string HoleTableFolder() {
  char path[1024];
  if (qv_GetFolderPath(9, path, sizeof path) != 0) return {};
  std::string s = path;
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string HoleTablePath(const HoleTable& table) {
  const std::string folder = HoleTableFolder();
  if (folder.empty() || table.fileName[0] == '\0') return {};
  return folder + table.fileName;
}

// Overwrites the whole structure without releasing anything, so the table must not already own
// handles or a dialog. The dialog made here belongs to the table until DestroyHoleTable deletes
// it.
void MakeHoleTable(HoleTable* table, int16_t kind, uint8_t units, const char* fileName) {
  *table = HoleTable{};
  table->kind = kind;
  table->units = units;
  table->names = NewHandleClear(0);
  table->values = NewHandleClear(0);
  table->dialog = new CSpreadSheetDlg(table);
  if (fileName) std::snprintf(table->fileName, sizeof table->fileName, "%s", fileName);
}

// Frees what the table owns but not the structure itself, which remains the caller's to delete.
void DestroyHoleTable(HoleTable* table) {
  if (!table) return;
  DisposeHoleTableData(table);
  delete table->dialog;
  table->dialog = nullptr;
}

// Empties the table for another kind or unit system while keeping its handles and dialog object. A
// null file name becomes an empty one, for which HoleTablePath gives no path.
void ResetHoleTable(HoleTable* table, int16_t kind, uint8_t units, const char* fileName) {
  table->units = units;
  table->version = 1;
  table->kind = kind;
  table->count = 0;
  std::snprintf(table->fileName, sizeof table->fileName, "%s", fileName ? fileName : "");
  SizeHandles(table);
}

// EnsureHoleTableFile may already have filled the table with defaults; the rows are then replaced
// by what the file holds. When the file cannot be opened the result is false and the rows are not
// cleared.
bool LoadHoleTable(HoleTable* table) {
  EnsureHoleTableFile(table);
  TextFileReader in;
  const std::string path = HoleTablePath(*table);
  if (path.empty() || !in.Open(path, "r")) return false;
  table->version = int16_t(std::atoi(ReadField(in, false).c_str()));
  const int16_t n = ReadCount(in);
  ClearHoleTable(table);
  ReadRows(table, in, 0, n);
  return true;
}

// An existing file is left alone. When no defaults are found, the table's present rows, possibly
// none, become the defaults and are written to the file.
void EnsureHoleTableFile(HoleTable* table) {
  const std::string path = HoleTablePath(*table);
  if (path.empty() || TextFileExists(path)) return;
  if (!LoadHoleTableDefaults(table)) SaveHoleTableDefaults(table);
  WriteHoleTableFile(table);
}

bool LoadHoleTableDefaults(HoleTable* table) {
  Handle values = GetDefaultRes(ValuesType(table->units), table->kind);
  Handle names = values ? GetDefaultRes(NamesType(table->units), table->kind) : nullptr;
  // The size of the numbers resource decides the row count: 400 bytes at 40 a row give 10 rows.
  const int32_t rows = values && names ? int32_t(std::min<Size>(GetHandleSize(values) / kRowBytes, INT16_MAX)) : 0;
  if (rows == 0) {
    // None kept yet, or an empty one an earlier run kept: the program's own table, kept in the
    // defaults file from now on.
    if (LoadBuiltInHoleTable(table)) {
      SaveHoleTableDefaults(table);
      // Returns without reading values and names again, because SaveHoleTableDefaults has just
      // removed the resources they came from.
      return true;
    }
    // Resources that exist but are empty pass this test, and the table then ends up cleared with a
    // result of true.
    if (!values || !names) return false;
  }
  const int32_t named = int32_t(GetHandleSize(names) / kNameBytes);
  ClearHoleTable(table);
  for (int32_t i = 0; i < rows; ++i) {
    char name[kNameBytes] = {};
    // Rows beyond the end of the names resource get blank names. Copying 13 characters into a
    // zeroed 14-byte buffer keeps the name terminated.
    if (i < named) std::memcpy(name, *names + Size(i) * kNameBytes, kHoleTableNameChars);
    SetHoleTableName(table, int16_t(i), name);
    double row[kHoleTableColumns];
    std::memcpy(row, *values + Size(i) * kRowBytes, kRowBytes);
    for (int16_t c = 0; c < kHoleTableColumns; ++c) SetHoleTableValue(table, int16_t(i), c, row[c]);
  }
  return true;
}

bool SaveHoleTableDefaults(HoleTable* table) {
  // The old pair is removed first, so that the new resources do not join others of the same type
  // and id.
  for (ResType type : {NamesType(table->units), ValuesType(table->units)}) {
    Handle old = GetDefaultRes(type, table->kind);
    if (old) RemoveResHandle(old, true);
  }
  Handle names = NewHandleClear(Size(table->count) * kNameBytes);
  Handle values = NewHandleClear(Size(table->count) * kRowBytes);
  // An empty table may still have null handles, so they are dereferenced only when there are rows.
  if (table->count) {
    std::memcpy(*names, *table->names, Size(table->count) * kNameBytes);
    std::memcpy(*values, *table->values, Size(table->count) * kRowBytes);
  }
  AddDefaultResCk(names, NamesType(table->units), table->kind, "NomSize");
  AddDefaultResCk(values, ValuesType(table->units), table->kind, "Table");
  return true;
}

bool WriteHoleTableFile(HoleTable* table) {
  std::string text;
  char buf[512];
  std::snprintf(buf, sizeof buf, "%d\n%d\n", int(table->version), int(table->count));
  text += buf;
  for (int16_t r = 0; r < table->count; ++r) {
    char name[kNameBytes];
    text += GetHoleTableName(table, r, name);
    text += '\t';
    for (int16_t c = 0; c < kHoleTableColumns; ++c) {
      // Six significant digits are written, which hides the single-precision tail: 0.1 held as
      // 0.10000000149 is written as 0.1, while 1234.5678 becomes 1234.57.
      std::snprintf(buf, sizeof buf, "%g\t", GetHoleTableValue(table, r, c));
      text += buf;
    }
    text += '\n';
  }
  return WriteLines(HoleTablePath(*table), text);
}

bool MergeConvertedHoleTable(HoleTable* table, bool fileInInches, const char* path) {
  TextFileReader in;
  if (!path || !in.Open(path, "r")) return false;
  // Remembers where the appended rows begin; rows below this index were there before the merge and
  // are not converted.
  table->mergeBase = table->count;
  ReadField(in, false);  // the version
  const int16_t n = ReadCount(in);
  const int16_t first = table->count;
  ReadRows(table, in, first, n);
  // The factor follows the file's units, not the table's: 0.5 from an inch file becomes 12.7, and
  // 12.7 from a metric file becomes 0.5.
  const double factor = fileInInches ? 25.4 : 0.03937007874015748;
  for (int16_t r = first; r < table->count; ++r) {
    for (int16_t c = 0; c < kHoleTableColumns; ++c) {
      const double v = GetHoleTableValue(table, r, c);
      double converted;
      // Column 1 of a thread table is a reciprocal, so one formula serves both directions: 20
      // threads per inch give 25.4 / 20 = 1.27 mm, and a pitch of 1.27 gives 20. The zero test
      // avoids a division by zero.
      if (table->kind == kThreadTable && c == 1)
        converted = v == 0 ? 0 : 25.4 / v;  // threads per inch <-> pitch; a missing count stays 0
      else
        converted = v * factor;
      SetHoleTableValue(table, r, c, RoundToPartDecimals(converted));
    }
  }
  return true;
}

// Compares at most 13 characters, case included, so a longer name matches a row that holds its
// first 13. With duplicate names the lowest row is returned, and -1 means no match.
int16_t FindHoleTableRow(const HoleTable* table, const char* name) {
  if (!table || !name) return -1;
  for (int16_t r = 0; r < table->count; ++r)
    if (std::strncmp(NameAt(table, r), name, kHoleTableNameChars) == 0) return r;
  return -1;
}

// The buffer must hold 14 bytes. A row outside the table gives an empty string.
char* GetHoleTableName(const HoleTable* table, int16_t row, char* out) {
  out[0] = '\0';
  if (table && row >= 0 && row < table->count) {
    std::memcpy(out, NameAt(table, row), kHoleTableNameChars);
    out[kHoleTableNameChars] = '\0';
  }
  return out;
}

void SetHoleTableName(HoleTable* table, int16_t row, const char* text) {
  if (row < 0) return;
  while (row >= table->count) AddHoleTableRow(table);
  // Fetched after the loop, since adding rows can move the block.
  char* dst = NameAt(table, row);
  // Clears the remains of a longer old name and keeps the last byte zero. The text must therefore
  // not point into this same row, as it would be erased before the copy.
  std::memset(dst, 0, kNameBytes);
  if (text) std::strncpy(dst, text, kHoleTableNameChars);
}

// A position outside the table reads as 0, the same as a stored zero.
double GetHoleTableValue(const HoleTable* table, int16_t row, int16_t column) {
  if (!table || row < 0 || row >= table->count || column < 0 || column >= kHoleTableColumns) return 0;
  return RowAt(table, row)[column];
}

void SetHoleTableValue(HoleTable* table, int16_t row, int16_t column, double value) {
  // The column is checked before any growth, so a bad column adds no rows.
  if (row < 0 || column < 0 || column >= kHoleTableColumns) return;
  while (row >= table->count) AddHoleTableRow(table);
  RowAt(table, row)[column] = value;
}

void AddHoleTableRow(HoleTable* table) {
  if (table->count == INT16_MAX) return;
  ++table->count;
  SizeHandles(table);
  // Growing a handle does not clear the added bytes, so the new row is zeroed here to start with
  // an empty name and five zeros.
  std::memset(NameAt(table, int16_t(table->count - 1)), 0, kNameBytes);
  std::memset(RowAt(table, int16_t(table->count - 1)), 0, kRowBytes);
}

void RemoveLastHoleTableRow(HoleTable* table) {
  if (table->count == 0) return;
  --table->count;
  SizeHandles(table);
}

// The handles stay allocated at size zero, ready for new rows, whereas DisposeHoleTableData gives
// them up.
void ClearHoleTable(HoleTable* table) {
  table->count = 0;
  SizeHandles(table);
}

void DisposeHoleTableData(HoleTable* table) {
  if (table->names) DisposeHandle(table->names);
  if (table->values) DisposeHandle(table->values);
  table->names = table->values = nullptr;
  table->count = 0;
}

const char* HoleTableHeaderName(int16_t kind, bool inch) {
  // Both unit systems share one header file for bolts; threads have one each.
  if (kind == kBoltTable) return "bhead.qtd";
  return inch ? "theade.qtd" : "theadm.qtd";
}

bool EnsureHeaderFile(HoleTable* table) {
  const bool inch = table->units != 0;
  const std::string path = HeaderPath(table->kind, inch);
  if (path.empty()) return false;
  if (TextFileExists(path)) return true;
  // Seven texts make seven lines: the dialog title, then the titles of grid columns 1 to 6. Inch
  // and metric threads differ only in the fourth.
  static const int16_t kThreadInch[] = {26, 28, 29, 41, 31, 32, 33};
  static const int16_t kThreadMetric[] = {26, 28, 29, 30, 31, 32, 33};
  static const int16_t kBolt[] = {27, 28, 34, 35, 141, 36, 37};
  const int16_t* texts = table->kind == kBoltTable ? kBolt : inch ? kThreadInch : kThreadMetric;
  // The wizard file's texts are the program's own 8-bit texts: written as they stand.
  std::string text;
  for (int i = 0; i < 7; ++i) {
    text += GetWizardString0(texts[i], nullptr);
    text += '\n';
  }
  return WriteLines(path, text);
}

std::string ReadHeaderLine(int16_t kind, bool inch, int32_t column, int32_t columnCount) {
  if (column <= 0 || column >= columnCount) return {};
  return HeaderFileLine(kind, inch, column + 1);
}

std::string ReadHeaderTitle(int16_t kind, bool inch) { return HeaderFileLine(kind, inch, 1); }

void ShowHoleTableDialog(HoleTable* table) {
  if (!table->dialog) table->dialog = new CSpreadSheetDlg(table);
  if (!IsHoleTableDialogOpen(table)) {
    // Without a header file the dialog is not opened. An open dialog skips this step and keeps the
    // table it already has.
    if (!EnsureHeaderFile(table)) return;
    table->dialog->SetTable(table);
  }
  OpenHoleTableDialog(table->dialog, table->kind, table->units != 0);
}

HoleTable* ProgramHoleTable(int16_t kind) {
  const int i = kind == kBoltTable ? 1 : 0;
  if (!gProgramTables[i]) {
    gProgramTables[i] = new HoleTable;
    char name[16];
    // The part's units are read only when the table is first made; ShowProgramTable sets them
    // again before it opens the dialog.
    const bool inch = PartUnitsInches();
    MakeHoleTable(gProgramTables[i], kind, inch ? 1 : 0, HoleTableFileName(kind, inch, name));
  }
  return gProgramTables[i];
}

void DestroyProgramHoleTables() {
  // Iterates by reference so that each slot is set to null, which lets ProgramHoleTable make a new
  // table afterwards.
  for (HoleTable*& t : gProgramTables) {
    if (!t) continue;
    DestroyHoleTable(t);
    delete t;
    t = nullptr;
  }
}

namespace {
void ShowProgramTable(int16_t kind) {
  HoleTable* t = ProgramHoleTable(kind);
  // The table is reset to the part's current units and reloaded only while its dialog is closed,
  // so asking for it again does not replace rows being edited.
  if (!IsHoleTableDialogOpen(t)) {
    char name[16];
    const bool inch = PartUnitsInches();
    ResetHoleTable(t, kind, inch ? 1 : 0, HoleTableFileName(kind, inch, name));
    LoadHoleTable(t);
  }
  ShowHoleTableDialog(t);
}
}  // namespace

void ShowBoltTable() { ShowProgramTable(kBoltTable); }
void ShowThreadTable() { ShowProgramTable(kThreadTable); }

void ReloadHoleTable(HoleTable* table) {
  LoadHoleTable(table);
  // The page is told even when the load failed, so its lists follow whatever the table now holds.
  NotifyHolePage(0);
}

// The dialog object outlives its window, so the pointer alone does not mean that the dialog is
// open.
bool IsHoleTableDialogOpen(const HoleTable* table) { return table->dialog && table->dialog->HasWindow(); }
