/*
 * Passes changes of the current workgroup or CS to one file-wide hook table, and falls back to the
 * geometry stores where the hook for a change is empty. WGWalker draws on the same table and needs
 * its calls in order: CollectAll notes the current workgroup and takes the list, Next enters one
 * workgroup per call, and End goes back.
 */
#include "app/current_context.h"

#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"

namespace {
CurrentContextHooks gHooks;
}  // namespace

void SetCurrentContextHooks(const CurrentContextHooks& hooks) { gHooks = hooks; }
const CurrentContextHooks& GetCurrentContextHooks() { return gHooks; }

void ChangeCurWG(int16_t wg) {
  if (gHooks.changeCurWG) {
    gHooks.changeCurWG(wg);
    return;
  }
  if (wg != GetCurWG()) SetCurWG(wg);
}

void ChangeCurCS(int16_t cs) {
  if (gHooks.changeCurCS) {
    gHooks.changeCurCS(cs);
    return;
  }
  if (cs != GetCurCS()) SetCurCS(cs, true);
}

void RefreshWGListWindow() {
  if (gHooks.refreshWGListWindow) gHooks.refreshWGListWindow();
}

void DeleteCurrentWorkgroup(bool reset, bool silent) {
  if (gHooks.deleteWorkgroup) gHooks.deleteWorkgroup(GetCurWG(), reset, silent);
}

void WGWalker::CollectAll(const std::vector<int32_t>& kinds) {
  former_ = GetCurWG();
  wgs_ = gHooks.collectWorkgroups ? gHooks.collectWorkgroups(kinds) : std::vector<int16_t>{};
  next_ = 0;
}

bool WGWalker::Next(bool select) {
  if (next_ >= wgs_.size()) return false;
  current_ = wgs_[next_++];
  if (gHooks.enterWorkgroup)
    gHooks.enterWorkgroup(current_, select);
  else
    SetCurWG(current_);
  return true;
}

// former_ is set by CollectAll alone, so End without one before it would hand on the initial -1.
void WGWalker::End() {
  if (gHooks.restoreWorkgroup)
    gHooks.restoreWorkgroup(former_);
  else if (former_ != GetCurWG())
    SetCurWG(former_);
  wgs_.clear();
  next_ = 0;
}
