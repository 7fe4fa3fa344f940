#pragma once
// The operation data dialog: an outside module, "OperInfoDlg.so" of the program folder, loaded
// by its full path when the shell windows are made and freed at shutdown. Its four entries
// ("InitOperInfoDlg", "HideOperInfoDlg", "IsOperInfoDlgUp", "ShowOperInfoDlg") are looked up at
// each call; without the module or an entry a call does nothing and the dialog is never up.
#include <cstdint>

constexpr char kOperInfoModuleName[] = "OperInfoDlg.so";

// One module handle, null when the module did not load.
struct OperInfoDlgHolder {
  void* module = nullptr;
};

// Clears the holder (freeing a module it held), loads the module from the program folder (made
// the current folder for the moment) and calls its "InitOperInfoDlg".
void LoadOperInfoDlg(OperInfoDlgHolder* holder);
void InitOperInfoDlg(OperInfoDlgHolder* holder);
void HideOperInfoDlg(OperInfoDlgHolder* holder);
void ShowOperInfoDlg(OperInfoDlgHolder* holder, int32_t op);
bool IsOperInfoDlgUp(OperInfoDlgHolder* holder);  // the entry's byte answer; false without it
// Frees the module and empties the holder.
void FreeOperInfoDlg(OperInfoDlgHolder* holder);

// The program's holder, filled by CreateShellWindows and emptied by the shutdown step
// "ReleaseDialogModuleHolders".
OperInfoDlgHolder& GetOperInfoDlgHolder();
// The shutdown step and the hide of the actions palette's CAM palette off over the program's
// holder. Run once before start-up.
void WireOperInfoModule();
