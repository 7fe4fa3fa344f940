#pragma once
// Filling the focused field of a window from a picked entity: the coordinate, length or radius
// the field asks for (its interrogation kind), written into a toolkit edit item or into the
// focused edit control of an outside module's native window (windows 234 to 333), which is asked
// what it wants with the registered message "LMNRM_QUERYTEXTEDITLOAD". Fields can be grouped so
// that one pick fills them all.
//
// A toolkit numeric item (kinds 11 and 17) carries its interrogation in the numeric extras of its
// item record: the kind in extraLong, the group number in extraShort, the after-fill callback in
// the item's own procedure slot (extraPtr[0] for kind 11, extraPtr[1] for kind 17, a TKItemProc)
// and the value hook (an InterrogValueHook) in extraPtr[2].
#include "geometry/georef.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <string>

// Interrogation kinds.
enum : int32_t {
  kInterrogX = 1, kInterrogY = 2, kInterrogZ = 3,
  kInterrogWPX = 4, kInterrogWPY = 5, kInterrogWPZ = 6,
  kInterrogRadius = 7, kInterrogDiameter = 8, kInterrogLength = 9, kInterrogDoubleY = 10,
  kInterrogOpX = 11, kInterrogOpY = 12, kInterrogOpZ = 13, kInterrogOpLowZ = 14,
};

inline constexpr int16_t kFirstModuleWindow = 234;
inline constexpr int16_t kLastModuleWindow = 333;
inline constexpr const char* kQueryTextEditMessage = "LMNRM_QUERYTEXTEDITLOAD";
inline constexpr uintptr_t kQueryReplySize = 6;  // 32-bit integers: kind, diameter flag, format

using InterrogValueHook = void (*)(int16_t window, int16_t item, const GeoRef& ref, bool fillGroup,
                                   int32_t* extra, bool usePickPoint, const TPt3d* pickPoint, int32_t profile,
                                   int32_t element);

// Where the points of hole features and solids come from. A hole feature's axis is read from the
// hole features (GetHoleFeaturePosInCS) unless holeAxis is given; a solid's points are its box
// for a pick of the whole body (kActiveBodyMarker) and otherwise the solid model's point pair
// for the picked face or edge (GetSolidPointPair), unless solidPoints is given. A hole's pick point is the click in window pixels
// (horizontal, vertical, 0), tested against the upper half of the axis as the view shows it.
struct InterrogationHooks {
  // The bottom and top corners of a hole feature's box in cs.
  bool (*holeAxis)(const GeoRef& ref, int16_t cs, TPt3d* bottom, TPt3d* top) = nullptr;
  // The lower and upper points of a solid for the extra value, in cs.
  bool (*solidPoints)(const GeoRef& ref, int32_t extra, int16_t cs, TPt3d* lower, TPt3d* upper) = nullptr;
};
void SetInterrogationHooks(const InterrogationHooks& hooks);

// The value of kind for the entity; false when the entity gives none.
bool InterrogationValue(int32_t kind, const GeoRef& ref, int32_t extra, bool usePickPoint, const TPt3d* pickPoint,
                        int32_t profile, int32_t element, double* value);
// A native control's text for a value: the format's decimals, trailing zeros and point removed,
// "-0" as "0"; beyond 3.4e38 the out-of-range text.
std::string InterrogationText(double value, int32_t formatCode);

// True when a native control took the value; false otherwise, also after a toolkit fill.
bool InterrogateIntoField(int16_t window, int16_t item, const GeoRef& ref, bool fillGroup, int32_t* extra,
                          bool usePickPoint, const TPt3d* pickPoint, int32_t* profile, int32_t* element);
// Fills a toolkit item with a kind (the hole and drill dialogs, without a pick).
void InterrogateItem(int16_t window, int16_t item, int32_t kind, const GeoRef& ref, int32_t extra,
                     bool usePickPoint = false, const TPt3d* pickPoint = nullptr, int32_t profile = -1,
                     int32_t element = -1);
// The focused field of `window` filled from the entity (the shift flag fills its group). point is
// null when none goes with the pick; the two values name a profile element (-1 and -1: none). A
// focused numeric field without an interrogation kind but with a pick procedure (item_picks.h)
// is handed a point or line entity through DeliverItemPick instead; other entities leave it.
void InterrogatePick(int16_t window, const GeoRef& ref, int32_t extra, bool shift, bool usePoint, const TPt3d* point,
                     int32_t value1, int32_t value2);
// A picked position (x, y, z in the current CS) for the window's focused numeric field: taken by
// a field without an interrogation kind that keeps a pick procedure (as InterrogatePick hands it
// entities), whose procedure then fills the field from the position or leaves it. False when the
// window has no such field.
bool InterrogatePosition(int16_t window, const TPt3d& position);

// Adds a native control to a group of a module's window: 0, -1 the window hosts no native
// window, -2 the handle is in the group already, -3 the window number is outside 234 to 333 or
// its slot holds no window. Registered handles are kept for the whole run.
int32_t qv_SetInterrogGroup(int16_t window, int32_t group, intptr_t handle);
void ClearInterrogGroupsForTests();
