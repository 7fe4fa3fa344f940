#pragma once
// Tab 5 of the pocket process dialog (window 136, dialog 159): a four-way mode, four three-way
// choices that only the custom mode (3) frees, a pop-up choice (menu 511) and a switch, all
// kept in the current pocket process's record (OpInfoDT) and written straight back. Modes 0 to 2
// preset the four choices; the pop-up is free only while choice 3 or 4 is 1; the switch's check
// is free only in mode 0, or in mode 3 with every choice 0, and is turned off where it is not.
// A mode outside 0 to 3 in the record shows no mode radio and follows the rules of mode 3.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kDTTabDialog = 159;
inline constexpr int16_t kDTTabWindow = 136;
inline constexpr int16_t kDTTabMenu = 511;

class DTTab : public CDlog {
 public:
  explicit DTTab(int16_t windowNumber);
  ~DTTab() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t StoreItem(int16_t item) override;  // commits the item; 1 for the tab's items
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;

  // The enable rules, then the record stored.
  void ApplyRules();

 private:
  void SetUpItems();
};

// The tab's maker for the pocket tab set (tab 5) and its shown function, which does nothing.
bool OpenDTTab(int16_t window);
void DTTabShown(int16_t window);
