#pragma once
// Offsets, shells and drafts of the selected solids. Each run is one undo step; each result
// takes its input's place (replace) or stands beside it, and is recorded in the solid history
// (shell or offset kind 29, draft kind 33) so that it can be edited and rebuilt. A selection
// that does not fit says why (items of the solid messages) and changes nothing.
//
// Distances are in part units, angles in degrees.

// The solids of the face-and-edge selection offset by `distance` (its sign as given) or, with
// shell, hollowed into walls of that thickness with their listed faces open. A sheet in shell
// mode, a body of several lumps or an empty selection stops the call before anything changes.
// A solid the modeller cannot offset stays as it was; when the last solid of the run fails,
// the whole run is undone.
void OffsetSolids(bool shell, double distance, bool replace);

// The listed faces of the selected solids tilted by `angle` against the Z axis of the current
// coordinate system, each about a listed edge of its own or, failing that, about a
// neighbouring listed face that has one. When a solid's faces cannot all be paired so, every
// solid is still tried, then the message is shown and the whole run is undone.
void DraftFaces(double angle, bool replace);
