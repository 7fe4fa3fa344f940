#pragma once
// The cutting-data row of the material database that fits a process best: the alloy's sorted
// rows are narrowed by operation kind, hardness, tool material, tool diameter and depth, each
// step falling back to the nearest value present rather than failing.
#include <cstdint>
#include <string>

#include "tools/material/material_records.h"

// What a selection compares the rows with. Built from the current process and its tool by
// CuttingDataQueryForCurrentProcess; tests and callers with their own process build it directly.
struct CuttingDataQuery {
  static constexpr int32_t kNoKind = 255;  // matches no row
  int32_t wantedKind = kNoKind;
  bool toolUnsuitable = false;  // every row compares greater; one alert per selection
  bool anyKindGreater = false;  // the same without the alert (a rough tool of no lathe kind)
  int32_t toolMaterial = 0;
  double toolDiameter = 0;  // twice the cutting radius of a mill tool, else 0
  double unit = 1;          // 1 in an inch part, 25.4 in a metric part

  // The depth round without another row.
  enum class Depth { kNone, kAgainst, kAgainstRowDiameter, kThreadBound };
  Depth depth = Depth::kNone;
  double compareDepth = 0;   // g of kAgainst
  int32_t depthKindA = -1;   // row kinds the depth round scores; -1 and -1: every kind
  int32_t depthKindB = -1;
  double threadDiameter = 0;  // D of kThreadBound
};

// The wanted row kind of a process kind in a lathe or mill part for a tool of the given lathe or
// mill kind index; false when the tool does not suit the process (*kind is then kNoKind).
// *quiet tells a lathe rough tool of no kind, which compares greater without an alert.
bool WantedRowKind(bool lathe, int32_t processKind, int32_t toolKindIndex, int32_t* kind, bool* quiet);

// The sign of (row's kind - wanted kind).
int32_t RowKindForProcess(const CuttingDataQuery& q, const CuttingDataRow& row);
double RowDiameterScore(const CuttingDataQuery& q, const CuttingDataRow* other, const CuttingDataRow& row);
double RowDepthScore(const CuttingDataQuery& q, const CuttingDataRow* other, const CuttingDataRow& row);

// The chosen row's index with the row copied into *buffer (whose hardness is the wanted one on
// entry); -1 with the buffer unchanged when the alloy has no rows.
int16_t SelectBestCuttingDataRow(const CuttingDataQuery& q, int16_t family, int16_t alloy,
                                 CuttingDataRow* buffer);
int16_t SelectBestCuttingDataRow(int16_t family, int16_t alloy, CuttingDataRow* buffer);

// The first row of that hardness (case-insensitive); at the first greater hardness the row before
// it (row 0 when it is the first); the last row at the end; -1 without rows.
int16_t FindRowByHardness(int16_t family, int16_t alloy, const std::string& hardness);

// The family and alloy by name, then the row: the best row for the current process when one is
// set, else by the hardness of the buffer. Missing indices are -1; true when all three are valid.
bool FindMaterialRow(int16_t* family, int16_t* alloy, int16_t* row, const std::string& familyName,
                     const std::string& alloyName, CuttingDataRow* buffer);

// The query of the current process and its tool; false when no process is current.
bool CuttingDataQueryForCurrentProcess(CuttingDataQuery* q);

// Where the tool-unsuitable alert goes (tests watch it); empty: the alert of 'STR#' 8 item 20.
void SetCuttingDataAlertHook(void (*alert)());
