#include "exchange/iges/vda_import.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/partio/part_document.h"
#include "exchange/iges/iges_reader.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/folders.h"
#include "services/progress.h"
#include "services/user_abort.h"
#include "solids/exchange/body_files.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"
#include "solids/table/modeller_startup.h"

namespace {

std::string gModuleFolder;
uint32_t gLastStopPoll = 0;
uint32_t gLastSpin = 0;
constexpr uint32_t kPollTicks = 20;

std::string ModuleFolder() {
  if (!gModuleFolder.empty()) return gModuleFolder;
  char folder[kZmkPathMax];
  GetCatFolderPath(folder, sizeof folder);
  return folder;
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string SystemFilesFolder() {
  char folder[kZmkPathMax] = {};
  if (zmk_getWDPath(GetSystemSubfolderVol(), folder, sizeof folder) != 0) return {};
  return WithSlash(folder);
}

std::string FullPathOf(const char* fileName, int16_t volume) {
  if (fileName[0] == '/') return fileName;
  char folder[kZmkPathMax] = {};
  if (volume != 0 && zmk_getWDPath(volume, folder, sizeof folder) == 0) return WithSlash(folder) + fileName;
  return fileName;
}

void NameCallback(int32_t kind, int32_t value, int32_t type, const char* label, char* text) {
  FormatReaderMessage(kind, value, type, label, text, 256);
}

void ReportNotConverted(const std::string& path) {
  char text[1200];
  std::snprintf(text, sizeof text, "The VDA file \"%s\" could not be converted: nothing was imported.",
                path.c_str());
  SolidAlert(text);
}

}  // namespace

void SetVdaModuleFolder(const char* folder) { gModuleFolder = folder ? folder : ""; }

int32_t VdaStopRequested() {
  // The module may call this in a tight loop: the event queue is looked at every 20 ticks at
  // most, and only while long computations may be stopped at all.
  if (!InterruptMode()) return 0;
  const uint32_t now = TickCount();
  if (now - gLastStopPoll < kPollTicks) return 0;
  gLastStopPoll = now;
  return CheckUserAbort(0) ? 1 : 0;
}

int32_t VdaProgress(int32_t* stage, int32_t* percent) {
  const uint32_t now = TickCount();
  if (now - gLastSpin >= kPollTicks) {
    gLastSpin = now;
    SpinCursor(32);
  }
  // The conversion is the first half of the import; the reading of its IGES file the second.
  if (stage && percent) SetImportProgress(2, (*stage / 3.0 + *percent / 300.0) * 0.5, false);
  return 0;
}

char* VdaScramble(char* text) {
  if (!text) return text;
  for (size_t i = 0; text[i]; ++i) {
    const char x = char(text[i] ^ kVdaScrambleKey[i % kVdaScrambleKeyLength]);
    // A byte equal to its key character would end the text early; it is left as it is, so
    // that scrambling twice gives the text back.
    if (x != 0) text[i] = x;
  }
  return text;
}

int32_t VdaImportFile(const char* fileName, int16_t volume) {
  if (!fileName || !*fileName) return 0;
  SetCatVol();
  ModuleRef module = LoadModuleIn(ModuleFolder(), kVdaReaderModule);
  const auto process = module ? ModuleEntry<VdaProcessProc>(module, kVdaEntryName) : nullptr;
  if (!process) {
    if (module) FreeModule(module);
    // Silence would leave the user with nothing imported and no reason.
    ReportFormatNotAvailable("VDA");
    return 0;
  }
  const std::string vdaPath = FullPathOf(fileName, volume);
  const std::string sysFolder = SystemFilesFolder();
  const std::string igesPath = sysFolder + kVdaTempIgesName;
  char root[kZmkPathMax] = {};
  GetCatFolderPath(root, sizeof root);

  // The converter's result holds no points worth having (its points are construction points)
  // and nothing blanked.
  ImportFilter filter;
  LoadImportFilter(filter);
  filter.ImportPoints = 0;
  filter.ImportLines = filter.ImportArcs = filter.ImportConics = filter.ImportCurves = 1;
  filter.ImportSolids = 1;
  filter.IgnoreEntityStatus = 0;
  filter.ImportHidden = 0;

  RunPartFlowStep("ProcessPendingUpdates");
  OpenImportProgress();
  gLastStopPoll = gLastSpin = TickCount();
  const int32_t status =
      process(vdaPath.c_str(), igesPath.c_str(), root, VdaStopRequested, VdaProgress, VdaScramble);
  FreeModule(module);
  if (status != 0) {
    std::remove(igesPath.c_str());  // a half-written conversion is of no use to anyone
    CloseImportProgress();
    ReportNotConverted(vdaPath);
    return 0;
  }
  SetImportProgress(2, 0.5, true);
  int32_t result = 0;
  {
    IgesFileSource source;
    const std::string log = vdaPath + ".err";
    const char* slash = std::strrchr(vdaPath.c_str(), '/');
    const char* display = slash ? slash + 1 : vdaPath.c_str();
    if (source.open(igesPath.c_str())) result = IgesReadSource(source, display, log.c_str(), NameCallback, &filter);
    else ReportNotConverted(vdaPath);
  }
  std::remove(igesPath.c_str());
  CloseImportProgress();
  RunPartFlowStep("RefreshGeoWindow");
  return result;
}

bool ImportVdaKindFile(const char* path) { return VdaImportFile(path, 0) == 1; }
