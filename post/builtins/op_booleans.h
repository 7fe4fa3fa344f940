#pragma once
// Booleans about the post operation (the working operation): its kind, drilling cycle,
// coolant, spindle, tool and gear range.
#include <cstdint>
#include <string>

// The post operation has drilling cycle kind k (the cycle number of its drilling data).
bool OpInstHasKind(int16_t op, int32_t kind);
// The drilling-cycle keyword test of boolean 467 ("FIFO", "FIRO", "TAP", ...); false for any
// other word.
bool DrillCycleKeywordMatches(int16_t op, const std::string& word);
// The operation-type test of boolean 269: the word (any case) names the operation's type, its
// machine ("MILL", "LATHE") or its kind ("CONTOUR", "LROUGH", "MPOCKET", ...); a mill drilling
// operation also answers to the bore word of its cycle (12, 13, 15); "MOVESTOOL" names the
// node and axis positioning operations.
bool OpTypeWordMatches(int16_t op, std::string word);
// The gear range of a speed: the index of the first entry of table 5000 whose speed is above
// it, else the table's size (0 without the table).
int32_t GearRangeIndex(int32_t speed);

// The working operation is a mill operation walked feature by feature: its path has no
// tool-axis vectors and more than one feature, and pattern repeats are not written out in full.
bool PatternRepeatOp();

struct OpInstID;
// Mill operations on a turning part, by the tool direction of the operation's machine rotation
// (a component within 2.6e-7 counts as zero); neither holds for a turned operation or on a part
// that does not turn. Face milling: no X part, pointing to +Z. Radial milling: no Z part; false
// while the switch of commands 745/746 is on.
bool IsLatheFaceMillOp(const OpInstID& op);
bool IsLatheRadialMillOp(const OpInstID& op);

// A lathe operation with a tool and a toolpath, which the post turns.
bool IsPostableLatheOp(int16_t op);

// Speeds of the definition's tables: item `index` of table `table`, and the table's size. A
// table the definition lacks raises the missing-table alert and gives 0.
int32_t SpeedTableValue(int32_t table, int32_t index);
int32_t SpeedTableSize(int32_t table);
int32_t GearRangeSpeed(int32_t index);  // of table 5000
int32_t GearRangeCount();

void RegisterOpBooleanBuiltins();
