#pragma once
// Where the tool store keeps its archives: the part's 'tool' resources (one tool each), the four
// default tools in the defaults file, a tool list resource file, the text for the secondary
// instance and one XML file per tool for other programs. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace QVTools {

class QV_MarskTool;

// Fills the part tools from the open part's 'tool' resources. A resource that cannot be read
// is kept byte for byte for the next save and named in a warning; the others still load.
// False when any failed.
bool LoadPartTools();
// Replaces the part's 'tool' resources by the part tools (after the unreadable ones kept by
// the load). Every text is built first: a failure leaves the old resources as they were.
void SavePartTools();
// The four default tools, from the defaults file or built; nothing when they are there.
void LoadDefaultTools();
// Default tool `id` of the defaults file (0, 100, 1, 101); null when absent or unreadable.
// The caller owns it.
QV_MarskTool* ReadDefaultTool(int16_t id);
void WriteDefaultTool(const QV_MarskTool* tool, int16_t id);
void SaveLastUsedAsDefault();
// The part tools of `slots` as 'tool' 0 of resource file `file`: 0 when written and added,
// 1 when the text could not be written or the resource could not be added.
int32_t SaveToolsToResFile(int16_t file, const int32_t* slots, int32_t count);
// Every part tool as one tool list in a new handle (UTF-8); false on any failure.
bool ExportToolsText(Handle* out);
// Replaces the loaded tools by the tool list in h; false, with the loaded tools unchanged,
// when it cannot be read.
bool ImportLoadedTools(Handle h);
// "tool_output0.xml", "tool_output1.xml", ... in `folder`, one part tool each, one byte per
// character (characters above 255 cannot be written there).
void SaveToolsToXMLFiles(const char* folder);

// Adds to the part a copy of tool `source` of another part: srcTools is that part's tool list
// (16-bit little-endian entries by tool number, status in bits 15-14, cell in bits 13-0) and
// srcFile its open resource file holding the tools. The new tool takes the first free number
// from 1, or with keepNumber from `source` up to 999 and then from 1 below it; it is marked as
// placed by the import run. *added tells whether a tool was added. 0 when the source has no such
// tool, or when every number is in use: nothing is replaced, and the first such import of a run
// (until the tool marks are cleared) says so in an alert.
//
// With matchExisting a tool of the part that is the same tool (FindMatchingTool, the holders
// compared unless skipHolderCheck) and not yet placed by this run stands for it instead: it is
// marked and answered, and nothing is added. A new tool's turret group is brought into the
// machine's range and, in its own group, keeps the source's position when the group has it; a
// form lathe tool is oriented 6; it carries no attribute list of the other part. A new mill tool
// on a database holder takes the holder's record from this database; a new lathe tool off the
// database keeps the incoming insert angle (a lathe tool with a solid holder is looked up in the
// database's holder list for it first, and leaves the database when its holder is not there); a
// new drill keeps the incoming tip angle. The new tool is selected in the tool list.
int16_t ImportToolFromPart(int16_t srcFile, const std::vector<uint8_t>& srcTools, int16_t source,
                           bool* added, bool keepNumber = false, bool matchExisting = false,
                           bool skipHolderCheck = true);

}  // namespace QVTools
