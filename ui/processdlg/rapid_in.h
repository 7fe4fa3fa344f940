#pragma once
// Two small modeless dialogs beside the process dialogs: the rapid-in palette (window 231,
// dialog 232), which edits the rapid-in switch and distance of the current process, and the
// profile depth dialog (window 334, dialog 501), which moves the profiler's plane. While the
// palette is open the buttons that open it in the process tabs show as switched on.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kRapidInDialog = 232;
inline constexpr int16_t kRapidInWindowNumber = 231;
inline constexpr int16_t kProfDepthDialog = 501;
inline constexpr int16_t kProfDepthWindow = 334;

class CRapidIn : public CDlog {
 public:
  CRapidIn();
  ~CRapidIn() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  // The check and the distance into the current process's record, also saved as the surface
  // defaults. False (nothing stored) without a current process or with a distance that is not
  // a finite number.
  void SaveValues() override;
  bool Save();
  void Load();

 private:
  void ApplyEnableRule(bool selectText);
};

class CProfDepthDlog : public CDlog {
 public:
  CProfDepthDlog();
  ~CProfDepthDlog() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void Load();
  // Item 1: the depth (item 5 in profiler mode 4, item 2 otherwise) given to the profiler, then
  // the profiler's view refreshed. False (nothing changed) for a depth that is not finite.
  bool Apply();
};

// Opens the palette (or brings it to the front). False when its dialog could not be made.
bool OpenRapidInPalette();
// Opens the profile depth dialog (or brings it to the front); its values loaded again while open.
bool OpenProfDepthDlog();
void ReloadProfDepthDlog();

// The rapid-in buttons of the open tabs (132: 149/150, 134: 103/104, 133: 31/32) on or off; the
// relabelling makes them text-and-picture switches, on, with the palette's label.
void SetRapidInButtons(bool on);
void RelabelRapidInButtons();
