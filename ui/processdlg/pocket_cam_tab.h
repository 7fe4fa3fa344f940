#pragma once
// Tab 4 of the pocket process dialog (window 135, dialog 127): three lengths that the pocket
// record keeps as fractions of the diameter of the process's mill tool, shown as lengths and
// stored back as fractions on every click in the tab: item 2 the fraction at 3350 times the
// diameter, item 5 the tool radius less the fraction at 3512 times the diameter (never below 0),
// item 8 the fraction at 3366 times the diameter. Items 5 and 8 are the contour tool tab's pair
// (PocketToolRelativeValues): -1 for a process not in use, and -1 and 0 (not stored) for a tool
// that is not a mill tool in use or a record that is not a mill contour or pocket. Item 2 is
// shown and stored unscaled for a tool that is not a mill tool or has no radius.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kPktCamTabDialog = 127;
inline constexpr int16_t kPktCamTabWindow = 135;

class CPktCamTab : public CDlog {
 public:
  explicit CPktCamTab(int16_t windowNumber);
  ~CPktCamTab() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;

  void LoadValues();
  // The three values into the record; the third saved with the pocket defaults (section 2).
  void SaveValues() override;

 private:
  void SetUpItems();
};

// The tab's maker for the pocket tab set (tab 4).
bool OpenPktCamTab(int16_t window);
