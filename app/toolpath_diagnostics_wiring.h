#pragma once
// Items 10 to 14 of the Diagnostics menu (138): the ball-mill gouge probe, the move points and curves of the selected
// toolpaths, the stock definition file and the operation data; and what the stock definition
// takes from above the exchange area (the main window, the work-piece stock boxes); the
// receiver of the machining engines' debug drawings.
void WireToolpathDiagnostics();
