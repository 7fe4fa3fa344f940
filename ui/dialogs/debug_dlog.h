#pragma once
// A debug dialog whose four numbers and four checks plug-ins read and set through the internal
// interface. Reached from the script player's dialog steps ("DebugDialog").
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kDebugDlogDialog = 3000, kDebugDlogWindow = 205;

class CDebugDlog : public CDlog {
 public:
  CDebugDlog();
  ~CDebugDlog() override;
  void ItemHit(int16_t item, EventRecord& event) override;
};

// Opens the dialog, or brings the open one to the front; Close takes it down.
void OpenDebugDlog();
void CloseDebugDlog();

// Each answers 0 (or does nothing) unless window 205 is open and n is 1 to 4: check 12 + n, the
// real value of field 3 + 2n.
int32_t qvi_DebugDlog_CK(int32_t n);
double qvi_DebugDlog_ET(int32_t n);
void qvi_SetDebugDlog_ET(int32_t n, double value);
