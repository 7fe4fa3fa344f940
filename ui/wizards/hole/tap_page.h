#pragma once
// The tap page of the hole wizard (kind 2, window 183, dialog 16002): the thread size popup (8)
// filled from the thread table (the part's own units first, the other units' sizes converted
// after them), the pitch (10), major diameter (18), chamfer width (20), thread depth (22), the
// tap drill (28) and its depth to the full diameter (24) or to the point (26), the steps spot,
// drill, chamfer and tap (13 to 16), rigid tapping (17, only with the tap step), the table
// dialog (34) and the check (36). Choosing a size fills the hole from its row; values that match
// no row show as an extra "custom" entry at the end of the popup.
#include "ui/wizards/hole/hole_dlog.h"
#include "ui/wizards/hole/hole_tables.h"

constexpr int16_t kTapPageDialog = 16002;
constexpr int16_t kTapPageWindow = 183;
constexpr int16_t kTableSizesMenu = 324;
constexpr int16_t kCustomSizeText = 187, kNoSizesText = 51;

#pragma pack(push, 1)
// The page's defaults ('EngV' / 'MetV' 183), lengths in the part's units.
struct TapPageDefaults {
  double majorDiameter;  // item 18
  double drillDiameter;  // item 28
  double depth;          // item 24
  double chamferSize;    // item 20
  double pitch;          // item 10
  double threadDepth;    // item 22
  int32_t spot, drill, chamfer;  // checks 13, 14, 15
  int32_t fullDiameter;          // radio 39
  int32_t tap, rigid;            // checks 16, 17
  int16_t lastDepthItem;
};
#pragma pack(pop)
static_assert(sizeof(TapPageDefaults) == 74);

TapPageDefaults TapPageBuiltInDefaults(bool metric);

class CTap : public CHoleDlog {
 public:
  CTap();
  ~CTap() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void Open() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void StoreHoleValues() override;
  void HoleTablesChanged(bool visible) override;
  void ShowHoleSteps() override;

  // The table and its custom row.
  void LoadThreadTable();
  void FillThreadPopup();
  void RebuildThreadPopup();
  bool RowDiffers(int16_t row) const;
  int16_t FindMatchingRow(bool* notFound) const;
  void SelectMatchingRow();
  void AddCustomRow();
  void DropCustomRow(bool rebuild);
  void FillFromRow();
  void ApplyRigidRule();
  void ApplyTipGroupRule();

  const HoleTable* Table() const { return table_; }
  bool HasCustomRow() const { return custom_ != 0; }

 private:
  int16_t SelectedRow() const;
  TapPageDefaults ReadItems() const;
  HoleTable* table_ = nullptr;
  uint8_t custom_ = 0;
  bool storing_ = false;
};

CWizDlog* MakeTapPage();
