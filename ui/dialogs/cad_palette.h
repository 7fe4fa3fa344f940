#pragma once
// The geometry creation palette (window 10, dialog 14001): one dialog of 20 items whose
// pictures, visibility and enabling follow the current sub-palette, the main set (12) or one of
// the sub-palettes 0 (points), 1 (lines), 2 (circles), 4, 10 and 11. A click goes to the tool
// handler registered for the current sub-palette. The palette also keeps an off-screen image of
// each sub-palette (image numbers 4 to 8, 51 and 117 of the shell's palette ports) for the rest
// of the interface to draw from. Items 19 and 20, the workgroup settings and workgroup list
// switches, are shown on every sub-palette.
#include "platform/quickdraw.h"
#include "toolkit/dlog/cdlog.h"

#include <cstdint>

constexpr int16_t kCADPalWindow = 10;
constexpr int16_t kCADPalDlog = 14001;
constexpr int16_t kCADPalItemCount = 20;
constexpr int32_t kCADMainSet = 12;

// ---- The current sub-palette -------------------------------------------------------------------
// One process-wide value; the shell binds it to its own palette tool kind so both name one
// variable (until bound, a variable of this file, 12).
void BindCurrentCADSubPalette(int32_t* variable);
int32_t CurrentCADSubPalette();
void SetCurrentCADSubPalette(int32_t type);

// ---- Pure rules --------------------------------------------------------------------------------
int16_t CADMainItemKind(int16_t item);
int16_t CADSub4ItemKind(int16_t item);
int16_t CADSub11ItemKind(int16_t item);
// The picture of an item in a sub-palette; variant 1 the pressed look (id + 100 where it has
// one). wizardOpen: a wizard window is open (item 18 of the points then has its own picture).
int16_t CADPalPictID(int32_t subPalette, int16_t item, int16_t variant, bool wizardOpen);
bool CADPalItemVisible(int32_t subPalette, int16_t item);

// What enabling reads of the selection.
struct CADPalSelection {
  bool pointSelected = false;  // at least one point
  bool canBuild = false;       // a point, or more than one line, circle or curve
  int32_t closedShapes = 0;    // closed shapes among those built from the selection
  int32_t selfClosedShapes = 0;  // of those, the ones whose first entity closes its own chain
};
// The geometry selection summed up as above.
CADPalSelection CurrentCADPalSelection();
bool CADPalItemEnabled(int32_t subPalette, int16_t item, bool item9On, const CADPalSelection& sel);
// The shell's off-screen image of a sub-palette; -1 for another type.
int32_t CADPalImageNumber(int32_t subPalette);

// ---- What the palette asks of the layers above --------------------------------------------------
struct CADPalHooks {
  bool (*wizardOpen)() = nullptr;                // none open when unset
  CADPalSelection (*selection)() = nullptr;      // unset: CurrentCADPalSelection
  CGrafPtr (*imagePort)(int32_t image) = nullptr;  // unset or null: no image is drawn
  void (*setWGCaption)() = nullptr;
  // Attached windows follow their palette (the dialog preference), and move by the offset.
  bool (*attachedWindowsFollow)() = nullptr;
  void (*moveAttachedWindows)(int16_t window, int16_t dh, int16_t dv) = nullptr;
  void (*journalWindowMove)(int16_t window, int16_t dh, int16_t dv) = nullptr;
  // The prompt window beside the palette: shown when prompts are on.
  bool (*promptsShown)() = nullptr;
  void (*placePromptWindow)(int16_t window) = nullptr;
  void (*closePromptWindow)() = nullptr;  // window 11 when the palette goes
};
void SetCADPalHooks(const CADPalHooks& hooks);
const CADPalHooks& GetCADPalHooks();

// The tool handlers of the sub-palettes: a click on item n of the palette calls the handler of
// the current sub-palette with n. A sub-palette without a handler does nothing with its clicks.
using CADPalToolHandler = void (*)(int16_t item);
void RegisterCADPalToolHandler(int32_t subPalette, CADPalToolHandler handler);  // null removes
void ClearCADPalToolHandlers();
void CADPalToolHit(int16_t item);

// ---- The palette -------------------------------------------------------------------------------
class CCADPal : public CDlog {
 public:
  CCADPal();
  ~CCADPal() override;
  void Drag(Point where) override;
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  int16_t ItemCount() const { return itemCount_; }

 private:
  int16_t itemCount_ = kCADPalItemCount;
};

CCADPal* OpenCADPal();  // the palette of window 10, null when none
// Made when missing (and shown), else refreshed and shown again.
void ShowCADPalette();
void SwitchCADSubPalette();
void UpdateCADPalEnabling();
void SetCADPalItemVisibility();
void SetCADPalSwitchStates(int32_t type);
// Redraws the off-screen image of a sub-palette from the open palette's item rectangles.
void DrawCADSubPaletteImage(CCADPal* palette, int32_t type);
// The seven images in the order the palette draws them at its start.
void DrawAllCADSubPaletteImages(CCADPal* palette);
