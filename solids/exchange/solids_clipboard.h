#pragma once
// Solids on the application clipboard: the bodies go to a body file in the system-files folder,
// the clipboard carries the names block "MARSK_SOLIDS" that names them in file order. The body
// file belongs to this process ("_solids_clip.<pid>.x_t" and its companion with "_fbi"), as the
// clipboard does: a copy in another running instance cannot replace the bodies this one pastes.
// Both files are removed when the program ends.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kSolidsClipboardFormat = "MARSK_SOLIDS";

// The body file's name (no folder) and its full path in the system-files folder.
std::string SolidsClipboardFileName();
std::string SolidsClipboardBodyPath();

// Per solid, in order: its name, a zero byte, its comment, a zero byte, its lump count (decimal)
// and a zero byte; no header, no count.
std::vector<uint8_t> MakeSolidsNamesBlock(const std::vector<int32_t>& solids);

// The solids of the selection list onto the clipboard, which the caller has opened and emptied.
// The body files of an earlier copy are deleted first; with no solid listed nothing goes on the
// clipboard.
void CopySolidsToClipboard();
// The clipboard's solids into the part (through the body-file import with the names block):
// true when the clipboard offered "MARSK_SOLIDS". The clipboard must be open.
bool PasteSolidsFromClipboard();
// Deletes the body file and its companion; also run at exit once a copy has been made.
void RemoveSolidsClipboardFiles();
