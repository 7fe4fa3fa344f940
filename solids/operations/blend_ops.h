#pragma once
// Chamfers and rounds of the selected edges of the part's solids. Every solid of the face-and-
// edge selection that has listed edges is sent to the modeller once, with all of its edges;
// each result takes its input's place (replace) or stands beside it, and is recorded in the
// solid history (kinds 9, 10 and 31) so that it can be edited and rebuilt. The whole run is one
// undo step. A solid the modeller cannot blend stays as it was, and the others go on.
//
// Lengths and radii are in part units; edge parameters are the modeller's own.
#include <cstdint>

#include "platform/types.h"

// One variable-radius marker as the dialog, the undo states and the history keep it: 28 bytes,
// packed. The entity is the marked edge or vertex (0 none); the parameter means nothing at a
// vertex; the radius is in part units.
#pragma pack(push, 1)
struct VRMark {
  int32_t solid = 0;
  uint64_t id = 0;
  double parameter = 0;
  double radius = 0;
};
#pragma pack(pop)
static_assert(sizeof(VRMark) == 28);

// True when at least one solid changed (the selection is then emptied); false otherwise, with
// the selection as it was. With no edge selected nothing happens, not even an undo step.
bool ChamferEdges(double distance, bool replace);
// option: the blend dialog's check box, passed to the modeller's round as it is.
bool RoundEdges(bool option, double radius, bool replace);
// marks: a handle of VRMark records (not taken over). Only the markers on listed edges, or at
// vertices of listed edges, count; a listed edge without a marker is not rounded, and a solid
// left without markers is not sent to the modeller. The modeller gets the negated option.
void RoundEdgesVariable(Handle marks, bool option, bool replace);

// What the operations reach of the blend dialog above them; empty: no dialog is open.
struct BlendDialogHooks {
  // Deletes the open dialog's markers (after a variable round changed a solid).
  void (*clearMarkers)() = nullptr;
};
void SetBlendDialogHooks(const BlendDialogHooks& hooks);
