#pragma once
// The playback controller: render mode, playing, single steps, the seek target, the restart of
// the render display, the operations the render has seen, and the render's answer to a memory
// shortage.
#include <cstdint>
#include <map>

#include "pathdata/steppers/flow_pos.h"

bool IsRenderMode();
// Turning the render on checks that the machine's flows fit the render's slots: a machine with
// more than 32 flows gets an alert and render mode stays off.
void SetRenderMode(bool on);
bool IsPlaying();
void SetPlaying(bool on);
// The cut-part playback as a whole: on switches the render on and, when the render took it (a
// machine with too many flows keeps it off), plays; off stops playing and switches it off.
void SetPlaybackActive(bool on);
// Nothing at the end of the program; else one more single step.
void StepPlayback();
void ClearStepCount();
int32_t GetStepCount();
// No target, no pause or continuation at one.
void ResetRenderState();
// With a position the target is that position; without, the current render position.
void SetRenderTarget(const FlowPos* pos);
const FlowPos& GetRenderTarget();
bool IsSeekPending();
// Before the render is rebuilt while it plays: the current position becomes the target (one not
// yet reached stays), without a pause there, so the rebuilt render seeks back to it.
void HoldRenderPosition();
// After a step: true when the target was reached and the playback pauses there (playing off);
// a reached target is forgotten.
bool RenderTargetReached();
bool IsPlaybackDue();
// Discards the render data and asks the next playback to rebuild everything.
void RestartRenderDisplay(bool notifySim);
// An operation was created, changed, renumbered or deleted.
void RenderOpChanged();

// An operation as the render stepped through it.
struct OpFingerprint {
  int32_t op = 0;
  int16_t processId = 0, processItem = 0, processOffset = 0;
  int32_t refKind = 0;
  int64_t refGeo = 0;
  int32_t refWord1 = 0, refWord2 = 0;
};
OpFingerprint FingerprintOf(int16_t op);
bool FingerprintsDiffer(const OpFingerprint& a, const OpFingerprint& b);
// True the first time the render sees the operation and whenever it changed since; the answer
// is cached per flow slot for the same operation unless force.
bool OpChangedSinceSeen(int32_t flowSlot, int16_t op, bool force);
// Forgets the operations that changed since they were seen.
void PruneChangedOps();
void ForgetSeenOps();

// The program's memory-shortage procedure asks this first; true when render memory was freed.
// A shortage that cannot be met inside a build or a stamp is thrown as RenderRecovery, with the
// phase, to the recovery point of that phase; the images of the slot being built or stamped
// (SetRenderBusySlot) are freed first.
bool RenderGrowZone();
