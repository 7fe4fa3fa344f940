#pragma once
// The utility tools' place in the program: the table of sets made at start-up, the operation
// table's hooks, the part's open, save and close, and the cache of compensated paths with its
// listeners. Run once before start-up (from WirePartDocument).
void WireUtilityTools();
