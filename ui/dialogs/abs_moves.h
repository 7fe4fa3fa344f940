#pragma once
// The absolute rotate and translate dialogs: the selected geometry and solids turned so that the
// direction at a from-angle lands on a to-angle about a centre, or moved so that a from-point
// lands on a to-point, in the current coordinate system. Each dialog is either embedded beside
// the duplicate-and-transform palette (whose button moves once per copy with the stored values)
// or standalone with its own Apply button; either way every edit is stored at once.
#include <cstdint>

#include "solids/build/solid_history.h"
#include "toolkit/dlog/cdlog.h"

constexpr int16_t kAbsRotDialog = 12004, kAbsRotWindow = 221;
constexpr int16_t kAbsTransDialog = 12003, kAbsTransWindow = 220;

enum : int16_t {
  kAbsRotFrom = 2,
  kAbsRotTo = 5,
  kAbsRotCentreH = 9,
  kAbsRotCentreV = 12,
  kAbsRotLabelH = 8,
  kAbsRotLabelV = 11,
  kAbsRotApply = 17,
  kAbsRotAllWG = 18,
  kAbsRotFrame = 14,
};
enum : int16_t {
  kAbsTransFromH = 2,
  kAbsTransFromV = 5,
  kAbsTransFromD = 8,
  kAbsTransToH = 11,
  kAbsTransToV = 14,
  kAbsTransToD = 17,
  kAbsTransApply = 22,
  kAbsTransAllWG = 23,
  kAbsTransFrame = 21,
};

class CAbsRot : public CDlog {
 public:
  explicit CAbsRot(bool standalone);
  ~CAbsRot() override;
  void Refresh() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  // Apply is enabled in the standalone dialog when something is selected or the all-workgroups
  // check is on.
  void UpdateApply();
};

class CAbsTrans : public CDlog {
 public:
  explicit CAbsTrans(bool standalone);
  ~CAbsTrans() override;
  void Refresh() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  void UpdateApply();
};

// Whether the last dialog of each kind was made embedded.
bool AbsRotIsEmbedded();
bool AbsTransIsEmbedded();

// Opens the dialog (bringing an open one of the same form to the front; one of the other form
// is closed first). Close takes it down, saving its values.
void OpenAbsRot(bool standalone);
void OpenAbsTrans(bool standalone);
void CloseAbsMoveDialog(int16_t window);

// The stored values, or the defaults (rotate from 90 to 0 about (0, 0); translate all 0).
void LoadAbsRotValues(AbsRotateRecord* out);
void LoadAbsTransValues(AbsTranslateRecord* out);

// The move itself: the given values or the stored ones. inPalette: a copy of the palette's run
// (always the current workgroup); solidsFlag: the transform's replace flag for solids. Without
// the palette and with the all-workgroups flag of a standalone dialog, the move runs in every
// workgroup in use after the confirmation. True unless the move was stopped or declined.
bool AbsRotateSelection(bool inPalette, bool solidsFlag, const AbsRotateRecord* values);
bool AbsTranslateSelection(bool inPalette, bool solidsFlag, const AbsTranslateRecord* values);

// What the dialogs reach of the shell: the dialog's palette picture refreshed after a move
// (RefreshPaletteIcon). Empty: nothing is refreshed.
struct AbsMoveHooks {
  void (*refreshPaletteIcon)(int16_t window) = nullptr;
};
void SetAbsMoveHooks(const AbsMoveHooks& hooks);

// The transform palette's absolute radios and its runs' copies go through these dialogs.
void InstallAbsoluteMoves();
