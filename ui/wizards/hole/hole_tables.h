#pragma once
// The hole wizard's thread and bolt size tables: small tab-separated text files in the run's
// working folder (folder code 9), one per kind and unit system, with their column-header files
// and default copies in the defaults file. The tap and bolt pages list their sizes from a table;
// the table dialog edits the file as a grid.
//
// File: line 1 the version ("%d"), line 2 the row count, then per row the name (at most 13
// characters, blanks allowed, no tab), a tab and five numbers each followed by a tab.
#include <cstdint>
#include <string>

#include "platform/memory.h"

class CSpreadSheetDlg;

constexpr int16_t kThreadTable = 0, kBoltTable = 1;
constexpr int kHoleTableNameChars = 13;   // a row name's characters (14 bytes with the zero)
constexpr int kHoleTableColumns = 5;      // the numbers of a row
constexpr int kHoleTableFieldChars = 255; // a field of the file is cut there

struct HoleTable {
  int16_t version = 1;
  Handle names = nullptr;   // count x 14 bytes
  Handle values = nullptr;  // count x 40 bytes: five doubles per row
  int16_t count = 0;
  uint8_t units = 1;        // 1 inch, 0 metric
  int16_t kind = kThreadTable;
  char fileName[256] = {};
  CSpreadSheetDlg* dialog = nullptr;
  int32_t mergeBase = 0;
};

// "e_ttbl.qtd", "m_ttbl.qtd", "e_btbl.qtd", "m_btbl.qtd" into out (at least 11 bytes).
char* HoleTableFileName(int16_t kind, bool inch, char* out);
// The table's file in the working folder; empty when that folder is not known.
std::string HoleTablePath(const HoleTable& table);
std::string HoleTableFolder();

void MakeHoleTable(HoleTable* table, int16_t kind, uint8_t units, const char* fileName);
void DestroyHoleTable(HoleTable* table);
void ResetHoleTable(HoleTable* table, int16_t kind, uint8_t units, const char* fileName);

// Reads the table's file (made first from the defaults when missing), replacing the rows.
bool LoadHoleTable(HoleTable* table);
void EnsureHoleTableFile(HoleTable* table);
// The defaults of a table of that kind and units kept in the defaults file ('NOME' / 'NOMM' the
// names, 'TBLE' / 'TBLM' the numbers, of the table kind's id); when none are kept, or only empty
// ones, the program's own table, which is kept there from then on. False when neither is there.
bool LoadHoleTableDefaults(HoleTable* table);
bool SaveHoleTableDefaults(HoleTable* table);
// The program's own default tables: 'TEXT' kBuiltInHoleTablesText + 0 inch threads, + 1 inch
// bolts, + 2 metric threads, + 3 metric bolts of the program's file, each the text of a table
// file. False (the table untouched) when the program's file has none or it is not a table.
constexpr int16_t kBuiltInHoleTablesText = 16100;
bool LoadBuiltInHoleTable(HoleTable* table);
bool WriteHoleTableFile(HoleTable* table);
// Appends the rows of the other unit system's file at path, converted into the table's units
// and rounded to the part's decimals.
bool MergeConvertedHoleTable(HoleTable* table, bool fileInInches, const char* path);

int16_t FindHoleTableRow(const HoleTable* table, const char* name);
char* GetHoleTableName(const HoleTable* table, int16_t row, char* out);
void SetHoleTableName(HoleTable* table, int16_t row, const char* text);
double GetHoleTableValue(const HoleTable* table, int16_t row, int16_t column);
void SetHoleTableValue(HoleTable* table, int16_t row, int16_t column, double value);
void AddHoleTableRow(HoleTable* table);
void RemoveLastHoleTableRow(HoleTable* table);
void ClearHoleTable(HoleTable* table);
void DisposeHoleTableData(HoleTable* table);

// "theade.qtd", "theadm.qtd" or "bhead.qtd".
const char* HoleTableHeaderName(int16_t kind, bool inch);
bool EnsureHeaderFile(HoleTable* table);
// Line column + 1 of the header file: the title of grid column `column` (column 0 is the row
// number's). Empty for column 0 and for columns at or past columnCount.
std::string ReadHeaderLine(int16_t kind, bool inch, int32_t column, int32_t columnCount);
// Line 1 of the header file: the table dialog's title.
std::string ReadHeaderTitle(int16_t kind, bool inch);

// The dialog of a table: opened when not open, with the header file made first.
void ShowHoleTableDialog(HoleTable* table);
// The commands that open the program-wide thread and bolt tables' dialogs.
void ShowBoltTable();
void ShowThreadTable();
// The program-wide table of a kind (made on first use); for the dialog's owners and the tests.
HoleTable* ProgramHoleTable(int16_t kind);
void DestroyProgramHoleTables();
// LoadHoleTable, then the open hole page refreshes its lists.
void ReloadHoleTable(HoleTable* table);
bool IsHoleTableDialogOpen(const HoleTable* table);
