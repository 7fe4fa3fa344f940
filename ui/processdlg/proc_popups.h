#pragma once
// The coordinate-system and workgroup pop-ups the mill process tabs share. The CS pop-ups list
// the CSs of the current operation CS's work piece and keep their order in the program's one CS
// menu table (CSMenuList); the workgroup pop-up lists the part's workgroups (menu 23).
#include <cstdint>

struct trOpInfo;

inline constexpr int16_t kCSTabMenu = 21;
inline constexpr int16_t kWGTabMenu = 23;

// The item set up as a PopUp of menuId listing the CSs of the current operation CS's work piece
// in CS-list order, each with its number prefix, the current operation CS selected.
void InitCSPopUp(int16_t window, int16_t item, int16_t menuId);
// Tracks the pop-up; another CS chosen becomes the current operation and path CS and the
// utility markers are rebuilt when they apply. The entry already current changes nothing.
void DoCSPopUp(int16_t window, int16_t item);
// Entry `entry` selected in the CS pop-ups of every open tab of the current process's dialog.
void SetCSPopUpOnTabs(int16_t entry);
// Each open tab's CS pop-up set up again: the main tab, the mill feature tab, the axis tab.
void RebuildCSPopUps();
// The item set up as a PopUp of menu 23 at the record's workgroup. A workgroup no longer in the
// part is replaced in the record by the first workgroup, entry 1 is selected and the answer is
// false.
bool InitWGPopUp(int16_t item, trOpInfo& record, int16_t window);
// The contour (item 66) or pocket (item 82) main tab's workgroup pop-up set up again; a
// workgroup that had to be replaced is stored.
void RebuildWGPopUp();

// A tab with a CS pop-up: the frame reaches it through the dialog object of its window.
class ProcTabCSPopUp {
 public:
  virtual ~ProcTabCSPopUp() = default;
  // Selects the entry; enabled says whether the pop-up takes choices.
  virtual void SelectCSEntry(int16_t entry, bool enabled) = 0;
  virtual void RebuildCSPopUp() = 0;
};

// The utility markers ("markers do not apply" and nothing rebuilt until they answer).
struct ProcMarkerHooks {
  bool (*utilMarkersApply)() = nullptr;
  void (*rebuildUtilMarkers)() = nullptr;
  // The utility markers hidden and their table emptied (they no longer apply).
  void (*releaseUtilMarkers)() = nullptr;
  // The selected chain's CS made the current path CS; true when it was taken over.
  bool (*adoptChainCS)() = nullptr;
};
void SetProcMarkerHooks(const ProcMarkerHooks& hooks);
const ProcMarkerHooks& GetProcMarkerHooks();

// After a contour option changed the chain's use: when the part holds geometry, a process exists
// and the chain's CS was taken over as the path CS, the whole graphics window (window 9) is
// invalidated so that it is drawn in that CS.
void AdoptChainCSAndRedraw();
