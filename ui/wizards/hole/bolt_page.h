#pragma once
// The bolt page of the hole wizard (kind 4, window 185, dialog 16007): the head style (8, menu
// 321) that says which of the counterbore (16, 22) and chamfer (18, 20) items apply, the bolt
// size popup (10) filled from the bolt table (own units first, the other units' converted after),
// the hole diameter (24) and depth (26) or point depth (37), the steps spot, drill, chamfer and
// counterbore (12 to 15), the table dialog (34) and the check (35). Choosing a size fills the
// clearance hole, counterbore and chamfer from its row by the head style; values that match no
// row show as the "custom" entry.
#include "ui/wizards/hole/hole_dlog.h"
#include "ui/wizards/hole/hole_tables.h"

constexpr int16_t kBoltPageDialog = 16007;
constexpr int16_t kBoltPageWindow = 185;
constexpr int16_t kHeadStyleMenu = 321;

#pragma pack(push, 1)
// The page's defaults ('EngV' / 'MetV' 185), lengths in the part's units.
struct BoltPageDefaults {
  int16_t headStyle;
  double counterboreDiameter;  // item 16
  double chamferSize;          // item 18
  double counterboreDepth;     // item 22
  double diameter;             // item 24
  double depth;                // item 26
  int32_t spot, drill, chamfer;  // checks 12, 13, 14
  int32_t fullDiameter;          // radio 42
  int32_t counterbore;           // check 15
  int16_t lastChamferItem;
  int16_t lastDepthItem;
};
#pragma pack(pop)
static_assert(sizeof(BoltPageDefaults) == 66);

BoltPageDefaults BoltPageBuiltInDefaults(bool metric);

class CBolt : public CHoleDlog {
 public:
  CBolt();
  ~CBolt() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void Open() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void StoreHoleValues() override;
  void HoleTablesChanged(bool visible) override;
  void ShowHoleSteps() override;

  void LoadBoltTable();
  void FillBoltSizePopup();
  void RebuildBoltSizePopup();
  bool RowDiffers(int16_t row) const;
  int16_t FindMatchingRow(bool* notFound) const;
  void SelectMatchingRow();
  void AddCustomRow();
  void DropCustomRow(bool rebuild);
  void FillFromRow();
  void ShowItemsForHeadStyle();
  void ApplyTipGroupRule();

  const HoleTable* Table() const { return table_; }

 private:
  int16_t SelectedRow() const;
  int16_t HeadStyle() const;
  BoltPageDefaults ReadItems() const;
  HoleTable* table_ = nullptr;
  uint8_t custom_ = 0;
  bool storing_ = false;
};

CWizDlog* MakeBoltPage();
