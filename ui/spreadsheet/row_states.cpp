/*
 * Works out from a row's filled cells in which state the next row starts, and clears cells when a
 * row holds too much input. The fill code is reduced to a feature state, which together with the
 * row's entry state selects an exit state and message from one table. GetRowExitCode only looks
 * this up, while AdvanceSpreadRowState also stores the result in the sheet and starts the solving.
 * Separately, bytes from a resource give a row its entry rule, which ResolveSpreadOverEntry
 * enforces one group of cells at a time.
 */
#include "ui/spreadsheet/row_states.h"

#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/ticks.h"
#include "services/res_access.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_prompts.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cstring>

namespace {

constexpr ResType kGE1Type = FourCC("GE 1");
constexpr int16_t kNo = -2;  // no exit state in the table

// One table entry. The table is indexed directly by the state numbers, so its rows and columns
// must keep the order of those enumerations. For example, entry state 0 with column A gives exit
// state 2 and message 30.
struct Transition {
  int16_t exit;
  int16_t message;
};

// Exit state / message by entry state (rows) and feature state (columns: P, A, PA, N, R, CPR).
// The feature state "none" gives no exit state but from eNone_RS.
constexpr Transition kTransitions[21][6] = {
    /* 0 eInit_RS     */ {{1, 0}, {2, 30}, {8, 0}, {20, 8}, {20, 9}, {14, 0}},
    /* 1 eInitLPt_RS  */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {20, 10}, {14, 0}},
    /* 2 eInitLA_RS   */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {20, 11}, {14, 0}},
    /* 3 ePt_RS       */ {{8, 0}, {8, 0}, {20, 12}, {4, 0}, {5, 0}, {14, 0}},
    /* 4 ePtLnNoD_RS  */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {20, 13}, {14, 0}},
    /* 5 ePtCFl_RS    */ {{6, 0}, {7, 0}, {8, 0}, {20, 14}, {20, 15}, {14, 0}},
    /* 6 ePtCFlLPt_RS */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {20, 16}, {14, 0}},
    /* 7 ePtCFlLA_RS  */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {20, 17}, {14, 0}},
    /* 8 eLn_RS       */ {{9, 0}, {10, 0}, {8, 0}, {20, 18}, {11, 0}, {14, 0}},
    /* 9 eLLPt_RS     */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {20, 19}, {14, 0}},
    /* 10 eLLA_RS     */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {20, 20}, {14, 0}},
    /* 11 eLCFl_RS    */ {{12, 0}, {13, 0}, {8, 0}, {20, 21}, {11, 0}, {14, 0}},
    /* 12 eLCFlLPt_RS */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {20, 22}, {14, 0}},
    /* 13 eLCFlLA_RS  */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {20, 23}, {14, 0}},
    /* 14 eCir_RS     */ {{8, 0}, {8, 0}, {8, 0}, {15, 0}, {16, 0}, {14, 0}},
    /* 15 eCLNoD_RS   */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {20, 24}, {14, 0}},
    /* 16 eCCFl_RS    */ {{17, 0}, {18, 0}, {8, 0}, {20, 25}, {20, 26}, {14, 0}},
    /* 17 eCCFlLPt_RS */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {20, 27}, {14, 0}},
    /* 18 eCCFlLA_RS  */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {20, 28}, {14, 0}},
    /* 19 eDone_RS    */ {{kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}, {kNo, 0}},
    /* 20 eNone_RS    */ {{20, 29}, {20, 29}, {20, 29}, {20, 29}, {20, 29}, {20, 29}},
};

bool OneOf(int32_t s, std::initializer_list<int32_t> set) {
  for (int32_t v : set)
    if (s == v) return true;
  return false;
}

void Blank(int16_t row, int16_t col) { SetSpreadCellText(row, col, " "); }

// The row's cells of a group emptied and the group marked empty; false when they held nothing.
bool ClearGroup(int16_t row, SpreadEntryGroup group) {
  char buffer[256];
  bool had = false;
  auto blank = [&](int16_t col) {
    // The cell is tested before it is blanked, and the test stands left of had so that it runs for
    // the second cell of a group too.
    had = IsSpreadCellFilled(row, col, buffer) || had;
    Blank(row, col);
  };
  switch (group) {
    case kEntryEndPoint: blank(1); blank(2); break;
    case kEntryAngle: blank(3); break;
    case kEntryLength: blank(4); break;
    case kEntryPoint: blank(5); blank(6); break;
  }
  // The group's mark counts as input even when its cells are empty, so it has to be read before it
  // is reset.
  had = had || IsSpreadGroupFilled(group);
  SetSpreadGroupFilled(group, false);
  return had;
}

}  // namespace

// Writes out only when the cells amount to a feature; otherwise the caller's value stays. Code 9
// with a horizontal angle gives ePA_FS, with another angle nothing. Code 40 without a vertical
// angle gives eA_FS after a point or circle state and ePA_FS in the other states.
void ClassifyLineCells(int16_t fillCode, int32_t* out, int16_t row) {
  const int32_t s = GetSpreadRowState(row);
  auto angle = [&] { return GetSpreadCellValue(row, 3); };
  switch (fillCode) {
    case 0: *out = eN_FS; break;
    case 3:
    case 48: *out = eP_FS; break;
    case 8:
    case 12: *out = eA_FS; break;
    case 11:
    case 15:
    case 51:
    case 56: *out = ePA_FS; break;
    case 9:
    case 13:
      if (IsHorizontalAngle(angle())) *out = ePA_FS;
      break;
    case 10:
    case 14:
      if (IsVerticalAngle(angle())) *out = ePA_FS;
      break;
    case 24: *out = IsHorizontalAngle(angle()) ? ePA_FS : eA_FS; break;
    case 40:
      if (IsVerticalAngle(angle())) *out = ePA_FS;
      else *out = OneOf(s, {ePt_RS, eCir_RS}) ? eA_FS : ePA_FS;
      break;
    default: break;
  }
}

// Some codes are complete only if the entry state supplies the rest: code 3 gives eCPR_FS in
// ePt_RS, eLn_RS or eCir_RS and otherwise leaves out unchanged, while code 56 falls back to eR_FS.
void ClassifyArcCells(int16_t fillCode, int32_t* out, int16_t row) {
  const int32_t s = GetSpreadRowState(row);
  switch (fillCode) {
    case 8:
    case 12:
    case 24:
    case 40: *out = eR_FS; break;
    case 11:
    case 15:
    case 27:
    case 43:
    case 59:
    case 51: *out = eCPR_FS; break;
    case 3:
    case 19:
    case 35:
      if (OneOf(s, {ePt_RS, eLn_RS, eCir_RS})) *out = eCPR_FS;
      break;
    case 56: *out = OneOf(s, {ePt_RS, eLn_RS, eCir_RS}) ? eCPR_FS : eR_FS; break;
    case 9:
    case 13:
    case 25:
    case 41:
    case 57:
    case 10:
    case 14:
    case 26:
    case 42:
    case 58:
      if (OneOf(s, {eInitLPt_RS, eLn_RS, eCir_RS})) *out = eCPR_FS;
      break;
    default: break;
  }
}

// Row types other than line and arc leave out as it was, so callers set it to featStateNone first.
void GetRowFeatureState(int32_t* out, int32_t rowType, int16_t row) {
  if (rowType == eSprLine) ClassifyLineCells(SpreadCellFillCode(row), out, row);
  else if (rowType == eSprCWArc || rowType == eSprCCWArc) ClassifyArcCells(SpreadCellFillCode(row), out, row);
}

int16_t NextRowState(int32_t featState, int32_t entryState, int32_t* exitState) {
  *exitState = rowStateUndefined;
  // Answers -1 with an undefined exit state when there is no transition, else the message number.
  // The range test has to come before the table is indexed.
  if (entryState < 0 || entryState > eNone_RS || featState < 0 || featState > featStateNone) return -1;
  // Tested before the feature state, so eNone_RS carries on to the next row even when the cells
  // form no feature.
  if (entryState == eNone_RS) {
    *exitState = eNone_RS;
    return 29;
  }
  if (featState == featStateNone) return -1;
  const Transition m = kTransitions[entryState][featState];
  if (m.exit == kNo) return -1;
  *exitState = m.exit;
  return m.message;
}

int16_t GetRowExitCode(int16_t row, int32_t* exitState) {
  const int32_t type = GetSpreadRowType(row);
  // A corner row does not change the state: the row after it starts as the corner row itself did.
  if (type == eSprCham || type == eSprFillet) {
    *exitState = GetSpreadRowState(row);
    return 0;
  }
  if (type == eSprDone) {
    *exitState = eDone_RS;
    return 0;
  }
  int32_t fs = featStateNone;
  GetRowFeatureState(&fs, type, row);
  return NextRowState(fs, GetSpreadRowState(row), exitState);
}

int16_t AdvanceSpreadRowState(int16_t row, bool makeEntity, bool linkPrevious, bool makeEnd) {
  const int16_t code = SpreadCellFillCode(row);
  int16_t message = 0;
  const int32_t type = GetSpreadRowType(row);
  int32_t fs = featStateNone, exit = rowStateUndefined;
  bool corner = false;
  if (type == eSprCham || type == eSprFillet) {
    exit = GetSpreadRowState(row);
    corner = true;
  } else if (type == eSprDone) {
    exit = eDone_RS;
  } else {
    GetRowFeatureState(&fs, type, row);
    message = NextRowState(fs, GetSpreadRowState(row), &exit);
  }
  int16_t next = NextShapeRow(row);
  // Without a following shape row, the state goes to the row directly below.
  if (next < 0) next = int16_t(row + 1);
  SetSpreadActiveCell(Cell{next, -1});
  SetSpreadRowState(next, exit);
  int16_t closing = 0;
  // The shape has closed back on its first row, so the closing row, where there is one, receives
  // the same state.
  if (next == 0) {
    FindSpreadClosingRow(&closing);
    if (closing > 0) SetSpreadRowState(closing, exit);
  }
  const int16_t prev = PrevShapeRow(next);
  // With no row before next there is nothing to solve, and the message is dropped as well.
  if (prev < 0) return 0;
  SetSpreadRowExitState(prev, exit);
  // Only these exit states trigger solving. A corner row is excluded because its exit state is
  // merely its own entry state passed on; eDone_RS solves in any case. A line row going from state
  // 0 with ePA_FS to eLn_RS, for instance, is solved at once.
  const bool solves = (!corner && OneOf(exit, {eInitLPt_RS, ePtCFlLPt_RS, eLn_RS, eLLPt_RS, eCir_RS})) || exit == eDone_RS;
  if (solves) {
    const SpreadSheetHooks& h = GetSpreadSheetHooks();
    // Called last, after the new states are stored in the rows.
    if (h.solveRow) h.solveRow(code, fs, makeEntity, makeEnd, linkPrevious, next);
    else SetSpreadRowDirty(row, eRowUserDirty);  // left for the solver
  }
  return message;
}

bool RowAcceptsLine(int16_t row) {
  // These are the states whose table rows have no exit in the four line columns (P, A, PA, N) but
  // do have one for arcs. A change to the table has to be repeated here.
  return !OneOf(GetSpreadRowState(row), {1, 2, 4, 6, 7, 9, 10, 12, 13, 15, 17, 18});
}

bool IsPointState(int32_t s) { return s == ePt_RS; }
bool IsLineState(int32_t s) { return s == eLn_RS; }
bool IsCircleState(int32_t s) { return s == eCir_RS; }
// The unsigned comparison rejects negative values too, since -1 becomes the largest 32-bit number.
bool IsValidRowState(int32_t s) { return uint32_t(s) <= uint32_t(eNone_RS); }

int16_t GetRowValueColumn(int16_t row) {
  switch (GetSpreadRowType(row)) {
    case eSprLine:
    case eSprFillet:
    case eSprCWArc:
    case eSprCCWArc: return 3;
    case eSprCham: return 4;
    default: return 0;
  }
}

int16_t GetRowArcDirection(int16_t row) { return GetSpreadRowType(row) == eSprCCWArc ? 1 : 0; }

void GetGE1Bytes(int16_t tableIndex, uint8_t bytes[3]) {
  bytes[0] = bytes[1] = bytes[2] = 0;
  if (refnums.promptRefNum < 1) return;
  // The current resource file is global to the program, so it is put back after the lookup whether
  // or not a resource was found.
  const int16_t saved = CurResFile();
  Handle h = GetPromptRes(kGE1Type, tableIndex);
  if (h && *h) {
    const Size n = GetHandleSize(h);
    // A resource shorter than three bytes leaves the remaining bytes at 0.
    for (Size i = 0; i < 3 && i < n; ++i) bytes[i] = uint8_t((*h)[i]);
  }
  UseResFile(saved);
}

void GetRowGE1Info(int16_t row, uint8_t* byte0, uint8_t* byte1, uint8_t* byte2, int16_t* tableIndex) {
  *byte0 = *byte1 = *byte2 = 0;
  *tableIndex = 0;
  // A negative row reports zeros throughout, and rule kind 0 means no entry limit in
  // GetRowEntryLimit.
  if (row < 0) return;
  *tableIndex = SpreadTableIndex(row);
  uint8_t b[3];
  GetGE1Bytes(*tableIndex, b);
  *byte0 = b[0];
  *byte1 = b[1];
  *byte2 = b[2];
}

uint8_t GetRowEntryRuleKind(int16_t row, int16_t* tableIndex) {
  uint8_t b0, b1, b2;
  GetRowGE1Info(row, &b0, &b1, &b2, tableIndex);
  return b0;
}
uint8_t GetRowPromptRule(int16_t row, int16_t* tableIndex) {
  uint8_t b0, b1, b2;
  GetRowGE1Info(row, &b0, &b1, &b2, tableIndex);
  return b1;
}
uint8_t GetRowSolveFlag(int16_t row, int16_t* tableIndex) {
  uint8_t b0, b1, b2;
  GetRowGE1Info(row, &b0, &b1, &b2, tableIndex);
  return b2;
}

bool GetRowEntryLimit(int16_t row, uint8_t* kind, int16_t* limit, bool* endPointCounts) {
  int16_t index = 0;
  *kind = GetRowEntryRuleKind(row, &index);
  // Row 0 counts as the initial state whatever is stored, because a closed shape writes its exit
  // state there. Its limit for kinds 1 and 3 is therefore 2, never 1.
  const int32_t s = row == 0 ? int32_t(eInit_RS) : GetSpreadRowState(row);
  *limit = 0;
  *endPointCounts = true;
  switch (*kind) {
    case 1: *limit = s == ePt_RS ? 1 : 2; return true;
    case 2: *limit = 2; return true;
    case 3:
      *limit = s == ePt_RS ? 1 : 2;
      *endPointCounts = false;
      return true;
    default: return false;
  }
}

void ResolveSpreadOverEntry(Cell cell) {
  const int16_t row = cell.v;
  uint8_t kind = 0;
  int16_t limit = 0;
  bool endPointCounts = true;
  // Each pass empties a group that held input, so the loop ends; a pass that finds the group to
  // clear already empty stops it (a rule over the cells that remain would clear it again and again).
  for (int pass = 0; pass < 8 && GetRowEntryLimit(row, &kind, &limit, &endPointCounts); ++pass) {
    int16_t message = 0;
    if (kind == 2) {
      if (cell.h == 1 || cell.h == 2) {
        // End point and length exclude each other under this rule, and the one just typed wins.
        // The second pass finds the other group empty and returns without another beep.
        if (!ClearGroup(row, kEntryLength)) return;
        message = 4;
      } else if (cell.h == 4) {
        if (!ClearGroup(row, kEntryEndPoint)) return;
        message = 2;
      } else {
        return;
      }
    } else {
      // Kinds 1 and 3 count filled groups. With limit 2 and all three filled, a count of 3 clears
      // the oldest one, and the next pass sees 2 and returns. Kind 3 leaves the end point out of
      // the count.
      const bool ep = endPointCounts && IsSpreadGroupFilled(kEntryEndPoint);
      const bool an = IsSpreadGroupFilled(kEntryAngle);
      const bool pt = IsSpreadGroupFilled(kEntryPoint);
      const int16_t count = int16_t((ep ? 1 : 0) + (an ? 1 : 0) + (pt ? 1 : 0));
      if (count <= limit) return;
      const uint32_t now = CurrentTicks();
      // A group that is empty, or an end point the rule does not count, takes no part in finding
      // the oldest input.
      if (!ep) SetSpreadGroupTime(kEntryEndPoint, now);
      if (!an) SetSpreadGroupTime(kEntryAngle, now);
      if (!pt) SetSpreadGroupTime(kEntryPoint, now);
      // The table index decides whether the message for a cleared angle or point is the one for
      // arcs or for lines.
      const bool arc = SpreadTableIndex(row) > 64;
      if (ep && IsOldestSpreadEntry(GetSpreadGroupTime(kEntryEndPoint))) {
        ClearGroup(row, kEntryEndPoint);
        message = 2;
      } else if (an && IsOldestSpreadEntry(GetSpreadGroupTime(kEntryAngle))) {
        ClearGroup(row, kEntryAngle);
        message = arc ? 6 : 3;
      } else if (pt && IsOldestSpreadEntry(GetSpreadGroupTime(kEntryPoint))) {
        ClearGroup(row, kEntryPoint);
        message = arc ? 7 : 5;
      } else {
        // No counted group proved to be the oldest, so nothing is cleared and no message appears.
        return;
      }
    }
    SysBeep(1);
    ShowSpreadMessage(row, message);
  }
}
