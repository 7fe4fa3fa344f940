#pragma once
// A face's selection (or its identity) carried through a modelling step on the body
// interface's marks: the modeller keeps a face's mark on the faces of a result that come from
// that face, but not its selection flag.
//
// Around an operation: AttachFaceMarks on the input with the selection flag set; the modelling
// call; SelectMarkedFaces on the result; RemoveFaceMarks on the reference AttachFaceMarks gave.
// With the flag clear the marks are the faces' entity tags, which the caller maps result faces
// back to input faces by before removing them.
//
// The machining engines name the same three steps MarkFaceSelections, ReselectMarkedFaces and
// RemoveFaceMarks on body ids.
#include "solids/bi/body_interface.h"

// Copies the body reference into *out, then marks every face of every region: 1 or 0 by its
// selection with useSelection, else its 32-bit entity tag. Returns out.
CBiBody* AttachFaceMarks(CBiBody* out, const CBiBody& body, bool useSelection);
// Selects every face whose mark is not 0; a face without a mark, or marked 0, is left as it is.
void SelectMarkedFaces(const CBiBody& body);
// Removes the mark of every face of every region, then lets the reference go (it names no body
// afterwards).
void RemoveFaceMarks(CBiBody* body);

// The same on body ids.
CBiId MarkFaceSelections(CBiId body, bool selection);
void ReselectMarkedFaces(CBiId body);
void RemoveFaceMarks(CBiId body);
