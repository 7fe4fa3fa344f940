#pragma once
// The transforms' place in the program: the geometry menu's transform commands, the workgroup
// list's transform entries, the shrinkage window's Do-it, the all-workgroups flow and the tour's
// transform steps.
void WireTransforms();

// The all-workgroups flow of the transform pages is RepeatTransformPage (app/dialog_events.h).
