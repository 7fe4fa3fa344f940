#pragma once
// The text of a number as macros, number cells and the option buttons of the process dialogs
// write it: "%13.7f" of the value rounded to 0.00001 (inch part) or 0.0001 (metric part), without
// trailing zeros, leading blanks or a trailing point. It lives beside the part's units query.

// out holds 256 bytes.
void FormatMacroNumber(double value, char out[256]);
