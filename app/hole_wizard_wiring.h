#pragma once
// The hole wizard's model joined to the shell: its start-up step, the lists and palettes it
// drives, and the group hand-over of its hole record.
void WireHoleWizard();
