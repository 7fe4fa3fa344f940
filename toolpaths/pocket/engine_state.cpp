/*
 * Three file-scope variables hold the switches, without any locking; only the footprint setter
 * hands back the old value, so that its caller can restore it afterwards.
 */
#include "toolpaths/pocket/engine_state.h"

namespace {
uint8_t gFootprint = 0;
uint8_t gProcessSolid = 0;
bool gOneOpPerShape = true;
}  // namespace

void SetFootprintFlag(uint8_t& saved, uint8_t value) {
  saved = gFootprint;
  gFootprint = value;
}

uint8_t GetFootprintFlag() { return gFootprint; }

void SetCurrentProcessSolidFlag(uint8_t value) { gProcessSolid = value; }
uint8_t GetCurrentProcessSolidFlag() { return gProcessSolid; }

void SetOneOpPerShapeSwitch(bool value) { gOneOpPerShape = value; }
bool GetOneOpPerShapeSwitch() { return gOneOpPerShape; }
