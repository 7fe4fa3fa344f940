#pragma once
// The functions that shape a mill form tool's half outline from a drawn shape: X radial (never
// negative), Y along the tool axis, an open chain whose two ends lie on the axis.

class CPath;

namespace QVTools {

// Appends to output the half outline of source: a closed source is opened first, the half
// runs from its upper end to its lower end, and ends off the axis are joined to it by lines.
// An empty source (or a closed one that cannot be opened) writes nothing.
void NormalizeFormHalfProfile(CPath& source, CPath& output);
// Opens a closed form shape at its element parallel to the axis that lies closest to the
// axis: the loop is rewritten to start after that element and to leave it out. Without such an
// element the path is cleared.
void OpenClosedFormShape(CPath& path);
// The first selected shape, closed, in the current CS made the operation CS for the call:
// the mill form's outline turned onto +X when drawn wholly left of the axis and put at Z 0
// (false, shape empty, when it straddles the axis); the lathe form's outline made to run
// clockwise (false, shape empty, when its direction cannot be found or it holds no move).
bool MillFormOutlineFromSelection(CPath& shape);
bool LatheFormOutlineFromSelection(CPath& shape);
// Removes every element but an arc whose ends agree within the linear tolerance in X and Y.
void DropDegenerateElements(CPath& path);

}  // namespace QVTools
