#pragma once
// Number texts and the small text utilities that numeric cells, the shape spreadsheet and other
// readers share. Texts are C strings of at most 255 characters in 256-byte buffers; every
// utility works in place and never writes past the 256 bytes.
#include <cstdint>

#include "geometry/macro_number.h"  // FormatMacroNumber, which the number cells share

// base to the power, counted: 1 times base once for each whole i from 0 while i < exponent, so
// the exponent is raised to the next whole number and one of 0 or less gives 1.
double IntPower(double base, double exponent);
// Digits and at most one point up to the first other character; a minus sign anywhere before
// that character makes it negative. No exponent notation.
void ParsePlainNumber(const char* text, double* value);

void StrToUpper(char* text);
void StripBlanks(char* text);  // blanks and tabs
void TrimText(char* text);      // leading blanks and tabs; trailing blanks, tabs and line ends
// The first blank-delimited word moved into word; text keeps the trimmed rest.
void SplitFirstWord(char* text, char word[256]);
// The text between the first "(" and the next ")", without nesting; empty when either is missing.
void ParenContents(const char* text, char out[256]);
int16_t CountWords(const char* text);
// Every occurrence of pattern replaced, the scan starting again from the start after each. A
// replacement that would make the text longer than 255 characters is not made and ends the
// scan. True when anything was replaced.
bool ReplaceAll(char text[256], const char* pattern, const char* replacement);
