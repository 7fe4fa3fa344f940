#pragma once
// Indexed texts of the wizard file (the ".QWZ" resource file opened at start-up) for the wizards,
// the synchronisation chart and some dialogs, and the word splitting of the post library.
//
// The wizard texts share one result, JoinWithSpaces has one of its own: each call overwrites the
// text the call before returned, so callers copy a result before they ask again. A result never
// moves while it still fits, and a longer one takes a new place without freeing the old, so a
// pointer a caller still holds stays readable (it shows an older text).
#include <cstdint>
#include <string>
#include <vector>

// String index (from 1) of 'STR#' list listID, read with the wizard file current, then the
// suffix when given. Without the wizard file open the text is empty; the suffix is still added.
const char* GetWizardListString(int16_t listID, int16_t index, const char* suffix);
const char* GetWizardString0(int16_t index, const char* suffix);
const char* GetWizardString1(int16_t index, const char* suffix);
const char* GetWizardString2(int16_t index, const char* suffix);

// The three texts joined with single spaces; the first, and its space, only when given.
const char* JoinWithSpaces(const char* first, const char* second, const char* third);

// Appends to words the non-empty runs of text between the separator characters; with either
// text null the vector is left as it is.
std::vector<std::string>& SplitString(const char* text, const char* separators, std::vector<std::string>& words);

// Lowers every character in place with the C library's tolower.
char* ToLowerString(char* text);
