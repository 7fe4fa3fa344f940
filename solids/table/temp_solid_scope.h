#pragma once
// A modeller body entered in the solid table for the length of one computation (the solid-based
// machining code hands its working bodies to the searches that walk the solid list). The body
// becomes a solid of group 1 in the current CS whose history says it is an auxiliary solid of the
// current workgroup, with one use; at the end of the scope the slot is freed again, and with the
// destroy flag the body is destroyed first.
#include <cstdint>

#include "solids/bi/body_interface.h"

class TempSolidScope {
 public:
  TempSolidScope(CBiId body, bool destroyBody);
  ~TempSolidScope();
  TempSolidScope(const TempSolidScope&) = delete;
  TempSolidScope& operator=(const TempSolidScope&) = delete;

  // The solid number; 0 when the list could not take the body (nothing is removed at the end).
  int32_t Slot() const { return slot_; }

 private:
  CBiId body_;
  int32_t slot_ = 0;
  uint8_t active_ = 0;
  uint8_t destroyBody_ = 0;
};
