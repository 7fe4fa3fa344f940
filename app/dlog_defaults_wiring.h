#pragma once
// The show and store procedures of the dialogs' defaults records (document/defaults/
// dlog_records.h), registered by window number in the toolkit's defaults registry: a dialog
// opened without a dialog object shows the values last stored for it (or the factory values the
// first time), and stores its items back when it closes. Also registers the start-up step
// "ShowDlogDefaults88" and gives the modifier keys the dialog preferences record's bytes.
#include "document/defaults/dlog_records.h"

#include <cstdint>

// The values some records keep in program state rather than in items; unset entries leave the
// program alone on show and the stored field as it was on store.
struct DlogRecordStateHooks {
  // Record 17: the playback palette's mode; the part has an operation table.
  int16_t (*playbackMode)() = nullptr;
  void (*setPlaybackMode)(int16_t mode) = nullptr;
  bool (*partHasOperations)() = nullptr;
  // Record 20: the importer's option.
  bool (*importOption)(int32_t* option) = nullptr;
  // Record 45: the program's chamfer-or-fillet mode (0 to 3).
  bool (*chamferFilletMode)(int32_t* mode) = nullptr;
  void (*setChamferFilletMode)(int32_t mode) = nullptr;
  // Record 11, methods 3 and 15: the shown +48 handed to the geometry palette.
  void (*paletteValue48)(double value) = nullptr;
  // Record 121: the machine-simulation module's state (+3), the viewport manager's display mode
  // (+12) and second view value (+14), and the other view switch (+16).
  void (*simulationState)(int16_t state) = nullptr;
  bool (*viewportState)(int16_t* displayMode, uint8_t* secondView) = nullptr;
  void (*setViewportState)(int16_t displayMode, uint8_t secondView) = nullptr;
  void (*setViewSwitch)(bool on) = nullptr;
};
void SetDlogRecordStateHooks(const DlogRecordStateHooks& hooks);
const DlogRecordStateHooks& GetDlogRecordStateHooks();

// The procedures of one window (exposed for the owners that call them directly).
void ShowDlogRecord(int16_t window);
void StoreDlogRecord(int16_t window);
// Window 103 as the user edits it: item 2, 5 or 8 into +0, +8 or +16, without a mark.
void StoreShapeOffsetItem(int16_t item);

// Registers the records' procedures, the start-up step and the modifier-key hook. Once at
// start-up. Windows whose owners register their own procedures over the same records are left to
// them: the print preferences (51, app/pref_windows_wiring.cpp), the transform palette and its
// pages (31 to 36, solids/transforms/transform_windows.cpp). The display toolbar (121) shows
// and stores through the procedures registered here.
void WireDlogDefaults();
// True for those windows.
bool OwnedElsewhere(int16_t window);
