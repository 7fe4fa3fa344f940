#pragma once
// The thread table a hole's missing pitch is taken from: "e_ttbl.qtd" (threads per inch) for
// inch holes, "m_ttbl.qtd" (pitch in millimetres) for metric ones, in the folder of
// qv_GetFolderPath code 7. One table is held at a time, with the units it was read for.
//
// The file: tokens separated by tab, CR, LF or space; a first token that is not used, the row
// count, then per row a label (spaces allowed; it ends at a tab, CR or LF) and five numbers. Rows
// are read while the file has them: a count above what the file holds, or above 10,000, reads
// what is there and says so in the log; a token that does not read as a number ends the table.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ThreadTableRow {
  std::string label;
  std::array<float, 5> values{};  // 0 the diameter (key), 1 the pitch or threads per inch
};

struct ThreadTable {
  bool inch = false;
  std::vector<ThreadTableRow> rows;
};

// Reads a table from the file's bytes (whatever they hold); the rows it could read.
ThreadTable ParseThreadTable(const std::string& bytes, bool inch);
// Empties the held table, notes the units and reads the file for them; a file that cannot be
// opened leaves the table empty.
void LoadThreadTable(bool inch);
const ThreadTable& HeldThreadTable();
// Forget the held table (tests; a part's close keeps it).
void ResetThreadTable();
// The pitch in millimetres for a diameter from a table's rows; 0 with no rows.
double LookupThreadPitch(const ThreadTable& table, double diameter);
