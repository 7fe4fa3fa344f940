#pragma once
// The working-operation selectors and the one-record step modifiers: commands that make another
// operation the working one (the flow's first or last, the next or previous one that moves the
// tool, a synchronised one) or make the next record look at the previous or next step. The
// record loop keeps their choice for exactly the next record that is not itself one of them.

// Adds their rows to the command table.
void RegisterOpSelectorBuiltins();
