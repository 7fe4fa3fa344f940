#include "services/alerts.h"

#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/text_files.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr ResType kStrType = FourCC("STR ");
constexpr ResType kCultureTableType = FourCC("UTBL");
constexpr ResType kDefaultTableType = FourCC("WTBL");

// The pair last installed (the toolbox takes its own copy; this one answers
// InstalledUnicodeTable). Decoded from the resource, so the file may be closed afterwards.
std::vector<int32_t> gWindowsTable;
std::vector<int32_t> gMacTable;

// A table resource: 32-bit little-endian entries; a trailing partial entry is ignored.
std::vector<int32_t> DecodeTable(Handle h) {
  std::vector<int32_t> table;
  if (!h || !*h) return table;
  const size_t count = size_t(GetHandleSize(h)) / 4;
  const auto* p = reinterpret_cast<const unsigned char*>(*h);
  table.resize(count);
  for (size_t i = 0; i < count; ++i, p += 4)
    table[i] = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                       uint32_t(p[3]) << 24);
  return table;
}

void InstallTables(std::vector<int32_t> windowsSide, std::vector<int32_t> macSide) {
  SetWindowsUnicodeTable(windowsSide.empty() ? nullptr : windowsSide.data(),
                         int32_t(windowsSide.size()));
  SetMacUnicodeTable(macSide.empty() ? nullptr : macSide.data(), int32_t(macSide.size()));
  gWindowsTable.swap(windowsSide);
  gMacTable.swap(macSide);
}

// A resource of the language file, else of the wizard file.
Handle LanguageFileResource(ResType type, int16_t id) {
  Handle h = nullptr;
  {
    CResFileSaver language(refnums.lumStrRefNum, true);
    if (language.state() == 0) h = Get1Resource(type, id);
  }
  if (!h) {
    CResFileSaver wizard(refnums.wizardRefNum, true);
    if (wizard.state() == 0) h = Get1Resource(type, id);
  }
  return h;
}

// The text of a 'STR ' resource: a length byte and the characters.
bool CountedText(Handle h, char* out) {
  if (!h || !*h) return false;
  const Size size = GetHandleSize(h);
  if (size < 1) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(*h);
  const Size n = p[0];
  if (n + 1 > size) return false;
  std::memcpy(out, p + 1, size_t(n));
  out[n] = 0;
  return true;
}

// The table number kept for culture entry id: item id of 'STR#' 0 of the same file, in decimal.
bool TableNumber(int16_t entryId, int16_t* number) {
  char text[256];
  if (get1indstring(text, 0, entryId) != noErr) return false;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || value < INT16_MIN || value >= INT16_MAX) return false;
  *number = int16_t(value);
  return true;
}

}  // namespace

void UseCultureUnicodeTables() {
  const AlertShellHooks& hooks = GetAlertShellHooks();
  const int16_t saved = CurResFile();
  const std::string path = gTextFileRefs.resFolder + "utbls.rsc";
  const int16_t file = openresfile(path.c_str(), fsRdPerm);
  if (file < 0) return;

  char culture[256] = {};
  if (hooks.getCultureName && hooks.getCultureName(culture, sizeof culture) == 0) {
    culture[255] = 0;
    UseResFile(file);
    const int16_t count = Count1Resources(kStrType);
    for (int16_t i = 1; i <= count; ++i) {
      Handle h = Get1IndResource(kStrType, i);
      int16_t id = 0;
      ResType type = 0;
      Str255 name;
      GetResInfo(h, &id, &type, name);
      char text[256];
      if (!CountedText(h, text) || strcasecmp(text, culture) != 0) continue;
      int16_t number = -1;
      if (TableNumber(id, &number) && number != -1)
        InstallTables(DecodeTable(Get1Resource(kCultureTableType, number)),
                      DecodeTable(Get1Resource(kCultureTableType, int16_t(number + 1))));
      break;
    }
  }
  CloseResFile(file);
  if (saved != file) UseResFile(saved);
}

void UseDefaultUnicodeTables() {
  switch (ZMKGetUserDefaultLCID()) {
    case 1028:  // Chinese (Taiwan)
    case 1041:  // Japanese
    case 1042:  // Korean
    case 2052:  // Chinese (PRC)
      InstallTables({}, {});
      return;
    default:
      break;
  }
  InstallTables(DecodeTable(LanguageFileResource(kDefaultTableType, 0)),
                DecodeTable(LanguageFileResource(kDefaultTableType, 1)));
}

const int32_t* InstalledUnicodeTable(bool windowsSide, int32_t* count) {
  const std::vector<int32_t>& table = windowsSide ? gWindowsTable : gMacTable;
  if (count) *count = int32_t(table.size());
  return table.empty() ? nullptr : table.data();
}
