#pragma once
// The shell's side of the annotation texts: the View menu's "OpenAnnotationPalette" (command
// 112) and the actions palette's item 14 open the annotation palette (window 172); a click in the
// geometry window goes to the text under it, or places a new text while the text tool is on;
// keys, Cut, Copy and Paste go to the text being edited; the idle caret step blinks its caret;
// the trash palette's button deletes the front list's selection. Run after the edit commands,
// the key commands and the geometry window's click handling are wired.
void WireAnnotTextEditing();
