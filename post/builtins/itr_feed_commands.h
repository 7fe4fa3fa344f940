#pragma once
// The commands that change what the posting iterators measure their feeds with: the feed of
// moves marked fast (601) and the output unit scale (444). Command 187, the feed limit, sits
// with the other posting-value setters.

// 601: a positive literal becomes the fast feed and reaches the iterators (once per change); 0
// or less clears it without telling the iterators.
void C_SetSecondTolerance();
// 444: the run's unit factor; on a change the iterators take both feed values in the new unit.
void C_SetUnitScale();

// Adds their rows to the command table.
void RegisterItrFeedBuiltins();
