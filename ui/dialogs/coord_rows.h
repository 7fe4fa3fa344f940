#pragma once
// The coordinate rows of the geometry-creation palette (window 11): for each of its three input
// points the user either picks a point (reference fields 5, 7, 9) or ticks its box (4, 6, 8) and
// types X, Y and Z into a row of fields below the palette's fixed part. The state keeps which
// inputs are typed and which display row shows each, lays the rows out and sizes the palette to
// the rows in use.
#include <cstdint>

#include "platform/vecmat.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"

constexpr int32_t kCoordRowsTemplateSize = 1066;
constexpr int32_t kCoordRowsStateSize = kCoordRowsTemplateSize + 4 * 3;

// The template (the palette's four 266-byte entries and its two layout bytes: the caption of
// input k is the counted string at byte 5 of entry k), then per display row an on/off byte and
// the check-box item it shows (-1 free).
#pragma pack(push, 1)
struct CoordRowSlot {
  uint8_t on;
  int16_t input;
};
struct CoordRowsState {
  uint8_t rowTemplate[kCoordRowsTemplateSize];
  CoordRowSlot rows[4];
};
#pragma pack(pop)
static_assert(sizeof(CoordRowsState) == kCoordRowsStateSize);

// The palette's record copied into a state (every box off, every row free).
void CopyCoordRowsTemplate(CoordRowsState& state, const PromptRecord& rec);
// The program's state, made when the palette is set up.
CoordRowsState& GetCoordRowsState();

// Input of a check box (4, 6, 8 give 0, 1, 2; -1 for another item) and its reference field.
int32_t CoordRowInput(int16_t checkItem);
// The X field of display row r (0 to 2: 31, 41, 51; Y and Z 3 and 6 further, caption 9).
constexpr int16_t CoordRowField(int32_t row, int32_t axis) { return int16_t(31 + 10 * row + 3 * axis); }
constexpr int16_t CoordRowCaption(int32_t row) { return int16_t(40 + 10 * row); }
// The display row that shows the input of that box, -1 when none.
int32_t CoordRowOf(const CoordRowsState& state, int16_t checkItem);

bool IsCoordRowOn(const CoordRowsState& state, int16_t checkItem);
// The typed point of the input (its row's fields, read as typed), adapted to the current CS;
// (0, 0, 0) adapted the same way when no row shows it.
void GetCoordRowPoint(const CoordRowsState& state, TPt3d& out, int16_t checkItem);
void SetCoordRowFromCheck(CoordRowsState& state, int16_t checkItem);
void LayOutCoordRows(CoordRowsState& state);
void FitCoordRowsWindow(CoordRowsState& state);
// The palette's check-box handler: the box toggled, its reference field shown only while the
// box is off, the rows laid out again and the window fitted.
void HandleCoordRowCheck(int16_t checkItem);

struct CoordRowsHooks {
  bool (*promptsShown)() = nullptr;
  int32_t (*creationState)() = nullptr;  // 40 when unset
  void (*savePosition)(int16_t window) = nullptr;  // the palette's stored position
};
void SetCoordRowsHooks(const CoordRowsHooks& hooks);
