#pragma once
// Tab 4 of the surface process dialog (window 135, dialog 119): a four-way option, three of
// whose choices carry one value each (OpInfoSurfaceCam), for surface processes of strategy 0
// whose tool's cutting radius equals its corner radius. Every hit stores the option, the value
// of the chosen option and the edited mark (+520) and saves them as the surface defaults
// (section 17). The choice items are hidden for the strategies that do not use them.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kSrfCamTabDialog = 119;
inline constexpr int16_t kSrfCamTabWindow = 135;

class CSrfCamTab : public CDlog {
 public:
  explicit CSrfCamTab(int16_t windowNumber);
  ~CSrfCamTab() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;

  void LoadValues();
  void Commit();
  void ApplyRules();
  // The tab applies: a surface process of strategy 0 whose tool's cutting radius and corner
  // radius differ by no more than the tolerance.
  static bool IsActive();

 private:
  void SetUpItems();
};

bool OpenSrfCamTab(int16_t window);
