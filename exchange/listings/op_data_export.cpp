/*
 * Writes the selected operations out as text. The stock export takes a chosen path, writes the
 * target solid as an STL first, then the stock box, one tool line per complete operation and the
 * moves of those operations. Tools and moves follow the same ascending operation order, which is
 * what lets a plain counter stand for the tool number. If writing fails once the file is open,
 * both files are removed. The data export makes the chosen folder current, writes a summary and
 * listings for the selected operations whatever their status, and then goes back to the earlier
 * folder.
 */
#include "exchange/listings/op_data_export.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_tile_list_state.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "document/partio/file_dialogs.h"
#include "exchange/listings/toolpath_listings.h"
#include "geometry/arc_measures.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/exchange/stl_files.h"
#include "solids/table/modeller_startup.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"

namespace {

// Both hooks start out null and are tested before they are called, so the exports also work when
// nothing has been set.
OpDataExportHooks gHooks;
constexpr int16_t kLastOp = 16000;
constexpr int16_t kFileTexts = 6;
constexpr int16_t kOpDataTypeText = 26;
constexpr int16_t kStockTypeText = 31;
constexpr int16_t kPromptText = 48;
// A radius up to this size counts as none, and two radii this close count as equal.
constexpr double kSmallRadius = 0.00005;

// Scans the operation numbers upwards, so the result is in ascending order. The stock file depends
// on that: its tool lines and its move sections are matched by position.
std::vector<int16_t> SelectedOps(bool completeOnly) {
  std::vector<int16_t> ops;
  for (int16_t op = 1; op <= kLastOp; ++op)
    if (IsOpTileSelected(op) && (!completeOnly || GetOpStatus(op) == 2)) ops.push_back(op);
  return ops;
}

std::string Text(int16_t item) {
  // Zeroed first, so a lookup that writes nothing gives an empty string.
  char text[256] = {};
  getlocalresstr(text, kFileTexts, item);
  return text;
}

// The chosen folder and name; false when cancelled or the dialog module is missing (then the
// alert says so).
bool ChooseFile(bool stock, std::string& folder, std::string& name) {
  const FileDialogEntries& e = GetFileDialogEntries();
  if (!e.doSaveAs) {
    OK_Alert(kReinstallMessage);
    return false;
  }
  const std::string ext = stock ? "lwn" : "txt";
  const std::string filters = Text(stock ? kStockTypeText : kOpDataTypeText) + " (*." + ext + ")|*." + ext + "|";
  // The part's file name is a length-prefixed string: byte 0 holds the count and the text starts
  // at byte 1, with no terminator to rely on.
  std::string base(reinterpret_cast<const char*>(rPart.fileName + 1), rPart.fileName[0]);
  // Cuts at the last dot, so "part.v2.abc" is offered as "part.v2". StlPathFor cuts at the first
  // dot instead.
  if (const size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  char folderText[512] = {}, nameText[256] = {};
  // A current folder that does not fit the buffer leaves the dialog without a starting folder.
  if (getcwd(folderText, sizeof folderText) == nullptr) folderText[0] = 0;
  std::snprintf(nameText, sizeof nameText, "%s", base.c_str());
  TakeScriptFileDialogAnswer();
  int32_t index = 1;
  void* owner = gHooks.ownerWindow ? gHooks.ownerWindow() : nullptr;
  // Zero from the dialog means a file was chosen. An empty name or folder is treated as a cancel,
  // which also makes the back() below valid.
  if (e.doSaveAs(Text(kPromptText).c_str(), folderText, nameText, filters.c_str(), &index, owner,
                 ValidateSaveAsTarget, nullptr) != 0 ||
      !nameText[0] || !folderText[0])
    return false;
  folder = folderText;
  if (folder.back() != '/') folder += '/';
  name = nameText;
  return true;
}

// The STL beside the stock file: its name up to the first "." with ".stl".
std::string StlPathFor(const std::string& path) {
  // The search for the dot starts after the last slash, so dots in folder names do not count:
  // "/a.b/part.v2.lwn" gives "/a.b/part.stl".
  const size_t slash = path.rfind('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.find('.', nameAt);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ".stl";
}

// The folder current for the listings, the previous one back at the end.
class FolderScope {
 public:
  explicit FolderScope(const std::string& folder) {
    // An empty saved_ marks that the earlier folder is unknown; the destructor then leaves the
    // current folder as it is.
    if (getcwd(saved_, sizeof saved_) == nullptr) saved_[0] = 0;
    ok_ = chdir(folder.c_str()) == 0;
  }
  ~FolderScope() {
    if (ok_ && saved_[0] && chdir(saved_) != 0) saved_[0] = 0;
  }
  bool ok() const { return ok_; }

 private:
  char saved_[4096];
  bool ok_ = false;
};

}  // namespace

void SetOpDataExportHooks(const OpDataExportHooks& hooks) { gHooks = hooks; }

// Reduces a mill tool to ball, bull or flat by its type and, for the types that allow several
// shapes, by comparing the corner radius with the tool radius. The three measures are filled in
// whatever the kind.
MillToolShape ClassifyMillToolShape(const QVTools::QV_MillTool& tool) {
  MillToolShape s;
  s.radius = tool.GetRad(true);
  s.cornerRadius = tool.GetCornerRad(true);
  s.fluteLength = tool.GetFluteLen(true);
  // A tool without a usable radius keeps the default kind 3, undefined.
  if (s.radius < kSmallRadius) return s;
  switch (int32_t(tool.GetType())) {
    case 2:
      s.kind = 0;
      break;
    case 6: case 7: case 8: case 10: case 11: case 15: case 17:
      s.kind = 2;
      break;
    case 0: case 1: case 3: case 4: case 5: case 9: case 12: case 13: case 14: case 16:
      // With radius 5, a corner radius of 0 is flat, 1 is bull and 5 or more is ball. The zero
      // test must come first: bull is what remains once both limits are ruled out.
      if (s.cornerRadius <= kSmallRadius) s.kind = 2;
      else if (std::fabs(s.cornerRadius - s.radius) <= kSmallRadius || s.cornerRadius > s.radius) s.kind = 0;
      else s.kind = 1;
      break;
    default:
      // Form tools (round-over, lollipop, dovetail, ...) have no shape a simulation could take:
      // a wrong one would show gouges or stock that are not there.
      s.kind = 3;
      break;
  }
  return s;
}

bool WriteToolDefinitions(std::FILE* f, int16_t* badOp) {
  std::fprintf(f, "# tool definition, and selection (zero based)\n");
  for (int16_t op : SelectedOps(true)) {
    const int32_t tool = GetOpTool(op);
    // The mill accessor is used for tools of the mill class; another class gives null and ends the
    // section.
    const QVTools::QV_MillTool* mill =
        QVTools::GetToolClass(tool) == QVTools::kMillClass ? QVTools::GetMillTool(tool) : nullptr;
    // Lines already written stay in the file, so the caller has to discard it on false, as
    // WriteStockDefinition does.
    if (!mill) {
      if (badOp) *badOp = op;
      return false;
    }
    const MillToolShape s = ClassifyMillToolShape(*mill);
    switch (s.kind) {
      case 0: std::fprintf(f, "TOOLBALL %.7f %.7f\n", s.radius, s.fluteLength); break;
      case 1: std::fprintf(f, "TOOLBULL %.7f %.7f %.7f\n", s.radius, s.cornerRadius, s.fluteLength); break;
      case 2: std::fprintf(f, "TOOLFLAT %.7f %.7f\n", s.radius, s.fluteLength); break;
      // An undefined shape still takes up a line and is no failure. Leaving it out would shift the
      // position of the tools after it.
      default: std::fprintf(f, "TOOL IS NOT DEFINED!!!\n"); break;
    }
  }
  std::fprintf(f, "\n");
  return true;
}

bool WriteOpToolMoves(int16_t op, std::FILE* f, int16_t& toolCounter) {
  trOpInfo info;
  const bool haveInfo = GetOpInfo(&info, op) != nullptr;
  std::fprintf(f, "# toll. used in the operation\n");
  // The operation's own tolerance is used for type 4 alone, and then if its info could be read;
  // otherwise the fixed 0.001 stands.
  if (haveInfo && GetMOpType(op) == 4) std::fprintf(f, "TOLERANCE %.7f\n", info.get(OpInfoCommon::kTolerance));
  else std::fprintf(f, "TOLERANCE 0.001\n");
  std::fprintf(f, "\n");
  // The caller starts the counter at -1, so the first operation selects tool 0. It advances per
  // operation, not per distinct tool, just as the definitions have one line per operation even
  // when two share a tool.
  ++toolCounter;
  std::fprintf(f, "TOOLSEL %d\n\n", int(toolCounter));
  std::fprintf(f, "# beginning of the toolPath\n");
  const int16_t slot = GetOpDataIndex(op);
  CPath path;
  // Without a stored path the section still has its tolerance and tool selection, followed by no
  // moves.
  if (slot >= 0 && StoredPathExists(0, slot) && path.open(0, slot)) {
    bool started = false;
    CFeature e;
    for (int32_t i = 0, n = path.count(); i < n; ++i) {
      if (!path.get_raw(i, e)) continue;
      const int32_t type = e.type;
      const TPt3d s = e.start(), end = e.end();
      const bool cut = type == 1 || type == 32 || type == 2;
      // A cut line gives its end point alone, so the first cut needs its start stated. Later cuts
      // continue from the position the previous line left.
      if (cut && !started) {
        std::fprintf(f, "TOOLAT %.7f %.7f %.7f\n", s.x, s.y, s.z);
        started = true;
      }
      if (type == 1 || type == 32) {
        std::fprintf(f, "CUTTO %.7f %.7f %.7f\n", end.x, end.y, end.z);
      } else if (type == 3 || type == 33) {
        std::fprintf(f, "TOOLAT %.7f %.7f %.7f\n", end.x, end.y, end.z);
      } else if (type == 2) {
        const FeatCircle& c = e.u.std_feat.feat_type.acircle;
        const TPt3d centre{c.centre[0], c.centre[1], c.centre[2]};
        // The sweep is turned from radians into degrees, and direction 0 changes its sign: pi/2 is
        // written as 90, or as -90 for direction 0.
        double angle = SweepAngle3Pt(s, centre, end, c.direction) * 180.0 / M_PI;
        if (c.direction == 0) angle = -angle;
        // A full circle: its ends meet.
        if ((end - s).length() < 0.00005) angle = 360;
        std::fprintf(f, "RCUT %lf %.7f %.7f %.7f\n", angle, centre.x, centre.y, centre.z);
      }
    }
  }
  std::fprintf(f, "\n");
  return true;
}

bool WriteStockDefinition(const std::string& path) {
  const std::vector<int16_t> ops = SelectedOps(true);
  if (ops.empty()) return false;
  const std::string stl = StlPathFor(path);
  // The STL comes first, so a solid that cannot be exported leaves no stock file behind. From here
  // on, each failing exit has to remove the STL too.
  if (!WriteSingleSolidAsciiSTL(stl.c_str())) return false;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    std::remove(stl.c_str());
    return false;
  }
  CBox3d box;
  // One box serves the whole file, taken from the work piece of the first operation.
  const int32_t wp = GetOpWorkpiece(ops.front());
  if (!gHooks.workpieceStockBox || !gHooks.workpieceStockBox(wp, box)) box = CBox3d{{0, 0, 0}, {0, 0, 0}};
  std::fprintf(f, "# stock definition (minX, minY, minZ, maxX, maxY, maxZ)\n");
  std::fprintf(f, "INITBX %.7f %.7f %.7f %.7f %.7f %.7f\n", box.min.x, box.min.y, box.min.z, box.max.x, box.max.y,
               box.max.z);
  std::fprintf(f, "\n");
  std::fprintf(f, "# stl file that represent the solid (target)\n# parameters:\n");
  std::fprintf(f, "#     0-stock, 1-fixture, 2-target\n#     0-ASCII format, 1-binary format\n");
  std::fprintf(f, "#     0-open stl, 1-closed stl\n");
  // By the legend just written, 2 0 1 means target, ASCII and closed.
  std::fprintf(f, "STLSOLID 2 0 1 1.0e-6 1.0e-4 %s\n\n", stl.c_str());
  int16_t badOp = 0;
  bool ok = WriteToolDefinitions(f, &badOp);
  if (ok) {
    // One counter runs through the operations in the order WriteToolDefinitions listed them; a
    // different order here would select the wrong tools.
    int16_t counter = -1;
    for (int16_t op : ops) WriteOpToolMoves(op, f, counter);
  }
  ok = std::ferror(f) == 0 && std::fclose(f) == 0 && ok;
  if (!ok) {
    // A simulation must get the whole file or none: a cut one would run on missing moves.
    std::remove(path.c_str());
    std::remove(stl.c_str());
    char text[512];
    // badOp is set by the tool section alone, so above 0 it tells a wrong tool from a failed
    // write.
    if (badOp > 0)
      std::snprintf(text, sizeof text,
                    "The tool of operation %d is not a mill tool: no stock definition was written.", int(badOp));
    else
      std::snprintf(text, sizeof text, "The stock definition \"%s\" could not be written whole.", path.c_str());
    SolidAlert(text);
  }
  return ok;
}

void ExportStockDefinition() {
  std::string folder, name;
  if (!ChooseFile(true, folder, name)) return;
  // ChooseFile ends the folder with a slash, so plain joining gives the full path.
  WriteStockDefinition(folder + name);
}

void WriteOpStatusLine(std::FILE* f, int16_t op) {
  switch (GetOpStatus(op)) {
    case 0: std::fprintf(f, "\tOperation is EMPTY\n"); break;
    case 1: std::fprintf(f, "\tOperation is INCOMPLETE\n"); break;
    case 2: std::fprintf(f, "\tOperation is COMPLETE\n"); break;
    default: break;
  }
}

void WriteOpSummaryFile(int16_t op, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return;
  std::fprintf(f, "Operation #%d\n", int(op));
  WriteOpStatusLine(f, op);
  trOpInfo info;
  // The modification bits are read for machine type 0 and kinds 0 to 4; other operations get just
  // the number and status lines.
  if (GetOpInfo(&info, op) && info.machineType() == 0 && info.kind() >= 0 && info.kind() <= 4) {
    const uint8_t bits = info.get(OpInfoMill::ModBitsField(info));
    // ORIGINAL excludes the other three, while those can appear together, one line each.
    if (!BitTst(&bits, OpInfoMill::kModReversed) && !BitTst(&bits, OpInfoMill::kModReordered) &&
        !BitTst(&bits, OpInfoMill::kModScaled)) {
      std::fprintf(f, "\tToolpath ORIGINAL\n");
    } else {
      if (BitTst(&bits, OpInfoMill::kModReversed)) std::fprintf(f, "\tToolpath REVERSED\n");
      if (BitTst(&bits, OpInfoMill::kModReordered)) std::fprintf(f, "\tToolpath REORDERED\n");
      if (BitTst(&bits, OpInfoMill::kModScaled)) std::fprintf(f, "\tToolpath SCALED\n");
    }
    if (info.kind() == 0) {
      static const char* const kCycles[] = {
          "FI-RO", "FI-FO", "Tap", "Rigid Tap", "Peck, Full Out", "Peck, Chip Breaker", "eFIStopOffWallRO ????",
          "eFIStopRO ????", "eBackBore ????", "eFIStopManOut ????", "eFIRIFIRO ????", "eRIRO ????",
          "Rough Mill Bore", "Finish Mill Bore", "CustomDrillCycle", "Helix Bore"};
      std::fprintf(f, "\tMILL-DRILING\n");
      const int32_t cycle = info.get(OpInfoDrill::kCycle);
      // A cycle number outside the 16 names drops its name line, but the drilling values still
      // follow.
      if (cycle >= 0 && cycle < 16) std::fprintf(f, "\t\t%s\n", kCycles[cycle]);
      std::fprintf(f, "\t\tDwell %.7f\n", info.get(OpInfoDrill::kDwell));
      std::fprintf(f, "\t\tPeck %.7f\n", info.get(OpInfoDrill::kPeckDepth));
      std::fprintf(f, "\t\tEntry Feed %.7f\n", info.get(OpInfoDrill::kEntryFeed));
      std::fprintf(f, "\t\tClearance %.7f\n", info.get(OpInfoDrill::kPeckClear));
      std::fprintf(f, "\t\tRetract %.7f\n", info.get(OpInfoDrill::kPeckRetract));
      std::fprintf(f, "\t\tTap Percent %.7f\n", info.get(OpInfoDrill::kTapPercent));
      std::fprintf(f, info.get(OpInfoDrill::kPositiveApproach) ? "\t\tPositive Approach\n" : "\t\tAny Approach\n");
      std::fprintf(f, info.get(OpInfoDrill::kRetractPlane) == 1 ? "\t\tRetract to CP1\n" : "\t\tRetract to CP2\n");
    }
  }
  std::fclose(f);
}

void WriteOpDataFiles(const std::string& folder, const std::string& listingName) {
  // Must outlive the loop: the summary is opened by its bare name and so lands in whatever folder
  // is current.
  FolderScope here(folder);
  if (!here.ok()) return;
  for (int16_t op : SelectedOps(false)) {
    WriteOpSummaryFile(op, kOpSummaryName);
    WriteOpToolpathListings(op, listingName);
  }
}

void ExportOpDataTxt() {
  std::string folder, name;
  if (!ChooseFile(false, folder, name)) return;
  WriteOpDataFiles(folder, name);
}
