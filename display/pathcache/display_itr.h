#pragma once
// The flow iterator maker of the toolpath display.
class FlowItrMaker;

// On a lathe part, or with "SHOWALL", every operation of each flow (the moves between
// operations then follow the whole program, while only the selected ones are drawn); otherwise
// the selected operations only. The caller owns the maker.
FlowItrMaker* MakeDisplayItrMaker();
