// The smaller choosers built on the file-dialog module's entries.
#include "document/part_io.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/res_access.h"

#include <cstring>

namespace {

std::string Text(int16_t list, int16_t index, const char* fallback) {
  char buf[256];
  getlocalresstr(buf, list, index);
  return buf[0] ? std::string(buf) : std::string(fallback);
}

void ToCounted(Str255 out, const char* s) {
  const size_t n = std::min<size_t>(std::strlen(s), 255);
  out[0] = uint8_t(n);
  std::memcpy(out + 1, s, n);
}

// The start folder of a slot: its remembered folder, else the dialogs' default folder.
void StartFolder(int16_t resFile, int16_t slot, char* folder) {
  trFileLoc loc{};
  SetDialogFolderFromFileLoc(resFile, slot);
  if (GetFileLoc(resFile, slot, &loc) == noErr) std::memcpy(folder, loc.folder, 512);
  else if (const char* d = zmk_get_sf_dir()) std::strncpy(folder, d, 511);
  // Neither copy is sure to end the text: the first takes 512 bytes as they are, the second stops
  // at 511. With no folder from either source the caller's zeroed buffer stays empty.
  folder[511] = 0;
}

// The folder a chooser starts in and the name it offers: the caller's, else the slot's last.
void StartChoice(int16_t resFile, int16_t slot, const char* defaultName, char (&folder)[512],
                 char (&chosen)[256]) {
  StartFolder(resFile, slot, folder);
  // A non-null but empty defaultName offers a blank name; only null falls back to the slot's last
  // one.
  if (defaultName) {
    std::strncpy(chosen, defaultName, 255);
  } else {
    const uint8_t* last = GetFileLocName(slot);
    // The counted name carries no closing zero, so chosen must arrive zeroed: a name of 9 bytes
    // fills 0 to 8 and byte 9 ends it.
    std::memcpy(chosen, last + 1, last[0]);
  }
}

// What a chooser hands back once the user chose: the folder's working directory (0 when it
// cannot be taken, and then nothing else is handed back), the filter and the counted name.
int16_t FinishChoice(const char* folder, const char* chosen, int32_t index, int32_t* filterIndex,
                     Str255 name) {
  const int16_t wd = TakeChosenFolder(folder);
  if (wd <= 0) return 0;
  if (filterIndex) *filterIndex = index;
  ToCounted(name, chosen);
  return wd;
}

}  // namespace

// A script answers "the next file dialog" through the toolbox's queue, whichever way that
// dialog is shown: the module's dialog takes a queued answer as its own, so that it is not
// cancelled while the answer waits for a later dialog of the other kind.
void TakeScriptFileDialogAnswer() {
  std::string path;
  if (!TakeQueuedFileDialogAnswer(&path)) return;
  const size_t slash = path.rfind('/');
  // A queued path needs a slash to give a folder: "/jobs/a.ekvx" is handed on as "/jobs/" and
  // "a.ekvx", while an empty path or a bare name counts as a cancel.
  if (path.empty() || slash == std::string::npos) {
    QueueFileDialogModuleAnswer(kKvAnswerCancel, nullptr, nullptr);
    return;
  }
  QueueFileDialogModuleAnswer(kKvAnswerChoose, path.substr(0, slash + 1).c_str(), path.substr(slash + 1).c_str());
}

// Returns the working directory of the chosen folder, or 0 when the module's entry is absent, the
// user cancels, the chosen name is empty or the folder cannot be taken; name is then empty. The
// validate callback reaches the module only for a save.
int16_t RunFileChooser(bool save, int16_t resFile, int16_t slot, const std::string& title,
                       const std::string& filters, const char* defaultName,
                       KvValidateNameProc validate, int32_t* filterIndex, Str255 name) {
  const FileDialogEntries& e = GetFileDialogEntries();
  name[0] = 0;
  if (save ? !e.doSaveAs : !e.doOpenBasic) {
    OK_Alert(kReinstallMessage);
    return 0;
  }
  char folder[512] = {};
  char chosen[256] = {};
  StartChoice(resFile, slot, defaultName, folder, chosen);
  // Done after the check of the entries, so that a script's answer is not consumed when no dialog
  // can be shown.
  TakeScriptFileDialogAnswer();
  int32_t index = filterIndex ? *filterIndex : 1;
  const int32_t r = save ? e.doSaveAs(title.c_str(), folder, chosen, filters.c_str(), &index,
                                      nullptr, validate, DialogPositionHook)
                         : e.doOpenBasic(title.c_str(), folder, chosen, filters.c_str(), &index,
                                         nullptr, 0, DialogPositionHook);
  if (r != 0 || !chosen[0]) return 0;
  return FinishChoice(folder, chosen, index, filterIndex, name);
}

int16_t RunOptionsFileChooser(int16_t resFile, int16_t slot, const std::string& title,
                              const std::string& filters, const char* defaultName,
                              int32_t* option1, int32_t* option2, int32_t* filterIndex,
                              Str255 name) {
  const FileDialogEntries& e = GetFileDialogEntries();
  name[0] = 0;
  // doOpenPRC is not among the entries a module must export to be loaded, so it is checked by
  // itself.
  if (!e.doOpenPRC) {
    OK_Alert(kReinstallMessage);
    return 0;
  }
  char folder[512] = {};
  char chosen[256] = {};
  StartChoice(resFile, slot, defaultName, folder, chosen);
  TakeScriptFileDialogAnswer();
  int32_t index = filterIndex ? *filterIndex : 1;
  int32_t a = option1 ? *option1 : 0, b = option2 ? *option2 : 0;
  if (e.doOpenPRC(title.c_str(), folder, chosen, filters.c_str(), &index, &a, &b, nullptr, 0,
                  DialogPositionHook) != 0 || !chosen[0])
    return 0;
  const int16_t wd = FinishChoice(folder, chosen, index, filterIndex, name);
  if (wd <= 0) return 0;
  if (option1) *option1 = a;
  if (option2) *option2 = b;
  return wd;
}

// folder is both the start folder and the result. A missing module just gives false, without the
// alert BrowseFolderForSlot shows, and the choice is neither made current nor remembered here.
bool BrowseFolderDialog(const char* title, char* folder) {
  const FileDialogEntries& e = GetFileDialogEntries();
  if (!e.doBrowse || !folder) return false;
  return e.doBrowse(title ? title : "", folder, nullptr, 1, 0, DialogPositionHook) == 0;
}

bool BrowseFolderForSlot(int16_t slot, uint8_t flag, int16_t resFile) {
  const FileDialogEntries& e = GetFileDialogEntries();
  if (!e.doBrowse) {
    OK_Alert(kReinstallMessage);
    return false;
  }
  if (resFile == -1) resFile = refnums.userDefaultsRefNum;
  const std::string title =
      slot == 16 ? Text(6, 60, "Choose the fonts folder") : Text(6, 61, "Choose a folder");
  char folder[512] = {};
  trFileLoc loc{};
  // The start folder is the slot's own, else folder 6, else the one GetCatFolderPath gives; each
  // further source is asked only when the one before it fails.
  if (GetFileLoc(resFile, slot, &loc) == noErr) std::memcpy(folder, loc.folder, 512);
  else if (qv_GetFolderPath(6, folder, 512) != 0) GetCatFolderPath(folder, 512);
  folder[511] = 0;
  if (e.doBrowse(title.c_str(), folder, nullptr, flag, 0, DialogPositionHook) != 0) return false;
  // A folder that cannot be made current ends the call before the slot is written, so the slot
  // keeps its former folder. The record gets an empty name because only a folder was chosen.
  if (TakeChosenFolder(folder) <= 0) return false;
  const Str255 none = {0};
  WriteFileLocRes(resFile, slot, none);
  return true;
}

int16_t ChooseMaterialDatabaseFile(Str255 name) {
  std::string filters;
  AppendFilterPair(filters, Text(6, 86, "Material Database (*.txt)").c_str(), "*.txt", '|');
  FinishFilterList(filters);
  // RunFileChooser reports failure as 0, this chooser as -1. The slot is rewritten only after a
  // choice, so a cancel keeps the last database as the next start. With the fallback text the
  // filter reads "Material Database (*.txt)|*.txt|".
  const int16_t wd = RunFileChooser(false, refnums.userDefaultsRefNum, 25,
                                    Text(6, 85, "Choose the Material Database"), filters, nullptr,
                                    nullptr, nullptr, name);
  if (wd <= 0) return -1;
  WriteFileLocRes(refnums.userDefaultsRefNum, 25, name);
  return wd;
}

std::string GetNCFileExtension() { return "NCF"; }

int16_t ChooseTransferSendFile(Str255 name, bool ncFile) {
  std::string filters;
  const std::string ext = GetNCFileExtension();
  if (ncFile) {
    AppendFilterPair(filters, Text(6, 14, "NC Files").c_str(), ("*." + ext).c_str(), '|');
    AppendFilterPair(filters, Text(6, 13, "All Files").c_str(), "*.*", '|');
  } else {
    AppendFilterPair(filters, Text(6, 12, "Part Files").c_str(), "*.ekvx", '|');
  }
  FinishFilterList(filters);
  const int16_t wd = RunFileChooser(false, refnums.userDefaultsRefNum, 4,
                                    Text(6, ncFile ? 34 : 33, "Send File"), filters, nullptr,
                                    nullptr, nullptr, name);
  if (wd <= 0) return -1;
  WriteFileLocRes(refnums.userDefaultsRefNum, 4, name);
  return wd;
}

int16_t ChooseTransferReceiveFile(Str255 name, bool useSlot5, bool ncFile) {
  const int16_t slot = useSlot5 ? 5 : 3;
  std::string filters;
  const std::string ext = GetNCFileExtension();
  if (ncFile && !ext.empty())
    AppendFilterPair(filters, Text(6, 14, "NC Files").c_str(), ("*." + ext).c_str(), '|');
  else if (ncFile)
    AppendFilterPair(filters, Text(6, 13, "All Files").c_str(), "*.*", '|');
  else
    AppendFilterPair(filters, Text(6, 12, "Part Files").c_str(), "*.ekvx", '|');
  FinishFilterList(filters);
  // The offered name: the part's NC program when known, else the part's name without extension.
  std::string def;
  const PartProgramFile& program = GetPartProgramFile();
  if (program.known) {
    def.assign(reinterpret_cast<const char*>(program.name + 1), program.name[0]);
  } else if (rPart.open) {
    def.assign(reinterpret_cast<const char*>(rPart.fileName + 1), rPart.fileName[0]);
    // Only the last extension goes: "plate.v2.ekvx" offers "plate.v2". With neither a known
    // program nor an open part the empty text is passed on, and the chooser offers a blank name.
    if (size_t dot = def.rfind('.'); dot != std::string::npos) def.resize(dot);
  }
  trFileLoc loc{};
  // The part's own record of the slot wins over the user defaults. Both are written after the
  // choice, so a part without a record of its own starts from the place used last.
  const int16_t from =
      GetFileLoc(refnums.docRefNum, slot, &loc) == noErr ? refnums.docRefNum : refnums.userDefaultsRefNum;
  const int16_t wd = RunFileChooser(true, from, slot, Text(6, ncFile ? 42 : 40, "Receive File"),
                                    filters, def.c_str(), nullptr, nullptr, name);
  if (wd <= 0) return -1;
  if (refnums.docRefNum > 0) {
    WriteFileLocRes(refnums.docRefNum, slot, name);
    if (rPart.open) rPart.changed = 1;
  }
  WriteFileLocRes(refnums.userDefaultsRefNum, slot, name);
  return wd;
}

// The entries share one pattern, so only their position tells the choices apart; reordering the
// table changes what a filter index means.
void BuildSaveCopyOptions(std::string& list, char separator) {
  static const int16_t kTexts[] = {27, 28, 108, 101, 97, 94, 90, 87, 78, 77, 64, 63, 58, 29, 30};
  for (int16_t t : kTexts) {
    const std::string display = Text(6, t, "Part Files") + " (.ekvx)";
    AppendFilterPair(list, display.c_str(), ".ekvx", separator);
  }
  FinishFilterList(list);
}

// One search is kept between calls: pass first as true to start, then false until the result is
// false. The extension includes its dot (".txt" searches "*.txt", null searches "*") and matters
// only on the first call.
bool FindFilesWithExtension(bool first, const char* extension, std::string& name) {
  static OSKFindHandle search = nullptr;
  OSKFindData data{};
  if (first) {
    // A search left before its end is still open and is closed before the handle is replaced.
    if (search) OSKFindClose(search);
    search = OSKFindFirstFile((std::string("*") + (extension ? extension : "")).c_str(), &data);
    if (!search) return false;
  } else {
    if (!search) return false;
    if (!OSKFindNextFile(search, &data)) {
      OSKFindClose(search);
      search = nullptr;
      return false;
    }
  }
  name = data.name;
  return true;
}
