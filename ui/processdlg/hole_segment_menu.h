#pragma once
// The segment menus of the drilling dialog's hole feature tab (its PopUps 86 and 90): one entry
// per segment of the first selected hole feature that has a title, in segment order. The titles
// are the plug-in layer's (the same routine plug-ins call), which sits above this one and fills
// the hook at start-up; unfilled, no segment has a title and the menus stay empty.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int16_t kHoleSegmentMenu = 63;
inline constexpr int16_t kHoleSegmentPopUpA = 86;
inline constexpr int16_t kHoleSegmentPopUpB = 90;

struct HoleSegmentMenuHooks {
  // The title of segment `segment` of hole feature `hole` in inch (non-zero) or metric units,
  // written into text (room for 255 characters and the terminator); 0 when it has one, any
  // other answer leaves the segment out of the menu.
  int32_t (*segmentTitle)(int32_t hole, int32_t segment, int32_t inch, char* text) = nullptr;
};
void SetHoleSegmentMenuHooks(const HoleSegmentMenuHooks& hooks);
const HoleSegmentMenuHooks& GetHoleSegmentMenuHooks();

// The entries for hole feature `hole`, titled in the hole's own units: none for a hole feature
// that is not valid.
std::vector<std::string> HoleSegmentMenuTitles(int32_t hole);

// PopUp `item` of `window` set up again on menu 63 with the entries of the first selected hole
// feature (none without one), `enabled` as given. The entry `entry` is shown; an entry outside
// the menu shows the first. The answer is the entry shown, which the caller stores when it
// differs from the record's; an empty menu shows nothing and answers `entry` unchanged, so that
// opening the dialog with no hole feature selected does not lose the record's choice.
int32_t FillHoleSegmentPopUp(int16_t window, int16_t item, int32_t entry, bool enabled);
