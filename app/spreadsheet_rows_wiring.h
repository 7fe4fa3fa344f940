#pragma once
// The shape spreadsheet's rows in the program: its activity for the undo recording and the
// geometry database, its start-up reset, the per-entity store released with the part, the main
// loop's pending-scan flags.
void WireSpreadsheetRows();
