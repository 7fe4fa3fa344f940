#pragma once
// The geometry menu's wrap and unwrap of the selection round the rotary axis (commands 114 and
// 115) and the menu term that enables them.
void WireWrapCommands();
