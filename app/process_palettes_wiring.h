#pragma once
// The process palettes and small tabs in the program: the option palettes (89, 90, 94) and the
// entry palettes (61, 62, 63) get their set-ups at opening and their item notices and item hits
// by window number; the pocket pages open them; the workgroup and CS palettes get their set-ups.
void WireProcessPalettes();
