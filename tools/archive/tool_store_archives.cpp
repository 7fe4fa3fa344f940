// The tool store's archives on their carriers. Every archive is built in memory: no temporary
// file and no change of the current folder; the bytes that land in resources and files are
// the archive's UTF-8 (one byte per character in the files for other programs).
#include "tools/archive/tool_store_archives.h"

#include "tools/holders/holder_database.h"
#include "tools/holders/holder_outlines.h"
#include "tools/holders/lathe_holder_data.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_marks.h"
#include "tools/part/tool_matching.h"
#include "tools/part/tool_table.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <new>
#include <vector>

#include "geometry/machine_def_seam.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/res_access.h"
#include "tools/archive/tool_archive.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"

namespace QVTools {

namespace {

constexpr ResType kToolRes = FourCC("tool");

void DebugOut(const char* where, const std::string& what) {
  KvLogDebug("%s: %s", where, what.c_str());
}

std::string HandleBytes(Handle h) {
  const Size n = GetHandleSize(h);
  if (n <= 0 || !*h) return std::string();
  return std::string(*h, static_cast<size_t>(n));
}

Handle BytesHandle(const std::string& bytes) {
  Handle h = NewHandle(static_cast<Size>(bytes.size()));
  if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// A one-entry (or more) tool list as UTF-8; false with the archive's text in error.
bool ListBytes(const ToolListOut& tools, std::string& bytes, std::string& error) {
  std::wstring text;
  if (WriteToolArchive(tools, text, error) != 0) return false;
  bytes = ToolTextToUtf8(text);
  return true;
}

ToolListOut PartToolList(const std::vector<int32_t>& slots) {
  ToolListOut list;
  for (int32_t slot : slots) {
    if (const QV_MarskTool* tool = GetToolFromIndex(slot)) list[slot] = tool;
  }
  return list;
}

// Adds bytes as resource 'tool' id to file; noErr when added.
OSErr AddToolRes(int16_t file, int16_t id, const std::string& bytes) {
  Handle h = BytesHandle(bytes);
  if (!h) return memFullErr;
  const OSErr err = AddResToFile(h, file, kToolRes, id, "");
  if (err != noErr) DisposeHandle(h);
  return err;
}

}  // namespace

namespace {

// Set when a 'tool' resource of the part could not even be copied to be kept: a save would then
// lose it, so the part's tool resources are left as they are until the part is read again.
bool gToolResourcesNotKept = false;

// Every 'tool' resource of a file read into tools by slot (a later resource naming the same slot
// wins); the resources that cannot be read are kept byte for byte with their ids.
bool ReadToolResources(int16_t file, std::map<int32_t, std::shared_ptr<QV_MarskTool>>& read,
                       std::vector<std::string>& unreadable, std::vector<int32_t>& unreadableIds,
                       const char* caller, bool* allKept = nullptr) {
  const int16_t n = CountResInFile(file, kToolRes);
  bool ok = true;
  for (int16_t i = 1; i <= n; ++i) {
    Handle h = nullptr;
    if (GetIndResFromFile(file, kToolRes, i, true, &h) != noErr || !h) continue;
    std::string bytes;
    try {
      bytes = HandleBytes(h);
    } catch (const std::bad_alloc&) {
      ReleaseResource(h);
      DebugOut(caller, "not enough memory to read the tool archive");
      if (allKept) *allKept = false;
      ok = false;
      continue;
    }
    int16_t id = 0;
    ResType type = 0;
    GetResInfo(h, &id, &type, nullptr);
    ReleaseResource(h);
    ToolListIn tools;
    std::string error;
    if (ReadToolArchiveBytes(bytes.data(), bytes.size(), tools, error) != 0) {
      // Kept as it is, and the later resources still read.
      DebugOut(caller, error);
      unreadable.push_back(std::move(bytes));
      unreadableIds.push_back(id);
      ok = false;
      continue;
    }
    for (auto& [slot, tool] : tools) read[slot] = std::shared_ptr<QV_MarskTool>(std::move(tool));
  }
  return ok;
}

}  // namespace

bool LoadPartTools() {
  const int16_t file = refnums.docRefNum;
  std::map<int32_t, std::shared_ptr<QV_MarskTool>> read;
  std::vector<std::string> unreadable;
  std::vector<int32_t> unreadableIds;
  bool allKept = true;
  const bool ok = ReadToolResources(file, read, unreadable, unreadableIds, "LoadPartTools", &allKept);
  gToolResourcesNotKept = !allKept;
  ClearPartTools();
  for (auto& [slot, tool] : read) PutToolAtSlot(slot, std::move(tool));
  if (!unreadable.empty()) {
    std::string ids;
    for (int32_t id : unreadableIds) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    OK_Alert("Some tools of this part could not be read and are kept unchanged:",
             ("'tool' resources " + ids).c_str());
  }
  SetUnreadableToolResources(std::move(unreadable));
  return ok;
}

void SavePartTools() {
  const int16_t file = refnums.docRefNum;
  if (gToolResourcesNotKept) {
    DebugOut("SavePartTools", "a tool resource of the part could not be kept: the tools are left as they were");
    return;
  }
  // Every text first: the old resources go only when all the new ones exist. The kept
  // unreadable ones come first, so that a rewritten tool (a later index) wins a shared slot.
  std::vector<std::string> texts = GetUnreadableToolResources();
  for (int32_t slot : GetPartToolSlots()) {
    std::string bytes, error;
    if (!ListBytes(PartToolList({slot}), bytes, error)) {
      DebugOut("SavePartTools", error);
      return;
    }
    texts.push_back(std::move(bytes));
  }
  if (DeleteAllResOfType(file, kToolRes, false) != noErr) {
    DebugOut("SavePartTools", "the old tool resources could not be removed");
    return;
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    if (const OSErr err = AddToolRes(file, int16_t(i), texts[i]); err != noErr) {
      DebugOut("SavePartTools", "resource not added: " + std::to_string(err));
      break;
    }
  }
  UpdateResFile(file);
}

QV_MarskTool* ReadDefaultTool(int16_t id) {
  Handle h = nullptr;
  if (GetResFromFile(refnums.defaultRefNum, kToolRes, id, true, &h) != noErr || !h) return nullptr;
  std::string bytes;
  try {
    bytes = HandleBytes(h);
  } catch (const std::bad_alloc&) {
    bytes.clear();
    DebugOut("ReadDefaultTool", "not enough memory to read the tool archive");
  }
  ReleaseResource(h);
  if (bytes.empty()) return nullptr;
  std::unique_ptr<QV_MarskTool> tool;
  std::string error;
  if (ReadSingleToolArchiveBytes(bytes.data(), bytes.size(), tool, error) != 0) {
    DebugOut("ReadDefaultTool", error);
    return nullptr;
  }
  return tool.release();
}

void WriteDefaultTool(const QV_MarskTool* tool, int16_t id) {
  if (!tool) return;
  std::wstring text;
  std::string error;
  if (WriteSingleToolArchive(tool, text, error) != 0) {
    DebugOut("WriteDefaultTool", error);
    return;
  }
  const int16_t file = refnums.defaultRefNum;
  DeleteResFromFile(file, kToolRes, id, false);
  if (const OSErr err = AddToolRes(file, id, ToolTextToUtf8(text)); err != noErr) {
    DebugOut("WriteDefaultTool", "resource not added: " + std::to_string(err));
    return;
  }
  UpdateResFile(file);
}

namespace {

// Chooses the holder of a lathe default in the holder database: the first holder found for its
// kind, size code and the shank of turret group 1 (kept in metres, wanted in inches).
void ChooseDefaultHolder(QV_LatheTool* lathe) {
  const double shankInches = GetTG1ShankSize() * 1000.0 / 25.4;
  FindLatheHolders(lathe->GetHolderType(), lathe->GetType() - 200, lathe->GetSizeEnum(),
                   shankInches, 0, ToolGeoTolerance());
  if (CountFoundHolders(true) > 0) lathe->SetHolderID(GetFoundHolderId(0, true));
}

// Holder data of a lathe default: no tool block, shank size and F dimension both the shank.
void SetDefaultHolderData(QV_LatheTool* lathe, double shank) {
  lathe->SetHolderDataAllowToolBlock(false);
  lathe->SetHolderDataShankSize(shank);
  lathe->SetHolderDataFDim(shank);
}

std::shared_ptr<QV_MarskTool> BuildInchMill() {
  auto* tool = GetMillTool(CreateToolOfKind(ToolType(0), "", nullptr));
  if (!tool) return nullptr;
  tool->SetUnits(1);
  tool->SetTG(1);
  tool->SetMaterial(1);
  tool->SetSpindleDir(0);
  tool->SetUseID(false);
  tool->SetID(1);
  tool->SetNumFlutes(2);
  tool->SetOptions(false);
  tool->SetHolderType(2);
  tool->SetLen(1.0);
  tool->SetFluteLen(0.5);
  tool->SetRad(0.25);
  tool->SetStickOutLen(1.0);
  tool->SetUseSubPos(false);
  tool->SetSubPos(0);
  tool->SetOrientation(3);
  tool->SetCustomHolderType(0);
  return std::shared_ptr<QV_MarskTool>(tool);
}

std::shared_ptr<QV_MarskTool> BuildMetricMill(const QV_MarskTool* inch) {
  auto* tool = GetMillTool(CreateToolOfKind(ToolType(0), "", inch));
  if (!tool) return nullptr;
  tool->SetUnits(0);
  tool->SetLen(25.4);
  tool->SetRad(6.35);
  tool->SetFluteLen(12.7);
  return std::shared_ptr<QV_MarskTool>(tool);
}

std::shared_ptr<QV_MarskTool> BuildInchLathe(const QV_MarskTool* inchMill) {
  auto* tool = GetLatheTool(CreateToolOfKind(ToolType(200), "", inchMill));
  if (!tool) return nullptr;
  tool->SetUnits(1);
  tool->SetSize(0.5);
  tool->SetThickness(0.125);
  tool->SetLen(0.5);
  tool->SetTipRad(0.03125);
  tool->SetInsertAngle(0);
  tool->SetTipOffset(0);
  tool->SetOrientation(6);
  tool->SetHolderType(0);
  ChooseDefaultHolder(tool);
  tool->SetCutXPlus(true);
  tool->SetStickOutLen(GetLHolderLength(tool->GetHolderID()) / 2);
  tool->SetITNonStdAttachment(false);
  tool->SetRenderedHolderLen(4.0);
  SetDefaultHolderData(tool, GetTG1ShankSize() * 1000.0 / 25.4);
  return std::shared_ptr<QV_MarskTool>(tool);
}

std::shared_ptr<QV_MarskTool> BuildMetricLathe(const QV_MarskTool* inchLathe) {
  auto* tool = GetLatheTool(CreateToolOfKind(ToolType(200), "", inchLathe));
  if (!tool) return nullptr;
  tool->SetUnits(0);
  tool->SetSize(6.35);
  tool->SetThickness(2.38);
  tool->SetLen(6.35);
  tool->SetTipRad(0.1);
  ChooseDefaultHolder(tool);
  tool->SetRenderedHolderLen(101.6);
  SetDefaultHolderData(tool, GetTG1ShankSize() * 1000.0);
  return std::shared_ptr<QV_MarskTool>(tool);
}

std::shared_ptr<QV_MarskTool> ReadOrBuild(int16_t id,
                                          std::shared_ptr<QV_MarskTool> (*build)(const QV_MarskTool*),
                                          const QV_MarskTool* from) {
  if (QV_MarskTool* read = ReadDefaultTool(id)) return std::shared_ptr<QV_MarskTool>(read);
  return build(from);
}

}  // namespace

void LoadDefaultTools() {
  if (GetDefaultMillTool(true)) return;
  if (!ToolKindsRegistered()) RegisterToolKinds();
  auto millInch = ReadOrBuild(0, [](const QV_MarskTool*) { return BuildInchMill(); }, nullptr);
  auto millMetric = ReadOrBuild(100, BuildMetricMill, millInch.get());
  auto latheInch = ReadOrBuild(1, BuildInchLathe, millInch.get());
  auto latheMetric = ReadOrBuild(101, BuildMetricLathe, latheInch.get());
  SetDefaultTool(false, true, millInch);
  SetDefaultTool(false, false, millMetric);
  SetDefaultTool(true, true, latheInch);
  SetDefaultTool(true, false, latheMetric);
}

void SaveLastUsedAsDefault() {
  if (GetLastUsedSlot() < 0) return;
  const QV_MarskTool* last = GetLastUsedTool();
  if (!last) return;
  const bool lathe = GetLatheTool(last) != nullptr;
  const bool inches = last->GetUnits() == kToolInch;
  const int16_t id = int16_t((lathe ? 1 : 0) + (inches ? 0 : 100));
  std::shared_ptr<QV_MarskTool> copy(CreateToolOfKind(last->GetType(), "", last));
  if (!copy) return;
  copy->SetAttIndex(-1);
  WriteDefaultTool(copy.get(), id);
  SetDefaultTool(lathe, inches, std::move(copy));
}

int32_t SaveToolsToResFile(int16_t file, const int32_t* slots, int32_t count) {
  std::vector<int32_t> chosen;
  for (int32_t i = 0; slots && i < count; ++i) chosen.push_back(slots[i]);
  std::string bytes, error;
  if (!ListBytes(PartToolList(chosen), bytes, error)) {
    DebugOut("SaveToolsToResFile", error);
    return 1;
  }
  // A resource that could not be added is a failure the caller must hear of.
  if (const OSErr err = AddToolRes(file, 0, bytes); err != noErr) {
    DebugOut("SaveToolsToResFile", "resource not added: " + std::to_string(err));
    return 1;
  }
  return 0;
}

bool ExportToolsText(Handle* out) {
  if (!out) return false;
  *out = nullptr;
  std::string bytes, error;
  if (!ListBytes(PartToolList(GetPartToolSlots()), bytes, error)) return false;
  *out = BytesHandle(bytes);
  return *out != nullptr;
}

bool ImportLoadedTools(Handle h) {
  if (!h) return false;
  const std::string bytes = HandleBytes(h);
  ToolListIn tools;
  std::string error;
  if (ReadToolArchiveBytes(bytes.data(), bytes.size(), tools, error) != 0) {
    DebugOut("ImportLoadedTools", error);
    return false;
  }
  std::map<int32_t, std::shared_ptr<QV_MarskTool>> loaded;
  for (auto& [slot, tool] : tools) loaded[slot] = std::shared_ptr<QV_MarskTool>(std::move(tool));
  SetLoadedTools(std::move(loaded));
  return true;
}

namespace {
// The free number for an incoming tool: from `start` up to 999, then from 1 below it; 0 for none.
int32_t FreeToolNumberFrom(int32_t start) {
  if (start < 1 || start >= kToolTableEntries) start = 1;
  for (int32_t n = start; n < kToolTableEntries; ++n)
    if (GetToolTableStatus(n) == 0) return n;
  for (int32_t n = 1; n < start; ++n)
    if (GetToolTableStatus(n) == 0) return n;
  return 0;
}
// The angles an imported tool keeps of the incoming one. A lathe tool with a solid holder finds
// its holder in this database's list for it, and one whose holder is not listed (and is not the
// drawn kind) leaves the database; a tool not on a database holder keeps the insert angle the
// incoming tool had, which for a database holder is the holder's. Drills keep their tip angle.
void TakeOverImportedAngles(int32_t n, QV_MarskTool* made, const QV_MarskTool* incoming) {
  if (QV_LatheTool* lathe = GetLatheTool(made)) {
    if (HasSolidCustomHolder(incoming)) {
      LoadMatchingLatheHolders(n);
      if (lathe->GetHolderType() != 3 && !FindToolHolderIndex(n)) lathe->SetHolderType(2);
    }
    const int32_t type = lathe->GetHolderType();
    const QV_LatheTool* from = GetLatheTool(incoming);
    if (from && (type == 2 || type == 3 || type == 4)) lathe->SetInsertAngle(from->GetInsertAngle());
    return;
  }
  QV_Drill* drill = dynamic_cast<QV_Drill*>(made);
  const QV_Drill* from = dynamic_cast<const QV_Drill*>(incoming);
  if (drill && from) drill->SetTipAngle(from->GetTipAngle());
}
}  // namespace

int16_t ImportToolFromPart(int16_t srcFile, const std::vector<uint8_t>& srcTools, int16_t source,
                           bool* added, bool keepNumber, bool matchExisting, bool skipHolderCheck) {
  if (added) *added = false;
  const size_t at = size_t(source) * 2;
  if (source <= 0 || at + 2 > srcTools.size()) return 0;
  const uint16_t entry = uint16_t(srcTools[at] | (srcTools[at + 1] << 8));
  if ((entry >> 14) == 0) return 0;
  const int32_t cell = entry & 0x3FFF;
  std::map<int32_t, std::shared_ptr<QV_MarskTool>> read;
  std::vector<std::string> unreadable;
  std::vector<int32_t> ids;
  ReadToolResources(srcFile, read, unreadable, ids, "ImportToolFromPart");
  const auto it = read.find(cell);
  if (it == read.end() || !it->second) return 0;
  const QV_MarskTool* incoming = it->second.get();
  if (matchExisting) {
    int32_t level = 0;
    const int32_t e = FindMatchingTool(source, srcFile, incoming, &level, skipHolderCheck);
    if (level != 0 && e > 0 && GetToolMark(e) != kToolMarkImported) {
      SetToolMark(e, kToolMarkImported);
      return int16_t(e);
    }
  }
  // A tool in use is never replaced: with every number taken the tool is not brought in.
  const int32_t n = FreeToolNumberFrom(keepNumber ? source : 1);
  if (n == 0) {
    if (TakeImportFullAlert())
      OK_Alert("Every tool number from 1 to 999 is in use: the incoming tools could not be added.");
    return 0;
  }
  if (CreateMarskTool(n, incoming->GetType(), "", incoming) != 0) return 0;
  SetToolStatus(n, 2);
  // The new tool is the one the tool list shows chosen.
  SetToolSelected(n, true);
  if (QV_MarskTool* made = GetTool(n)) {
    // The other part's attribute list is not this part's.
    made->SetAttIndex(-1);
    if (QV_LatheTool* lathe = GetLatheTool(made); lathe && (lathe->GetType() == 215 || lathe->GetType() == 216))
      lathe->SetOrientation(6);
    // A database holder as this machine's database has it: its record read again and applied.
    // Without a database the tool keeps what it came with, and the user is not told once per tool.
    if (const QV_MillTool* mill = GetMillTool(made); mill && mill->GetHolderType() == 0 && IsHolderDBReady())
      UpdateToolHolderOutline(n);
    const int32_t groups = GetTGCount();
    int32_t tg = made->GetTG();
    if (tg < 1) tg = 1;
    if (groups > 0 && tg > groups) tg = groups;
    made->SetTG(tg);
    const int32_t pos = incoming->GetTGPos();
    if (tg == incoming->GetTG() && made->GetTGPos() != pos && pos >= GetTGMinToolPos(tg) &&
        pos <= GetTGMaxToolPos(tg))
      made->SetTGPos(pos);
    TakeOverImportedAngles(n, made, incoming);
  }
  SetToolMark(n, kToolMarkImported);
  if (added) *added = true;
  return int16_t(n);
}

void SaveToolsToXMLFiles(const char* folder) {
  if (!folder) return;
  int32_t k = 0;
  for (int32_t slot : GetPartToolSlots()) {
    std::wstring text;
    std::string error;
    if (WriteToolArchive(PartToolList({slot}), text, error) != 0) {
      DebugOut("SaveToolsToXMLFiles", error);
      return;
    }
    // One byte per character: a character above 255 has no byte and fails the file.
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
      if (static_cast<uint32_t>(c) > 255) {
        DebugOut("SaveToolsToXMLFiles", "character not representable in tool_output" +
                                            std::to_string(k) + ".xml");
        return;
      }
      narrow += static_cast<char>(c);
    }
    const std::filesystem::path path =
        std::filesystem::path(folder) / ("tool_output" + std::to_string(k) + ".xml");
    // Written beside the file and renamed over it: an old file stays whole on a failure.
    const std::filesystem::path temp = path.string() + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(narrow.data(), static_cast<std::streamsize>(narrow.size()));
      out.close();
      if (!out) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        DebugOut("SaveToolsToXMLFiles", "cannot write " + path.string());
        return;
      }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
      std::filesystem::remove(temp, ec);
      DebugOut("SaveToolsToXMLFiles", "cannot write " + path.string());
      return;
    }
    ++k;
  }
}

}  // namespace QVTools
