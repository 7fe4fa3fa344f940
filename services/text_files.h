#pragma once
// The resource files the program reads its texts from, by file number (-1 when not open).
// Start-up opens them and fills this record; tests fill it with files of their own.
#include <cstdint>
#include <string>

struct TextFileRefs {
  int16_t language = -1;      // the language resource file (.LOC)
  int16_t branches = -1;      // "branches.rsc": single texts that override the language file
  int16_t prompt = -1;        // the prompt file (item 1 of 'STR#' 128 of the program's file)
  int16_t statusPrompt = -1;  // the status-prompt file (item 2 of 'STR#' 128)
  int16_t wizard = -1;        // the wizard file (.QWZ); language-file reads fall back to it
  int16_t uiText = -1;        // "uitext.rsc": the program's string table ('TEXT' by number)
  std::string resFolder;      // folder of "utbls.rsc", ending in "/"; empty = current folder
};

extern TextFileRefs gTextFileRefs;

// Scope that makes a resource file current and makes the previous one current again at its end.
// state(): 0 when switched (or already current), -1 for a file number below 0 (not open),
// -2 when the file could not be made current.
class TextFileScope {
 public:
  explicit TextFileScope(int16_t refNum);
  ~TextFileScope();
  TextFileScope(const TextFileScope&) = delete;
  TextFileScope& operator=(const TextFileScope&) = delete;
  int32_t state() const { return state_; }

 private:
  int16_t saved_;
  int32_t state_ = 0;
};
