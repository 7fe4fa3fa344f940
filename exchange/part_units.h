#pragma once
// The switch of the open part between inch and millimetre units that a foreign file read into a
// new part asks for when it carries the other unit.

// Flips the part's unit flag, takes the tolerance of the new unit and sets the modeller's scale.
void ToggleUnits();
