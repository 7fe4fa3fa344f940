#pragma once
// The CAM palette (window 13): one row of process tiles (the five standard kinds and the custom
// tiles of the current machine type), the mill/lathe switch on machines with live tooling, the
// solid selection modes, the reorder button and the two Do-It buttons at the right edge. Its
// item hits go to the shell's item handler (CamPalHooks::itemHit, filled by the shell at
// start-up); the custom tiles are read through CamPalCustomTiles, which the custom tile tables
// fill.
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "toolkit/dlog/cdlog.h"

#include <cstdint>
#include <vector>

constexpr int16_t kCamPalWindow = 13;
constexpr int16_t kCamPalDialog = 44;
constexpr int16_t kCamPalLiveToolingDialog = 46;
constexpr int16_t kCamPalLastItem = 13;

// What the shell and the machine give the palette. Each empty hook answers as stated.
struct CamPalHooks {
  // The shell's item handler (item, event). Empty: nothing.
  void (*itemHit)(int16_t item, const EventRecord* event) = nullptr;
  // The machine declares a utility capability. Empty: false.
  bool (*supportsUtilityProcesses)() = nullptr;
  // After a machine-type switch with reset: events 27 of the current process, the processes
  // re-typed and the others deleted. Empty: nothing.
  void (*resetProcesses)() = nullptr;
  // The enabling of items 1 and 2 by the shell. Empty: nothing.
  void (*updateItems)() = nullptr;
  // The actions palette's switch of an item (the shell's ToggleActionsItem). Empty: nothing.
  void (*toggleActionsItem)(int16_t item) = nullptr;
  // Closes a window by its number with its tear-down (the shell's). Empty: the slot's window
  // is closed.
  void (*closeWindow)(int16_t window) = nullptr;
  // Activates the placed palette through the shell. Empty: nothing.
  void (*activate)() = nullptr;
};
void SetCamPalHooks(const CamPalHooks& hooks);
const CamPalHooks& GetCamPalHooks();

// One key of a machine table's order list as the relayout reads it: 3 to 7 the standard tiles,
// a custom key is the custom tile's index in its table.
struct CamPalOrderKey {
  bool custom = false;
  int16_t item = 0;          // standard key: the item, 3 to 7
  int32_t index = -1;        // custom key: the tile's index in the table
  int32_t visibility = 1;    // custom key: the record's visibility field
  bool visible = true;       // custom key: the tile is shown (field, mask and callback)
};

// The custom tile tables as the palette sees them. Empty members: no custom tiles, the order
// list is the five standard keys.
struct CamPalCustomTiles {
  int32_t (*count)(bool lathe) = nullptr;
  std::vector<CamPalOrderKey> (*orderKeys)(bool lathe) = nullptr;
  void (*setTileRect)(bool lathe, int32_t index, const Rect& rect) = nullptr;
  Rect (*tileRect)(bool lathe, int32_t index) = nullptr;
  int32_t (*machineFlags)() = nullptr;  // 0 when empty
  int32_t (*customSolidModeCount)() = nullptr;  // 0 when empty
  // Draws tile i into its rectangle (the face and the picture). Empty: nothing drawn.
  void (*drawTile)(bool lathe, int32_t index, const Rect& rect, bool hot) = nullptr;
};
void SetCamPalCustomTiles(const CamPalCustomTiles& tiles);
const CamPalCustomTiles& GetCamPalCustomTiles();

class CCAMPal : public CDlog {
 public:
  // Dialog 46 on machines with live tooling, else 44; `place` puts it with its lists.
  explicit CCAMPal(bool place);
  ~CCAMPal() override;

  void Update() override;
  bool Click(EventRecord& event) override;
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;

  void Relayout();
  void UpdateItemStates();
  void UpdateItemPictures();
  // Nothing when the palette already has that type.
  void SetMachineType(bool lathe, bool reset);

  bool IsLathe() const { return latheFlag != 0; }
  bool HasLiveToolingForm() const { return dialogId == kCamPalLiveToolingDialog; }
  int32_t HotCustomTile() const { return hotCustomTile; }
  void SetHotCustomTile(int32_t tile) { hotCustomTile = tile; }
  int16_t LastItem() const { return lastItem; }

 private:
  void InitItems();
  int16_t dialogId = kCamPalDialog;
  int16_t lastItem = kCamPalLastItem;
  int16_t standardTileCount = 5;
  uint8_t latheFlag = 0;
  int32_t hotCustomTile = -1;
  int32_t machineFlags = 0;
};

// The palette object of window 13; null when there is none.
CCAMPal* CurrentCAMPal();
// The palette window exists and is shown.
bool IsCAMPalOpen();
// The palette's lathe flag; false without a palette (alerting when the window outlived it).
bool CurTypeLathe();
// Creates the palette (not placed) when it is not open, presses the switch and sets the type.
void SetCamPalMachineType(bool lathe, bool reset);
// Builds the palette again (when one is open). While the actions palette's CAM item is on, the
// item goes off, the palette is made again with placement and the item goes on again.
void ReopenCAMPalette();
// Refreshes items 1 and 2; puts the operation list (window 3) at the screen's right edge below
// the actions palette and the process list (window 5) at its left edge below the menu bar and
// the tool list's height; shows and selects them, then the palette at its place.
void PlaceCamPalette();
// -100 - i for custom tile i, 1 .. the last item for items, -1 for none. Local coordinates.
int16_t CamPalItemAtPoint(Point where);
Rect CamPalItemRect(int16_t item);
void CamPalSetHotCustomTile(int32_t tile);
// The lathe flag of the last palette destroyed (the next palette of dialog 46 starts with it).
bool RememberedCamPalLathe();
void SetRememberedCamPalLathe(bool lathe);
