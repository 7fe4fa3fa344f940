#pragma once
// The standard tool sizes the program ships: center drills, drills and end mills, each in an
// inch edition (0) and a metric edition (1), read once per run from the resource folder
// ("cdt_e.qtd", "cdt_m.qtd", "dt_e.qtd", "dt_m.qtd", "emt_e.qtd", "emt_m.qtd"). A table file is
// text read token by token: a number that is ignored, the entry count, then per entry its name
// (the rest of its line, at most 255 characters) and its numbers. The entries are expected in
// increasing diameter. A file that is missing, holds fewer entries than it says, says more than
// 32,767, or has a number that does not read gives an empty edition (with a log line).
#include <cstdint>
#include <string>
#include <vector>

struct CenterDrillEntry {
  std::string name;
  double bodyDiameter = 0, drillDiameter = 0, pilotLength = 0, overallLength = 0;
};
struct DrillEntry {
  std::string name;
  double diameter = 0;
  int16_t unused = 0;  // read with the entry; nothing uses it
};
struct EndMillEntry {
  std::string name;
  double diameter = 0;
};

constexpr int kInchEdition = 0;
constexpr int kMetricEdition = 1;

// Parses one table file's text into rows of `numbers` values each; false (rows empty, *why says
// what) for a file that breaks the rules above.
bool ParseToolTable(const std::string& text, int numbers, std::vector<std::pair<std::string, std::vector<double>>>* rows,
                    std::string* why);

// Both editions of a table, loaded together once, on first use.
void LoadCenterDrillTable();
void LoadDrillTable();
void LoadEndMillTable();
const std::vector<CenterDrillEntry>& CenterDrillEdition(int edition);
const std::vector<DrillEntry>& DrillEdition(int edition);
const std::vector<EndMillEntry>& EndMillEdition(int edition);
// Where the tables are read from (tests point it at a folder of their own; empty: the resource
// folder); the tables are forgotten and read again on next use.
void SetToolTableFolder(const std::string& folder);
// Forgets the loaded tables (the program's end).
void ClearToolDataTables();

// A center drill's sizes in its own units.
struct CenterDrillSizes {
  double bodyDiameter = 0, drillDiameter = 0, pilotLength = 0, overallLength = 0;
};
// The 1-based entry of the edition whose four sizes all agree with the tool's within 0.00005;
// 1 when none does or the edition is empty.
int32_t FindCenterDrillEntry(const CenterDrillSizes& tool, int edition);
// The sizes of entry `index` (1-based) of the edition; false, and *tool unchanged, for an index
// outside 1 to the edition's count or an edition that is not loaded.
bool ApplyCenterDrillEntry(int32_t index, int edition, CenterDrillSizes* tool);
// The names of the edition (inch unless `metric`), in table order.
std::vector<std::u16string> CenterDrillNames(bool metric);

// The same for a center drill of the part: tool n, or the tool dialog's tool when n is below 1,
// in its own units and edition (inch for an inch tool). Finding answers 1 as well when the tool
// is no center drill; applying sets the shank, pilot and cutting radii, pilot length and length
// from the entry with a tip angle of 118 and a draft angle of 30, and changes nothing for an
// index outside the edition or a tool that is no center drill.
int32_t FindCenterDrillEntry(int32_t n);
bool ApplyCenterDrillEntry(int32_t index, int32_t n);
// Empties the list and fills it with the names of the tool dialog's tool's edition (inch when
// there is no such tool or it is an inch tool).
void ListCenterDrillNames(std::vector<std::u16string>* list);

// A hole wizard's size request. Rules as in hole_tool_sizes.h.
struct SizeRequest {
  int32_t millKind = 0;  // 0, 1 end mills; 6 drills; 7 center drills; 13 spot faces; 8-12, 16, 17
  double d = -1;
  int dRule = 6;
  double dBound = -1;
  int dBoundRule = 6;
  double d2 = -1;
  int d2Rule = 6;
  double d2Bound = -1;
  int d2BoundRule = 6;
  double l[4] = {-1, -1, -1, -1};  // l[3] is a center drill's pilot length
  int lRule[4] = {6, 6, 6, 6};
  double depthValue = -1;
};
// What the wizard tells about the hole: the depth available, and its depth for a (depth value,
// diameter) pair.
struct SizeRequestWizard {
  double availableDepth = 0;
  double (*depthFor)(double depthValue, double diameter) = nullptr;
};
// Snaps the request's sizes to the tables or to standard steps by its mill kind (metric parts
// step by 0.1).
void SnapRequestSizes(SizeRequest* request, const SizeRequestWizard& wizard, bool metric);
