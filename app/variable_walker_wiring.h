#pragma once
// The Variable Walker (window 86) and the Formula window (87) in the program: the macro
// language's evaluator and number format for their formulas, the shape spreadsheet's lookup of
// variables by name, their keys, clicks and update events, the caret blinking at idle time, and
// their opening by window number.
void WireVariableWalker();
