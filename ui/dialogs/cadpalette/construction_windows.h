#pragma once
// The construction windows the CAD palette opens: the bolt circle (window 27, DLOG 11), the point
// grid (28, DLOG 12), the rectangle (97, DLOG 41) and the polygon (98, DLOG 42), whose item 1
// applies the construction with the busy title shown while it runs; and the palettes that stand
// below the CAD palette: fillets and chamfers of the selected corners (45, DLOG 27) and the
// connection of the selected points into lines or a curve (99, DLOG 43). Each is set up on the
// toolkit's items from its stored defaults.
#include "toolkit/dlog/cdlog.h"

#include <cstdint>

inline constexpr int16_t kBoltCircleWindow = 27;
inline constexpr int16_t kPointGridWindow = 28;
inline constexpr int16_t kRectangleWindow = 97;
inline constexpr int16_t kPolygonWindow = 98;
inline constexpr int16_t kBoltCircleDlog = 11;
inline constexpr int16_t kPointGridDlog = 12;
inline constexpr int16_t kRectangleDlog = 41;
inline constexpr int16_t kPolygonDlog = 42;
inline constexpr int16_t kFilletWindow = 45;
inline constexpr int16_t kConnectPointsWindow = 99;
inline constexpr int16_t kFilletDlog = 27;
inline constexpr int16_t kConnectPointsDlog = 43;

struct ConstructionWindowHooks {
  // Item 1's busy title while the construction runs, its idle title after.
  void (*showBusy)(int16_t window) = nullptr;
  void (*showIdle)(int16_t window) = nullptr;
  // Window 97's chosen reference point item (21 to 29) framed, the one before it unframed.
  void (*frameEntry)(int16_t item) = nullptr;
  // Windows 45 and 99 placed below the CAD palette.
  void (*placeBelowPalette)(int16_t window) = nullptr;
  // Window 45 tells the selection listeners after each handled item.
  void (*selectionChanged)() = nullptr;
};
void SetConstructionWindowHooks(const ConstructionWindowHooks& hooks);

class CConstructionWindow : public CDlog {
 public:
  CConstructionWindow(int16_t dlogId, int16_t window);
  // However the window goes, its values are kept as its defaults first.
  ~CConstructionWindow() override;
  void ItemHit(int16_t item, EventRecord& event) override;
};

// True for 27, 28, 45, 97, 98 and 99.
bool IsConstructionWindow(int16_t window);
// Sets up the open window's items, fills them from its defaults, puts the axis letters in and
// selects the first field's text.
void SetUpConstructionWindow(int16_t window);
// Windows 27 and 28 come forward when open, otherwise they are opened and set up; windows 97 and
// 98 close when open, otherwise they are opened and set up; windows 45 and 99 are opened with the
// edit font of font record 12 (45) or 13 (99) when not open, set up and shown behind the front
// window. False when a dialog could not be made (or the window closed).
bool OpenConstructionWindow(int16_t window);
// The item hit of the four windows.
void HandleConstructionItem(int16_t window, int16_t item);
// Window 97's reference point 0 to 8 (item 21 to 29 chosen), as its defaults keep it.
int32_t RectangleReferenceChoice();
