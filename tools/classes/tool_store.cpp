#include "tools/classes/tool_store.h"

#include <atomic>
#include <map>
#include <utility>

#include "document/part_io.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"

namespace QVTools {

namespace {

struct ToolFactory {
  std::map<std::pair<int32_t, std::string>, ToolCreator> creators;
  bool builtInsRegistered = false;
};

struct ToolStore {
  std::map<int32_t, std::shared_ptr<QV_MarskTool>> partTools;
  int32_t lastUsedSlot = -1;
  std::shared_ptr<QV_MarskTool> millInch, millMetric, latheInch, latheMetric;
  std::map<int32_t, std::shared_ptr<QV_MarskTool>> loadedTools;
  std::vector<std::string> unreadableTools;
};

ToolStore& Store() {
  static ToolStore store;
  return store;
}

ToolFactory& GetToolFactory() {
  static ToolFactory factory;
  return factory;
}

bool PartInInches() { return GetPartUnits() != 0; }

QV_MarskTool* LatheDefault() {
  return (PartInInches() ? Store().latheInch : Store().latheMetric).get();
}
QV_MarskTool* MillDefault() { return (PartInInches() ? Store().millInch : Store().millMetric).get(); }

bool gToolStoreChanged = false;

// Moves on every change of which object a slot holds (and never back); with the table's stamp
// it keys the last number-to-tool answer.
std::atomic<uint64_t> gSlotsStamp{0};

// Every change of the slots is made through one of these, for one expression: the stamp moves
// before it (no answer kept from before is given after) and after it (no answer taken while it
// ran, say from the destructor of a tool it let go, outlives it).
class SlotsWrite {
 public:
  SlotsWrite() { gSlotsStamp.fetch_add(1, std::memory_order_relaxed); }
  ~SlotsWrite() { gSlotsStamp.fetch_add(1, std::memory_order_relaxed); }
  SlotsWrite(const SlotsWrite&) = delete;
  SlotsWrite& operator=(const SlotsWrite&) = delete;
  std::map<int32_t, std::shared_ptr<QV_MarskTool>>& Slots() const { return Store().partTools; }
};

// The last answer of GetTool. Its tool lives while its slot holds it, and any change of the slots
// moves the stamp, so a kept tool that was let go is never given.
struct KeptTool {
  int32_t n = -1;
  uint64_t entries = 0, slots = 0;
  QV_MarskTool* tool = nullptr;
};
// One a thread: a look-up on another thread neither reads a half-written answer nor overwrites
// this one.
constinit thread_local KeptTool gKeptTool;

}  // namespace

QV_MarskTool* GetToolFromIndex(int32_t slot) {
  auto it = Store().partTools.find(slot);
  return it == Store().partTools.end() ? nullptr : it->second.get();
}

namespace {
// Apart from GetTool, so that the kept answer is given without the look-up's set-up.
[[gnu::noinline]] QV_MarskTool* LookUpAndKeepTool(int32_t n, uint64_t entries) {
  const int32_t slot = GetToolCellIndex(n);
  QV_MarskTool* tool = slot < 0 ? nullptr : GetToolFromIndex(slot);
  gKeptTool = KeptTool{n, entries, gSlotsStamp.load(std::memory_order_relaxed), tool};
  return tool;
}
}  // namespace

QV_MarskTool* GetTool(int32_t n) {
  // Plug-ins pass these numbers: nothing outside the table is read.
  if (n < 0 || n >= kToolTableEntries) return nullptr;
  // The posting asks for the same tool at every step: the answer is kept while neither the
  // table's entries nor the slots changed.
  const uint64_t entries = ToolTableStamp();
  const uint64_t slots = gSlotsStamp.load(std::memory_order_relaxed);
  if (gKeptTool.n == n && gKeptTool.entries == entries && gKeptTool.slots == slots) {
    return gKeptTool.tool;
  }
  return LookUpAndKeepTool(n, entries);
}

uint64_t ToolSlotsStamp() { return gSlotsStamp.load(std::memory_order_relaxed); }

QV_MillTool* GetMillTool(QV_MarskTool* tool) { return dynamic_cast<QV_MillTool*>(tool); }
const QV_MillTool* GetMillTool(const QV_MarskTool* tool) {
  return dynamic_cast<const QV_MillTool*>(tool);
}
QV_MillTool* GetMillTool(int32_t n) { return GetMillTool(GetTool(n)); }
QV_LatheTool* GetLatheTool(QV_MarskTool* tool) { return dynamic_cast<QV_LatheTool*>(tool); }
const QV_LatheTool* GetLatheTool(const QV_MarskTool* tool) {
  return dynamic_cast<const QV_LatheTool*>(tool);
}
QV_LatheTool* GetLatheTool(int32_t n) { return GetLatheTool(GetTool(n)); }

qv_teToolClass GetToolClass(int32_t n) { return GetToolClass(static_cast<const QV_MarskTool*>(GetTool(n))); }

int32_t FindFreeToolSlot() {
  std::vector<bool> taken(kToolSlots, false);
  for (const auto& entry : Store().partTools) {
    if (entry.first >= 0 && entry.first < kToolSlots) taken[entry.first] = true;
  }
  // While unreadable tool resources are kept for the next save, a cell that a used table
  // entry names stays taken even without its tool: it may be the unreadable tool's, and a new
  // tool must not share it.
  if (!Store().unreadableTools.empty()) {
    for (int32_t n = 0; n < kToolTableEntries; ++n) {
      const int32_t cell = GetToolCellIndex(n);
      if (cell >= 0 && cell < kToolSlots) taken[cell] = true;
    }
  }
  for (int32_t slot = 0; slot < kToolSlots; ++slot) {
    if (!taken[slot]) return slot;
  }
  return -1;
}

void SetUnreadableToolResources(std::vector<std::string> resources) {
  Store().unreadableTools = std::move(resources);
}

const std::vector<std::string>& GetUnreadableToolResources() { return Store().unreadableTools; }

void SetLoadedTools(std::map<int32_t, std::shared_ptr<QV_MarskTool>> tools) {
  Store().loadedTools = std::move(tools);
}

std::vector<int32_t> GetPartToolSlots() {
  std::vector<int32_t> slots;
  for (const auto& entry : Store().partTools) slots.push_back(entry.first);
  return slots;
}

void PutToolAtSlot(int32_t slot, std::shared_ptr<QV_MarskTool> tool) {
  if (!tool) return;
  tool->SetCellIndex(slot);
  SlotsWrite().Slots()[slot] = std::move(tool);
}

void RegisterToolKind(qv_teToolTypes type, const std::string& name, ToolCreator creator) {
  if (creator) GetToolFactory().creators[{type, name}] = creator;
}

bool IsToolKindRegistered(qv_teToolTypes type, const std::string& name) {
  return GetToolFactory().creators.count({type, name}) != 0;
}

QV_MarskTool* CreateToolOfKind(qv_teToolTypes type, const std::string& name,
                               const QV_MarskTool* tmpl) {
  if (!ToolKindsRegistered()) RegisterToolKinds();
  auto it = GetToolFactory().creators.find({type, name});
  return it == GetToolFactory().creators.end() ? nullptr : it->second(tmpl);
}

void MarkToolKindsRegistered() { GetToolFactory().builtInsRegistered = true; }

bool ToolKindsRegistered() { return GetToolFactory().builtInsRegistered; }

int32_t CreateMarskTool(int32_t n, qv_teToolTypes type, const char* name,
                        const QV_MarskTool* tmpl) {
  const std::string kindName = name ? name : "";
  if (n < 1 || n >= kToolTableEntries) return -1;
  if (!ToolKindsRegistered()) RegisterToolKinds();
  // Checked before anything changes: without a creator or a free slot the old tool stays.
  if (!IsToolKindRegistered(type, kindName)) return -2;
  if (FindFreeToolSlot() < 0) return -3;

  const int32_t oldSlot = GetToolCellIndex(n);

  // A lathe shape path survives the replacement when the caller's template is of the same
  // class.
  CPath keep;
  const bool keepOpen = keep.open(2, -1);
  if (keepOpen && oldSlot >= 0 && HasLatheToolShapePath(n) && tmpl &&
      GetToolClass(tmpl) == GetToolClass(type)) {
    GetLatheToolShapePath(keep, n);
  }

  // The template: a lathe tool cannot seed a mill tool, the mill default of its units does.
  if (GetToolClass(type) == kMillClass && GetLatheTool(tmpl)) {
    tmpl = GetDefaultMillTool(tmpl->GetUnits() == kToolInch);
  } else if (!tmpl) {
    tmpl = GetLastUsedTool();
  }
  const qv_teToolTypes tmplType = tmpl ? tmpl->GetType() : kNoToolType;

  // Made before the table changes, so that a creator that fails leaves everything as it was.
  std::shared_ptr<QV_MarskTool> made(CreateToolOfKind(type, kindName, tmpl));
  if (!made) return -2;
  const int32_t slot = AssignToolCellIndex(n);
  made->SetCellIndex(slot);
  SlotsWrite().Slots()[slot] = made;
  Store().lastUsedSlot = slot;

  NotifyToolChanged(n);
  NoteCellCreated(slot);
  if (keepOpen && keep.count() > 0) StoreToolHolderPath(n, keep);
  if (keepOpen) keep.close();
  SetToolStatus(n, IsNonCuttingToolAtSlot(slot) ? 1 : 2);

  if (auto* lathe = GetLatheTool(made.get())) {
    const qv_LTlHolderType choice = lathe->GetHolderType();
    if (choice != 2 && choice != 3) {
      RefreshLatheToolHolder(n);
      if (lathe->GetHolderID() == -1.0 && CountFoundHolders(true) > 0) {
        lathe->SetHolderID(GetFoundHolderId(0, true));
      }
    }
    if (tmplType != type) lathe->InitValuesFromDB();
  }

  if (oldSlot >= 0) NoteCellReleased(oldSlot);
  qvi_TriggerToolCallback(7, n);
  return 0;
}

QV_MarskTool* GetLastUsedTool() {
  const bool lathePart = LathePart();
  if (Store().lastUsedSlot >= 0) {
    QV_MarskTool* tool = GetToolFromIndex(Store().lastUsedSlot);
    if (tool && (!GetLatheTool(tool) || lathePart)) return tool;
  }
  return lathePart ? LatheDefault() : MillDefault();
}

QV_MarskTool* GetLastUsedTool(int32_t n) {
  if (Store().lastUsedSlot >= 0) return GetLastUsedTool();
  if (!LathePart()) return MillDefault();
  const int32_t below = PrevValidTool(n);
  if (below > 0) {
    Store().lastUsedSlot = GetToolCellIndex(below);
    if (QV_MarskTool* tool = GetToolFromIndex(Store().lastUsedSlot)) return tool;
  }
  return LatheDefault();
}

qv_teToolTypes GetLastUsedToolType(int32_t n) {
  const QV_MarskTool* tool = GetLastUsedTool(n);
  return tool ? tool->GetType() : kNoToolType;
}

void SetLastUsedToolNumber(int32_t n) {
  const int32_t slot = GetToolCellIndex(n);
  if (slot >= 0 && GetToolFromIndex(slot)) Store().lastUsedSlot = slot;
}

int32_t GetLastUsedSlot() { return Store().lastUsedSlot; }

int32_t RemoveToolAtSlot(int32_t slot) {
  const int32_t removed = int32_t(SlotsWrite().Slots().erase(slot));
  if (removed) gToolStoreChanged = true;
  return removed;
}

bool ToolStoreChanged() { return gToolStoreChanged; }
void SetToolStoreChanged(bool changed) { gToolStoreChanged = changed; }

void ClearPartTools() {
  gToolStoreChanged = false;
  SlotsWrite().Slots().clear();
  Store().unreadableTools.clear();
  Store().lastUsedSlot = -1;
  Store().millInch.reset();
  Store().millMetric.reset();
  Store().latheInch.reset();
  Store().latheMetric.reset();
}

int32_t FindShankOwner(const QV_MillShank* shank) {
  if (!shank) return -1;
  for (const auto& [slot, tool] : Store().partTools) {
    const QV_MillTool* mill = GetMillTool(static_cast<const QV_MarskTool*>(tool.get()));
    if (mill && mill->GetShank() == shank) return FindToolByCellIndex(slot);
  }
  return -1;
}

QV_MarskTool* GetDefaultMillTool(bool inches) {
  return (inches ? Store().millInch : Store().millMetric).get();
}
QV_MarskTool* GetDefaultLatheTool(bool inches) {
  return (inches ? Store().latheInch : Store().latheMetric).get();
}

void SetDefaultTool(bool lathe, bool inches, std::shared_ptr<QV_MarskTool> tool) {
  auto& slot = lathe ? (inches ? Store().latheInch : Store().latheMetric)
                     : (inches ? Store().millInch : Store().millMetric);
  slot = std::move(tool);
}

bool IsNonCuttingToolAtSlot(int32_t slot) {
  const QV_MarskTool* tool = GetToolFromIndex(slot);
  return !tool || IsFormToolType(tool->GetType());
}

QV_MarskTool* GetLoadedTool(int32_t slot) {
  auto it = Store().loadedTools.find(slot);
  return it == Store().loadedTools.end() ? nullptr : it->second.get();
}

qv_teToolTypes MapMillToNewType(int32_t oldKind) {
  switch (oldKind) {
    case 0: case 1: case 2: case 19: return ToolType(oldKind);
    default: return kNoToolType;
  }
}

}  // namespace QVTools
