#pragma once
// Alerts and localised strings of the program.
#include <cstdint>

// Composes up to three texts (null ones skipped) and shows them in an OK box; in script mode
// the text goes to the QA log instead, and in silent mode nothing is shown.
void OK_Alert(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr);
void OK_Alert(int16_t listId, int16_t index);
void AlertOnError(int16_t err, const char* text);

// Reads item `index` of 'STR#' list `listId`: the branch file first, then the language file
// and the files below it. dst has room for 256 bytes.
void getlocalresstr(char* dst, int16_t listId, int16_t index);
