#pragma once
// Output state the posting run reads from the post definition and the part: the tolerance
// within which rotary solutions are linked through a singularity.

// 0 when the post does not support tool-axis toolpaths; else the post's "ABCTolerance" taken as
// millimetres and given in part units, or the part's machining tolerance when it is negative.
double AbcTolerance();
