#pragma once
// The parameter dialogs of the contour main tab's entry methods: the user plunge point (window
// 61, dialog 36), the ramp (window 62, dialog 68) and the helix (window 373, dialog 69). They
// edit the entry block of the current process's record from +3708; each change is stored at once
// and remembered as the defaults of the dialog's section (4, 35, 36), so the next entry of the
// kind starts from it. Opened with the kind just chosen, a dialog first loads those defaults.
//
// The ramp and helix value of item 5 is stored relative to the tool: divided by the tool's radius
// and shown multiplied by it. A process without a mill tool of radius above 0 stores and shows
// the value as typed.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kPlungeEntryWindow = 61, kPlungeEntryDialog = 36;
inline constexpr int16_t kRampEntryWindow = 62, kRampEntryDialog = 68;
inline constexpr int16_t kHelixEntryWindow = 373, kHelixEntryDialog = 69;

// The tool-relative form of a typed value and back (the value unchanged for a radius not above 0).
double ToolRelativeStored(double typed, double radius);
double ToolRelativeShown(double stored, double radius);

class CHelix : public CDlog {
 public:
  CHelix(int16_t dlogId, int16_t window, bool kindChosen);
  ~CHelix() override;
  void Refresh() override;  // label 11
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t StoreItem(int16_t item) override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  int16_t Picture() const { return picture_; }

 private:
  void ShowValues();
  void SetPicture();
  int16_t picture_ = 3201;
  bool kindChosen_;
  bool opening_ = false;  // the one commit of item 5 at opening passes the filter
};

class CRamp : public CDlog {
 public:
  CRamp(int16_t dlogId, int16_t window, bool kindChosen);
  ~CRamp() override;
  void Refresh() override;  // label 11
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t StoreItem(int16_t item) override;
  int16_t Picture() const { return picture_; }

 private:
  void ShowValues();
  void SetPicture();
  void ShowModeItems();
  int16_t picture_ = 3201;
  bool kindChosen_;
  bool opening_ = false;  // the one commit of item 5 at opening passes the filter
};

class CUserPlunge : public CDlog {
 public:
  CUserPlunge(int16_t dlogId, int16_t window, bool kindChosen);
  ~CUserPlunge() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t StoreItem(int16_t item) override;

 private:
  bool kindChosen_;
};

// Opens the dialog of window 61, 62 or 373 (one already open comes to the front).
void OpenEntryDialog(int16_t window, bool kindChosen);
