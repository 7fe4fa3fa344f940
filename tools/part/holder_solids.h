#pragma once
// Holder solids beside a tool file: the solid a tool uses as its custom holder travels as our
// own body file "_solid_TH_temp_" + tool number + ".x_t" in the system-files folder. The files
// are shared by every running instance, so the last one to end removes them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace QVTools {
class QV_MarskTool;
}

std::string HolderSolidFileName(int32_t tool);  // no folder
std::string HolderSolidPath(int32_t tool);      // in the system-files folder

// What the application answers for the holder solid files. Empty: no other instance runs.
struct HolderSolidHooks {
  bool (*otherInstanceRunning)() = nullptr;
};
void SetHolderSolidHooks(const HolderSolidHooks& hooks);

// At exit: deletes every holder solid file of tool numbers 0 to 999 (with the body file's
// companion) unless another instance still runs. The number of files deleted.
int32_t DeleteTempSolidFiles();

// The clipboard format that names the instance that last wrote holder solid files: the 4-byte
// process id.
constexpr const char* kHolderSolidOwnerClipFormat = "MARSK_HWND";

// Writes solid's body as tool n's holder solid file (our body file, replaced only once
// complete). The solid selection is emptied on the way (the export writes what is selected).
// False, with nothing written, for a solid number below 1 or a failed export (which the
// exporter reports).
bool ExportHolderSolid(int32_t solid, int32_t tool);

// The compaction of a tool or process file: every active solid of the current solid group that
// no complete tool (status 2) holds as its custom holder solid is taken out of the body bag and
// deleted, and the part is marked changed. True when something was deleted.
// The compactor start mode reaches it as the shell's CompactPartHolderSolids.
bool PurgeOrphanHolderSolids();

// ---- The holder solid's shape --------------------------------------------------------------
// Holder solids are compared by the vertices of their bodies: for every face of every region,
// the X, Y and Z of each of its vertices in order; a face with fewer than 3 vertices adds both
// corners of each of its edges' boxes. Empty for a solid without a body.
std::vector<double> HolderShapeDescription(int32_t solid);
// The same of a body that is no solid of the part (yet).
std::vector<double> BodyShapeDescription(uint64_t body);
// The description of the part's solid, built once and then kept (the holder vertex cache).
const std::vector<double>& CachedHolderShape(int32_t solid);
void ClearHolderVertexCache();
// The same shape: as many values, each pair within 0.00005.
bool SameHolderShape(const std::vector<double>& a, const std::vector<double>& b);
// Both tools hold their custom holder as a solid (custom holder type 4) of the same shape; the
// second tool's description comes from the cache.
bool SameHolderSolid(const QVTools::QV_MarskTool* toolA, const QVTools::QV_MarskTool* toolB);
// The same with the first holder solid given as a body file (an incoming tool's, read from its
// tool file); false when the bytes hold no body.
bool SameHolderSolidBody(const std::vector<uint8_t>& bodyFile, const QVTools::QV_MarskTool* tool);

// ---- Holder solids inside tool files -----------------------------------------------------
// The files beside a tool file do not outlast the run (DeleteTempSolidFiles), so a tool file
// also carries each holder solid's body file as resource 'hsol' id = tool number.
ResType HolderSolidResType();
// Every tool in use whose custom holder is an existing solid: its holder solid file written
// (ExportHolderSolid) and its bytes added to the file, in place of any the file holds; the file
// keeps no 'hsol' of another number. With selectedOnly only the tools selected in the tool
// list count.
void WriteHolderSolidRecords(int16_t file, bool selectedOnly = false);
// Takes every 'hsol' out of the file (the open part keeps none after a tool file is written).
void RemoveHolderSolidRecords(int16_t file);
// The body file of source tool `source` of a tool file: its own 'hsol' record, else the file
// beside it. False when neither is there.
bool ReadHolderSolidBody(int16_t file, int32_t source, std::vector<uint8_t>& out);
// Tool n, just imported from source tool `source` of the file, with a custom holder solid:
// the part tool (not n) whose holder solid has the same shape lends its solid, otherwise the
// body becomes a solid of the part. The solid's number, or 0 (the tool then has no holder
// solid) when the file carries no readable body.
int32_t ImportHolderSolid(int16_t file, int32_t source, int32_t tool);

// Tool n gives up its custom holder solid (reference 0); with dropShape its lathe holder shape
// (the stored path under its cell) goes first. Nothing for a number without a tool.
void DropHolderSolid(int32_t tool, bool dropShape);
