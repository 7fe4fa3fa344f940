#pragma once
// The list windows' and the document-control panel's ties to the program: the actions palette's
// items 1 (the panel) and 16 (the part stations window, 211), the station rows' repaints, the
// current work piece, and the start-up and shutdown steps of the panel's module.
void WireListWindows();
