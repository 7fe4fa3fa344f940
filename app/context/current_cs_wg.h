#pragma once
// Making a coordinate system or a workgroup current from the shell, with what follows it: the
// list windows' rows (57, 52), the geometry window, the part's changed mark, the axis labels, the
// captions and the CS-dependent palette items. Filled into CurrentContextHooks (changeCurCS,
// changeCurWG) by WireCurrentContext, so every caller of ChangeCurCS / ChangeCurWG of
// app/current_context.h gets the whole change.
#include <cstdint>

// The list windows' row selection and the text list window are the list dialogs' own: an empty
// hook selects no row and tells nobody. `step` hears the name of each step as it runs (tests
// follow the order through it).
struct ContextChangeHooks {
  void (*selectWGRow)(int16_t index) = nullptr;  // window 52, index from 1
  void (*tellTextListWG)(int16_t wg) = nullptr;  // the text list window (53), when open
  void (*step)(const char* name) = nullptr;
};
void SetContextChangeHooks(const ContextChangeHooks& hooks);
const ContextChangeHooks& GetContextChangeHooks();

constexpr int16_t kCSListWindowNumber = 57;
constexpr int16_t kWGListWindowNumber = 52;
constexpr int16_t kTextListWindowNumber = 53;

// Nothing when the CS is current already or cannot be made current.
void ChangeCurrentCS(int16_t cs);
// Nothing when the workgroup is current already or cannot be made current (the CAD palette has
// then been reset unless its tool kind is 5).
void ChangeCurrentWG(int16_t wg);
