#pragma once
// Window 226 (dialog 15032): the properties of every selected solid at once. Item 1 gives each
// listed solid the facet tolerance of item 3 (with its slider 5), the comment of item 10 and the
// role of the radios; the row of pictures (items 13 and 14) shows the selected solids, and a
// click on one makes it the current solid, whose values the items show when the dialog opens and
// whose picture item 9 draws large. The current solid is kept for the run (-1 none).
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

class SolidIconList;

inline constexpr int16_t kMultiPropsWindow = 226;
inline constexpr int16_t kMultiPropsDialog = 15032;
inline constexpr int16_t kMultiPropsRowCntl = 15032;

enum : int16_t {
  kMultiApply = 1,
  kMultiToleranceLabel = 2,
  kMultiTolerance = 3,
  kMultiToleranceFrame = 4,
  kMultiToleranceSlider = 5,
  kMultiTypePart = 6,
  kMultiTypeFixture = 7,
  kMultiTypeStock = 8,
  kMultiPicture = 9,
  kMultiComment = 10,
  kMultiCommentFrame = 11,
  kMultiCommentLabel = 12,
  kMultiRow = 13,
  kMultiRowScroll = 14,
  kMultiTypeFixture2 = 15,
  kMultiTypeStock2 = 16,
};

class CMulSolProp : public CDlog {
 public:
  CMulSolProp();
  ~CMulSolProp() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  // The row redrawn, or not with the flag set (the idle pass's redraw).
  void Slot23(int flag) override;
  SolidIconList* Row() { return row_; }

 private:
  SolidIconList* row_ = nullptr;
};

// Opens window 226 over the solid selection, or brings it to the front when it is open.
void OpenMultiBodyProperties();
void CloseMultiBodyProperties();
// The open dialog, null when closed.
CMulSolProp* MultiBodyProperties();

int32_t GetMulSolPropSolid();
void SetMulSolPropSolid(int32_t solid);

// Item 3 and the slider from the current solid's body, its role radio on.
void ShowCurrentSolidValues();
// The items' values to every solid of the selection list; nothing when it is empty.
void ApplyToListedSolids();
// Item 9: the current solid's picture inside the item inset by 3, or black without one.
void DrawCurrentSolidPicture();
void EnableMulSolPropItems(bool on);
// The solid type each role radio stands for (6 part, 8 stock, 7 fixture, 16 and 15 the second
// stock and fixture kinds); -1 for other items.
int32_t MultiTypeOfRadio(int16_t item);

// What the rest of the program tells the open dialog; each does nothing while it is closed.
void ShowSolidInMulSolProp(int32_t solid);
void RebuildMulSolPropStrip();
void RemoveFromMulSolProp(int32_t solid);
void SetMulSolPropStripFlag(bool flag);
// The row's pictures must be drawn again (solids changed under it); the idle pass reads and
// clears it.
bool MulSolPropStripState();
void SetMulSolPropStripState(bool pending);
// The idle pass's step: the row redrawn when it is pending; true when it was.
bool MulSolPropIdle();

// Fills the selection list's hooks for this window.
void InstallMultiBodyProperties();
