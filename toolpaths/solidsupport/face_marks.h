#pragma once
// A face's selection carried through a modelling step on the body interface's marks: a split or
// a Boolean keeps marks on the faces that come from marked faces, but not selection flags.
#include "solids/bi/body_interface.h"

// Marks every face of the body with its selection (1 selected, 0 not) when `selection` is set,
// else with its own entity tag. Returns the body (the same handle, for the call that follows).
CBiId MarkFaceSelections(CBiId body, bool selection);
// Removes the mark of every face of the body.
void RemoveFaceMarks(CBiId body);
// Selects every face whose mark is not 0; a face without a mark is left as it is.
void ReselectMarkedFaces(CBiId body);
