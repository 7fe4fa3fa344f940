#pragma once
// The geometry menu's coordinate-system commands for the selection: 62 expresses the selection in
// the current CS, 63 assigns the current CS to it. Other commands go on down the chain.
void WireSelectionCS();
