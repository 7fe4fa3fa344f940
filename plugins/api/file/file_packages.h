#pragma once
// The program's side of file packages: the folder tree a package-manager plug-in unpacked, its
// files by kind, the three package callbacks and the flags that say whether the open part, or
// the next one, comes from a package. Packing and unpacking are the plug-in's.
#include <string>

struct FilePackageHooks {
  // Puts a package file at the top of the recent-files list (the shell's list).
  void (*addRecentPackage)(const char* path) = nullptr;
};
void SetFilePackageHooks(const FilePackageHooks& hooks);

// The package's machine folder ("QSX" under the root) while the open part comes from a package;
// false (folder empty) otherwise.
bool FilePackageMachineFolder(std::string& folder);

// The part document's steps that keep the flags as parts open and close: opening takes the
// next-part flag as the this-part flag; closing a part from a package runs the package
// manager's clean-up (or, while it creates a package, marks the next part).
void InstallFilePackageBookkeeping();

// Forgets the whole package state (tests).
void ResetFilePackageState();
