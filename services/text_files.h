#pragma once
// The resource files the program reads its texts from, by file number (-1 when not open), beside
// those that `refnums` already names (the language, wizard and prompt files). Start-up opens them
// and fills this record; tests fill it with files of their own.
#include <cstdint>
#include <string>

#include "services/res_access.h"

struct TextFileRefs {
  int16_t branches = -1;      // "branches.rsc": single texts that override the language file
  int16_t statusPrompt = -1;  // the status-prompt file (item 2 of 'STR#' 128)
  int16_t uiText = -1;        // "uitext.rsc": the program's string table ('TEXT' by number)
  std::string resFolder;      // folder of "utbls.rsc", ending in "/"; empty = current folder
};

extern TextFileRefs gTextFileRefs;
