#pragma once
// True while a plug-in's qv_ReadProcessFile or qv_ReadProcessFileEx reads a process file.
bool IsApiReadingProcessFile();

// The process dialogs live above the plug-in layer: the shell fills the opener (mode 3, opened as
// the process stands). Unset: qv_OpenProcess opens nothing.
void SetApiProcessDialogOpener(void (*opener)(int16_t process, int16_t mode, int16_t previousKind));
