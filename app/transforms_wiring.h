#pragma once
// The transforms' place in the program: the geometry menu's transform commands, the workgroup
// list's transform entries, the shrinkage window's Do-it, the all-workgroups flow and the tour's
// transform steps.
void WireTransforms();

// The all-workgroups flow of the transforms: the one confirmation, then step in every visible
// workgroup (made current with its geometry selected) until one answers false; the selection
// is dropped, the first workgroup made current again and the whole flow is one undo step.
bool RunInEveryVisibleWorkgroup(bool (*step)(void* arg), void* arg);
