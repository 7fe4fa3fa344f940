#pragma once
// What the tool list keeps per tool number beside the tool table: a flag byte (selected, current
// tile), the anchor (the list's current tool), the group breaks of its layout, and the listeners
// told of selection changes. The tool list window draws from these; headless they are the state
// the table's changes keep in step.
#include <cstdint>
#include <vector>

inline constexpr uint8_t kToolListSelected = 2;
inline constexpr uint8_t kToolListCurrentTile = 4;

// Listener codes: 0 selection of a number changed (value: selected), 5 a number went, 8 a tool
// moved (value: the new number), 9 a tool was created.
enum ToolListNotice : int32_t { kToolListSelection = 0, kToolListGone = 5, kToolListMoved = 8, kToolListCreated = 9 };
using ToolListListener = void (*)(int32_t code, int32_t tool, int32_t value);
// Adds a listener once; the same listener added again stays one entry.
void AddToolListListener(ToolListListener listener);
void ClearToolListListeners();
void TellToolListListeners(int32_t code, int32_t tool, int32_t value);

// 0 for a number outside 0-999.
uint8_t GetToolListFlags(int32_t tool);
void SetToolListFlags(int32_t tool, uint8_t flags);
bool IsToolSelected(int32_t tool);
void SetToolSelected(int32_t tool, bool on);
void ClearToolListFlags();  // every flag, the anchor, the layout

int32_t AnchorToolNumber();  // -1 for none
void SetAnchorToolNumber(int32_t tool);
// The lowest number whose current-tile bit is set, -1 when none.
int32_t LowestCurrentTile();
// The lowest selected tool in use, -1 when none.
int32_t FirstSelectedTool();

// True when some selected tool number in use is the tool of an existing operation.
bool SelectedToolsInUse();
// Partial writes of selected tools: clears the status of every number 1-999 that is not
// selected (cell bits kept) and marks the table changed.
void KeepSelectedTools();
// Before and after the table goes into another file (the bracket of partial writes). The table
// never belongs to the part file, so nothing is to be detached from it.
void DetachToolCellList();

// The tool list's layout after a sort: the tool numbers before which a group break stands.
// Walking 2-999 with the group of number 1 carried (0 when 1 is empty), a break goes before
// every number in use whose group is above 0 and differs from the carried one.
std::vector<int32_t> ComputeToolGroupBreaks();
const std::vector<int32_t>& ToolGroupBreaks();
void SetToolGroupBreaks(std::vector<int32_t> breaks);
