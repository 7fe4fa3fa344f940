#pragma once
// The solids tab of the mill contour process dialog (window 134, dialog 122): the allowances of
// the part and stock passes, own or part-wide solid tolerances, the choices and checks of the
// solid passes, the heights shared with the main tab and the cusp height that stands for the
// maximum step with the process's tool. Values both tabs show are written into both.
#include <cstdint>
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "toolkit/dlog/cdlog.h"

class CHeightsGroup;

class CntrSolidsTab : public CDlog {
 public:
  explicit CntrSolidsTab(int16_t windowNumber = 134);
  ~CntrSolidsTab() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  int16_t StoreItem(int16_t item) override;
  int16_t LoadItem(int16_t item) override;
  int16_t ItemSyncQuery() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void Slot23(int value) override;

  CHeightsGroup* heights() const { return group_.get(); }
  void ApplyHeightsLink(bool linked);
  void SetGroupEnables();
  void EnableToleranceRadios();
  void EnableSideRadios();
  void UpdateCSTitles();
  void UpdatePictures();

 private:
  void SetUpItems();
  void HitItem(int16_t item);
  void RecountCuts(trOpInfo& r);
  std::unique_ptr<CHeightsGroup> group_;
  std::vector<int16_t> items_;
  int16_t pictures_[2] = {-1, 0};
};

CntrSolidsTab* ContourSolidsTab();
bool OpenCntrSolidsTab(int16_t window);

// Each does nothing while the solids tab is not open.
void ApplyHeightsLinkSolids(bool linked);
void UpdateSolidsCSTitles();
void SetSolidsGroupEnables();
void EnableSolidsToleranceRadios();
void RefreshSolidsHeightsController();
// Whether the process palette is shown and the current process is an in-use mill contour
// process; radios 8 and 9 of an open tab are then enabled unless utility marker shapes are in
// use or a profiler path is selected.
bool EnableSolidsSideRadios();
