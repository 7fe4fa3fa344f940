#pragma once
// The mouse position palette (window 150): the position of the mouse in the geometry window in
// the current CS while it moves, and measures from a picked point to the mouse or between two
// picks (point to point, point to line, point to circle). A 3-D form (dialog 101) and a 2-D form
// (dialog 104); the form is kept as the one-byte defaults of window 150.
#include <cstdint>

#include "geometry/georef.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"
#include "toolkit/dlog/cdlog.h"

constexpr int16_t kMousePosPaletteWindow = 150, kMousePos3DDialog = 101, kMousePos2DDialog = 104;
constexpr int16_t kMousePosFreeze = 5;  // pixels the shown pick stays for

// What the palette reads beyond the geometry: the geometry window's mouse (local point; false
// when there is no geometry window), a screen point turned into the current CS at a depth
// (unset: SetDisplayCS and ScreenToWorld of the view), the interaction state (34 refuses picks).
struct MousePosHooks {
  bool (*geoMouse)(Point* local) = nullptr;
  bool (*screenToCS)(Point local, double depth, TPt3d* out) = nullptr;
  int32_t (*interactionState)() = nullptr;
  // The other form's dialog moved to this one's top-left (CopyDlogTopLeft).
  void (*copyDlogTopLeft)(int16_t fromDlog, int16_t toDlog) = nullptr;
};
void SetMousePosHooks(const MousePosHooks& hooks);

struct MousePick {
  GeoRef ref = kNoGeoRef;
  int16_t wg = -1;
};

class CMousePos : public CDlog {
 public:
  explicit CMousePos(bool twoD);
  ~CMousePos() override;
  void Drag(Point where) override;
  void Refresh() override;

  void Track();
  void Pick(Point where, const GeoRef& pick);
  void SetRefPoint(Point where, double depth);
  void SetTracking(bool on) { tracking_ = on; }
  void Recheck();
  int16_t PickState() const { return state_; }
  const TPt3d& RefPoint() const { return ref_; }
  bool TwoD() const { return twoD_; }

 private:
  void ShowPosition(const TPt3d& p);
  void ShowOffsets(const TPt3d& p);
  void Measure();
  void ShowPickItems();
  void ClearResults();
  bool twoD_;
  Point last_{0, 0};
  int16_t state_ = 0;
  TPt3d ref_{};
  MousePick picks_[2];
  int16_t freeze_ = 0;
  bool tracking_ = true;
};

// The open palette, null when none.
CMousePos* MousePosPalette();
// Makes the palette in a form (2-D when twoD) and shows it; false when it could not be made.
bool MakeMousePosPalette(bool twoD);
void TrackMousePos();
void PickForMousePos(Point where, const GeoRef& pick);
void SetMousePosRefPoint(Point where, double depth);
void SetMousePosTracking(bool on);
void RecheckMousePosPicks();
// Command 1: the palette rebuilt in the other form. The context menu's first item is text 36
// (2-D form now) or 37 (3-D form now) of list 5.
void ToggleMousePosForm(int32_t command);
int16_t MousePosMenuFirstText();
bool GetMousePosForm();
void LoadMousePosForm();
