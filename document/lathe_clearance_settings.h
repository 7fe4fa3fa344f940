#pragma once
// The open part's lathe clearance settings: whether lathe operations take automatic clearance
// moves, and the default clearance distance they keep from the remaining stock.

struct LatheClearanceSettings {
  bool autoClearance = false;
  double distance = 0;
};

// From the open part's information record.
LatheClearanceSettings GetLatheClearanceSettings();
void SetLatheClearanceSettings(const LatheClearanceSettings& settings);
