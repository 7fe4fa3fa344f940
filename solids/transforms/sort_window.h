#pragma once
// The sort window of drill positions (window 82, dialog 210): the method, the band axis, the
// start corner, the band width and gap, and the all-workgroups check; item 1 sorts the selection
// with them (drill_sort.h). The window keeps its values as the defaults of window 82.
#include <cstdint>

#include "solids/transforms/drill_sort.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/item_picks.h"

constexpr int16_t kSortWindow = 82;
constexpr int16_t kSortDialog = 210;
constexpr int16_t kSortAxisTexts = 16;  // string list of the axis texts of items 10 and 13

enum : int16_t {
  kSortDoIt = 1,
  kSortBandsRadio = 2,
  kSortNearestRadio = 3,
  kSortReverseRadio = 4,
  kSortRowsRadio = 5,     // band axis set
  kSortColumnsRadio = 6,  // band axis clear
  kSortWidthItem = 8,
  kSortWidthAxis = 10,
  kSortGapItem = 11,
  kSortGapAxis = 13,
  kSortMaxXRadio = 14,
  kSortMinXRadio = 15,
  kSortMaxYRadio = 16,
  kSortMinYRadio = 17,
  kSortAllWorkgroups = 27,
  kSortPatternItem = 20,
  kSortFirstIllustration = 21,  // to 26
};

// The pictures of items 20 to 26 (the program's images file): the pattern picture is
// kSortPatternPictures + 10 x (1 rows, 2 columns, 3 nearest neighbour) + the start corner (0 at
// maximum X and Y, 1 minimum X, 2 minimum Y, 3 both minima), 8240 the reverse order; item 21 + k
// shows picture kSortIllustrations + k.
constexpr int16_t kSortPatternPictures = 8200;
constexpr int16_t kSortReversePicture = 8240;
constexpr int16_t kSortIllustrations = 8251;
int16_t SortPatternPicture(int32_t method, bool bandAxis, bool startMaxX, bool startMaxY);
// The picture item 20 shows now (0 while the window is closed).
int16_t ShownSortPatternPicture();

// The pick procedure of items 8 and 11: a picked point gives the size of its coordinate in the
// current CS along the item's axis (rows: the width along Y and the gap along X; columns the
// other way round); a picked line is a distance with both components, and fills item 8 and then
// item 11 with the sizes of its extent along their axes. Other picks change nothing.
void SortDistancePick(int16_t window, int16_t item, const ItemPick& pick);

class CSortWindow : public CDlog {
 public:
  explicit CSortWindow(bool allWorkgroups);
  ~CSortWindow() override;
  void ItemHit(int16_t item, EventRecord& event) override;
};

// Opens window 82, or brings it forward; either way its axis texts follow the current CS.
void OpenSortWindow(bool allWorkgroups);
CSortWindow* OpenSortWindowObject();
void CloseSortWindow();
// The item handler. Item 1 stores the items as the defaults and sorts with them (in every visible
// workgroup when item 27 is on); a record the sort refuses shows an alert and changes nothing.
void HandleSortItem(int16_t item);

// The stored defaults of window 82 (the unit system's built-in ones when none are stored).
SortRecord StoredSortRecord();
// The record the window's items show.
SortRecord SortRecordFromItems();
