#pragma once
// The part's tools: one tool object per store slot (0 to 1997), found by tool number through
// the part's tool table, made by type from a template or from the last tool used, and the
// registry of tool kinds that turns a type into a new object. Main thread only.
#include <cstdint>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "tools/classes/tool_types.h"

namespace QVTools {

class QV_MarskTool;
class QV_MillTool;
class QV_LatheTool;
class QV_MillShank;

constexpr int32_t kToolSlots = 1998;

// Makes a new tool of a kind and, given a template, calls PreserveData with it.
using ToolCreator = QV_MarskTool* (*)(const QV_MarskTool* tmpl);

// The tool of number n (1 to 999); null when it has none, or n lies outside the table.
QV_MarskTool* GetTool(int32_t n);
QV_MarskTool* GetToolFromIndex(int32_t slot);
// Moves whenever a slot is given another tool, or none (and never back).
uint64_t ToolSlotsStamp();
QV_MillTool* GetMillTool(int32_t n);
QV_MillTool* GetMillTool(QV_MarskTool* tool);
const QV_MillTool* GetMillTool(const QV_MarskTool* tool);
QV_LatheTool* GetLatheTool(int32_t n);
QV_LatheTool* GetLatheTool(QV_MarskTool* tool);
const QV_LatheTool* GetLatheTool(const QV_MarskTool* tool);
// The class of tool n; 99 when there is no such tool.
qv_teToolClass GetToolClass(int32_t n);

// Makes a tool of (type, name) at tool number n, replacing the tool n had. 0 when made;
// non-zero, with nothing changed, when n is not a tool number (1 to 999), no creator is
// registered for (type, name) or every slot is taken.
int32_t CreateMarskTool(int32_t n, qv_teToolTypes type, const char* name,
                        const QV_MarskTool* tmpl);

QV_MarskTool* GetLastUsedTool();
QV_MarskTool* GetLastUsedTool(int32_t n);
qv_teToolTypes GetLastUsedToolType(int32_t n);
void SetLastUsedToolNumber(int32_t n);
int32_t GetLastUsedSlot();

int32_t RemoveToolAtSlot(int32_t slot);
void ClearPartTools();
// Set when a part tool is made, changed or removed; the part's tools are written when it is set.
bool ToolStoreChanged();
void SetToolStoreChanged(bool changed);
int32_t FindShankOwner(const QV_MillShank* shank);
int32_t FindFreeToolSlot();
QV_MarskTool* GetDefaultMillTool(bool inches);
QV_MarskTool* GetDefaultLatheTool(bool inches);
// Installs a default tool (the tool archives load them).
void SetDefaultTool(bool lathe, bool inches, std::shared_ptr<QV_MarskTool> tool);
bool IsNonCuttingToolAtSlot(int32_t slot);
QV_MarskTool* GetLoadedTool(int32_t slot);
// Puts a tool into the store under a slot, replacing what the slot held (the archives and
// tests); the tool's cell index becomes the slot.
void PutToolAtSlot(int32_t slot, std::shared_ptr<QV_MarskTool> tool);

// The part's 'tool' resources that could not be read, byte for byte: kept while the part is
// open and written back at the next save so that no unreadable tool is lost. Cleared with the
// part's tools.
void SetUnreadableToolResources(std::vector<std::string> resources);
const std::vector<std::string>& GetUnreadableToolResources();
// Replaces the tools read from the secondary instance.
void SetLoadedTools(std::map<int32_t, std::shared_ptr<QV_MarskTool>> tools);
// The slots that hold a part tool, ascending.
std::vector<int32_t> GetPartToolSlots();

void RegisterToolKind(qv_teToolTypes type, const std::string& name, ToolCreator creator);
bool IsToolKindRegistered(qv_teToolTypes type, const std::string& name);
QV_MarskTool* CreateToolOfKind(qv_teToolTypes type, const std::string& name,
                               const QV_MarskTool* tmpl);
// Registers the built-in kinds (tools/kinds/register_kinds.cpp) and marks the factory ready.
void RegisterToolKinds();
void MarkToolKindsRegistered();
bool ToolKindsRegistered();

// The tool type of an old part's mill kind: 0, 1, 2 and 19 keep their number, every other
// kind has no counterpart (999).
qv_teToolTypes MapMillToNewType(int32_t oldKind);

}  // namespace QVTools
