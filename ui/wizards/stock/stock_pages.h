#pragma once
// The stock wizard (wizard 1): the raw stock of a milling part as a block or a cylinder, with an
// optional rectangular or round hole through its top face. The pages fill one stock record; Finish
// on page 2 (no hole) or page 4 (with a hole) hands it to the stock builder, which stores it in the
// part, widens work piece 1's stock box and draws the outlines in a new stock workgroup. The Z
// extent is never typed: it is work piece 1's stock box top and bottom.
//
// One record lives for the whole run (block, no hole at start). Pages 2 to 4 each work on a copy
// taken when the page is made, and copy it back when the page is left by Next or Finish; page 1
// writes only the shape.
#include "toolpaths/solidsupport/stock_record.h"
#include "ui/wizards/wiz_manager.h"

#include <cstdint>

// Window numbers and dialogs of the pages.
constexpr int16_t kStockShapeWindow = 192, kCubeStockWindow = 193, kCylinderStockWindow = 194;
constexpr int16_t kCubeWithHoleWindow = 195, kCylinderWithHoleWindow = 196;
constexpr int16_t kCubeHoleWindow = 197, kCylinderHoleWindow = 198;
constexpr int16_t kStockShapeDialog = 16100, kCubeStockDialog = 16101, kCylinderStockDialog = 16102;
constexpr int16_t kStockHoleKindDialog = 16103, kCubeHoleDialog = 16104, kCylinderHoleDialog = 16105;

// The run's record; Reset puts back the start value (block, no hole).
StockRecord& SharedStockRecord();
void ResetSharedStockRecord();

// Page 1: block (item 8) or cylinder (item 9). A click on either chooses it and moves on.
class CStockShape : public CWizDlog {
 public:
  CStockShape();
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void OnNext() override;
};

// Page 2 of a block: X and Y limits typed (items 8, 10, 12, 14), Z shown (16 bottom, 18 top).
class CCubeStock : public CWizDlog {
 public:
  CCubeStock();
  void Open() override;
  void SaveValues() override;
  void OnNext() override;
  void OnFinish() override;
  void ReadItems();
  const StockRecord& Record() const { return rec_; }

 private:
  StockRecord rec_;
};

// Page 2 of a cylinder: radius (12) and centre (18, 21) typed, Z shown (8 top, 10 bottom).
class CCylinderStock : public CWizDlog {
 public:
  CCylinderStock();
  void Open() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  void OnNext() override;
  void OnFinish() override;
  void ReadItems();
  const StockRecord& Record() const { return rec_; }

 private:
  StockRecord rec_;
};

// Page 3: rectangular (item 8) or round (item 9) hole; the record is not changed here.
class CStockHoleKind : public CWizDlog {
 public:
  CStockHoleKind(int16_t window, int16_t firstPict);
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void OnNext() override;

 private:
  int16_t firstPict_;
};
class CCubeWithHole : public CStockHoleKind {
 public:
  CCubeWithHole() : CStockHoleKind(kCubeWithHoleWindow, 19204) {}
};
class CCylinderWithHole : public CStockHoleKind {
 public:
  CCylinderWithHole() : CStockHoleKind(kCylinderWithHoleWindow, 19206) {}
};

// Page 4, a rectangular hole: X and Y limits (8, 11, 14, 17) and the bottom Z, in item 20 under a
// block and 24 under a cylinder (the other one hidden).
class CCubeHole : public CWizDlog {
 public:
  CCubeHole();
  void Open() override;
  void SaveValues() override;
  void OnFinish() override;
  void ReadItems();
  int16_t BottomItem() const;
  const StockRecord& Record() const { return rec_; }

 private:
  StockRecord rec_;
};

// Page 4, a round hole: centre (8, 11), bottom Z (15) and the radius, in item 17 under a block
// and 22 under a cylinder.
class CCylinderHole : public CWizDlog {
 public:
  CCylinderHole();
  void Open() override;
  void SaveValues() override;
  void OnFinish() override;
  void ReadItems();
  int16_t RadiusItem() const;
  const StockRecord& Record() const { return rec_; }

 private:
  StockRecord rec_;
};

// Page 1 made for the wizard manager; null when its dialog could not be made.
CWizDlog* MakeStockShapePage();

// The dialog tour's visit: the wizard opened, every kind of page shown once, then cancelled.
void RunStockWizardTour();
