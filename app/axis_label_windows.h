#pragma once
// The windows that show axis letters and the list captions, reached through the toolkit: item
// titles by the item's kind, window titles, and the check, radio and visibility states the
// letters depend on; the prompt window's letters follow the palette state.
void WireAxisLabelWindows();
