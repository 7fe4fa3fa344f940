/*
 * Copies solids by way of a body file on disk and a names block on the clipboard, and pastes them
 * by importing that file together with the block. Both directions build the file name from the
 * process id, so a paste finds the file of this process's last copy. The block holds no geometry
 * and no key to a body: its entries belong to the bodies by order alone.
 */
#include "solids/exchange/solids_clipboard.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/partio/file_dialogs.h"
#include "platform/clipboard.h"
#include "platform/memory.h"
#include "services/folders.h"
#include "solids/exchange/export_command.h"
#include "solids/exchange/import_command.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"

namespace {

// Puts the length in the first byte and adds no terminator; one byte counts to 255, so longer text
// is cut there.
void Counted(Str255 out, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), 255);
  out[0] = uint8_t(n);
  std::memcpy(out + 1, s.data(), n);
}

void AtExit() { RemoveSolidsClipboardFiles(); }

}  // namespace

std::string SolidsClipboardFileName() {
  return "_solids_clip." + std::to_string(long(::getpid())) + ".x_t";
}

std::string SolidsClipboardBodyPath() {
  Str255 name;
  Counted(name, SolidsClipboardFileName());
  return MakeFilePath(name, GetSystemFolderVol());
}

void RemoveSolidsClipboardFiles() {
  const std::string path = SolidsClipboardBodyPath();
  std::remove(path.c_str());  // a missing file is no error
  std::remove((path + "_fbi").c_str());
}

// A solid "Base" with the comment "raw" and one lump gives "Base", "raw" and "1", each with its
// zero byte: 11 bytes. A negative lump count is written as 1.
std::vector<uint8_t> MakeSolidsNamesBlock(const std::vector<int32_t>& solids) {
  std::vector<uint8_t> block;
  auto append = [&](const char* text) {
    block.insert(block.end(), text, text + std::strlen(text));
    block.push_back(0);
  };
  for (int32_t solid : solids) {
    char name[256] = {}, comment[256] = {};
    GetSolidName(solid, name);
    GetSolidComment(solid, comment);
    name[255] = comment[255] = 0;
    const int32_t lumps = SolidLumpCount(solid);
    char count[16];
    std::snprintf(count, sizeof count, "%d", lumps < 0 ? 1 : lumps);
    append(name);
    append(comment);
    append(count);
  }
  return block;
}

void CopySolidsToClipboard() {
  static bool cleanupRegistered = false;
  if (!cleanupRegistered) {
    // exit and quick_exit run separate handler lists, so the cleanup is registered with both, and
    // only once.
    std::atexit(AtExit);
    std::at_quick_exit(AtExit);
    cleanupRegistered = true;
  }
  RemoveSolidsClipboardFiles();
  const CSolidList& selection = GetSolidSelectList();
  if (selection.Count(kSolidListAny) == 0) return;
  Str255 name;
  Counted(name, SolidsClipboardFileName());
  ExportFileOfKind(name, GetSystemFolderVol(), kExportBodyFile);
  std::vector<int32_t> solids;
  selection.GetSolidsInOrder(solids);
  const std::vector<uint8_t> block = MakeSolidsNamesBlock(solids);
  SetClipboardData(RegisterClipboardFormat(kSolidsClipboardFormat), block.data(), block.size());
}

bool PasteSolidsFromClipboard() {
  std::vector<uint8_t> data;
  if (!GetClipboardData(RegisterClipboardFormat(kSolidsClipboardFormat), data)) return false;
  Handle names = NewHandleClear(Size(data.size()));
  if (!names) return false;
  if (!data.empty()) std::memcpy(*names, data.data(), data.size());
  SetCurrentImportKind(kImportBodyFile);
  Str255 name;
  Counted(name, SolidsClipboardFileName());
  // The import's outcome is not passed on: true tells the caller that the names block was there,
  // not that solids were added.
  ImportFileOfKind(name, GetSystemFolderVol(), names);
  DisposeHandle(names);
  return true;
}
