#pragma once
// The user-only runtime folder: where sockets, lock files and working folders of this user's runs
// live. One rule for every caller, so that two copies of the program always meet in one place.
#include <string>

// $XDG_RUNTIME_DIR/korvanex/ when XDG_RUNTIME_DIR is an absolute path, else korvanex-<uid>/ in
// the system's temporary folder. Always ends in '/'. Not made: see MakeUserOnlyFolder.
std::string UserRuntimeFolder();

// Makes `path` (its parents as needed, mode 0700) and checks it is a real folder (not a link) that
// this user owns and only this user may enter; tightens the mode when it is looser. False when
// the folder cannot be made or belongs to someone else.
bool MakeUserOnlyFolder(const std::string& path);
