#pragma once
// True while a plug-in's qv_ReadProcessFile or qv_ReadProcessFileEx reads a process file.
bool IsApiReadingProcessFile();

// The process dialogs live above the plug-in layer: the shell fills the opener (mode 3, opened as
// the process stands). Unset: qv_OpenProcess opens nothing.
void SetApiProcessDialogOpener(void (*opener)(int16_t process, int16_t mode, int16_t previousKind));

// Loading an operation's process back into the process list and selecting the process it came
// from are the shell's (the operation tile's double click): the shell fills these at start-up.
// Unset: qv_LoadOpProcess loads and selects nothing.
struct ApiOpProcessHooks {
  bool (*loadOpProcessIntoList)(int16_t op) = nullptr;
  void (*selectProcessOfOp)(int16_t op) = nullptr;
};
void SetApiOpProcessHooks(const ApiOpProcessHooks& hooks);
