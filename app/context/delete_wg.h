#pragma once
// Deleting a workgroup as the shell's command (its question, undo states, the current
// workgroup that follows and the windows refreshed), around the geometry store's removal of the
// workgroup's records (DeleteWorkgroup (wg) of geometry/workgroups.h, which this overload
// calls); and the steps of the workgroup walker (WGWalker, app/current_context.h).
#include <cstdint>
#include <vector>

constexpr int32_t kWholeWorkgroupLimit = 100;

// Nothing when the part has fewer than two workgroups. Unless silent, asks first (OK/Cancel).
// With reset: the palette goes back to rest (unless its tool kind is 5) and undo kinds 10 and
// 9 are recorded, in a group of their own unless one is open.
void DeleteWorkgroup(int16_t wg, bool reset, bool silent);

// The workgroup's live points, lines, circles and curves with the part's live solids number at
// most limit.
bool WGEntityCountAtMost(int16_t wg, int32_t limit);

// The walker's steps: the workgroups whose display state is one of kinds, in list order; one
// made current and (with select) selected whole when small enough, else the selections
// cleared and the geometry window repainted; the former workgroup made current again.
std::vector<int16_t> CollectWorkgroupsOfKinds(const std::vector<int32_t>& kinds);
void EnterWalkedWorkgroup(int16_t wg, bool select);
void RestoreWalkedWorkgroup(int16_t formerWG);
