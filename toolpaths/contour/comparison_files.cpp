/*
 * Writes and reads back the plain-text reports of the engine comparison, and uses them to compute
 * marked runs a second time. The writers put out labels and values separated by blanks, and the
 * readers step through such text word by word, so changing the number of words in a label of
 * WriteContourRunBlock upsets the parsing in RecheckDifferentRuns. That function takes one
 * operation through the listed tools and steps, with the Duz3 engine first and the face sections
 * second, because the analysis needs the loop groups of the first pass beside the toolpath the
 * second leaves behind.
 */
#include "toolpaths/contour/comparison_files.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <ios>
#include <istream>
#include <ostream>
#include <string>
#include <strings.h>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/debug_keywords.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/curvetools/curve_tool_hooks.h"
#include "pathdata/regions/path_region_table.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "services/run_mode.h"
#include "services/surface_warning.h"
#include "toolpaths/contour/comparison_support.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_regions.h"
#include "toolpaths/contour/path_assembly.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/contour/solid_route.h"
#include "toolpaths/links/retract_settings.h"

namespace OC = OpInfoContour;
namespace K = ContourKeyword;

namespace {

// The cast to unsigned char is needed because toupper is undefined for the negative values a plain
// char may hold.
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// Only word is raised to upper case, so what has to be given in capitals to match.
bool Contains(const std::string& word, const char* what) { return Upper(word).find(what) != std::string::npos; }

}  // namespace

// The extension is passed without its dot: "part.v2.TXT" with "txt" becomes "part.v2", while
// "part.v2" stays as it is. The buffer is cut in place, and a null argument does nothing.
void StripFileExtension(char* name, const char* extension) {
  if (!name || !extension) return;
  char* dot = std::strrchr(name, '.');
  if (dot && strcasecmp(dot + 1, extension) == 0) *dot = '\0';
}

// asctime_r ends its text with a line break, so the returned string already closes the line it is
// written to.
std::string AsctimeText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char date[64] = {};
  asctime_r(&local, date);
  return date;
}

void WriteContourFileHeader(std::ostream& out, const std::string& part, std::time_t when) {
  out << '\n' << std::string(84, '*') << "\n\n\n" << " PART NAME: " << part << "    " << AsctimeText(when) << '\n';
}

// A negative zTopGap counts as zero, since cast straight to size_t it would ask for a huge string.
// Decimals follow the stream's own settings, which the caller makes beforehand.
void WriteContourRunBlock(std::ostream& out, const char* kind, double diameter, double corner, double zTop,
                          double zBottom, double zStep, double tolerance, int zTopGap) {
  out << " ToolType   " << kind << " Diameter   " << diameter << " Corner Rad " << corner << " Z Top\t"
      << std::string(size_t(zTopGap > 0 ? zTopGap : 0), ' ') << zTop << " Z Bottom   " << zBottom
      << " Z Step     " << zStep << " Tolerance  " << tolerance << "\n\n"
      << " **************************************************************** " << "\n\n\n";
}

void WriteContourParamHeader(int16_t op) {
  char name[kDuz3TestFilenameSize];
  ContourParamFileName(name, sizeof name);
  std::ofstream out(name, std::ios::out | std::ios::trunc);
  out << "OPERATION " << op << '\n' << "OLD ZRECALC OFF" << '\n' << "TESTS:" << '\n';
}

// A record is read as the word DUZ3, then label and value pairs for run, Z, loops, features and
// length, then the net word. When run 3 is wanted, records of run 2 are passed over, a run 3
// record at another Z is skipped, and a run 4 record ends the search with false.
bool ReadDuz3ResultRecord(std::istream& in, int32_t run, double z, double tolerance, int32_t& loops,
                          int32_t& features, double& length, bool& net) {
  std::string word;
  while (in >> word) {
    if (!Contains(word, "DUZ3")) continue;
    int32_t n = 0;
    if (!(in >> word >> n)) return false;
    if (n > run) return false;  // the records are in run order
    if (n < run) continue;
    double zr = 0;
    if (!(in >> word >> zr)) return false;
    if (std::fabs(zr - z) > tolerance) continue;
    // Locals take the values first, so a record cut short leaves the caller's outputs untouched.
    int32_t l = 0, f = 0;
    double len = 0;
    std::string netWord;
    if (!(in >> word >> l >> word >> f >> word >> len >> netWord)) return false;
    loops = l;
    features = f;
    length = len;
    net = !Contains(netWord, "NO_NET");
    return true;
  }
  return false;
}

void RecheckDifferentRuns(int16_t process, int32_t engineMode, bool passFlag) {
  ProgressScope progress(1);
  const ContourDebugKeywords& keys = GetContourDebugKeywords();
  const std::string part = ContourPartName();
  std::string inputName;
  // GEN2 wins over DUZ3, and DUZ3 over MASTER, when several keywords are set. With none of them
  // the function returns before it creates a file or an operation.
  if (HasContourDebugKeyword(keys, K::kGen2)) inputName = part + "_GEN2.txt";
  else if (HasContourDebugKeyword(keys, K::kDuz3)) inputName = part + "_DUZ3.txt";
  else if (HasContourDebugKeyword(keys, K::kMaster)) inputName = part + "_MASTER.txt";
  else return;

  std::ifstream input(inputName);
  std::ofstream bad(part + "_BAD.txt", std::ios::out | std::ios::trunc);
  bad.setf(std::ios::fixed, std::ios::floatfield);
  bad.precision(5);
  bad << "\n\n" << " PART NAME " << part << "    " << AsctimeText(std::time(nullptr)) << "\n\n";

  int16_t op = NewOpFromProcess(process, CProcGeoID{});
  std::string word;
  // If the result file cannot be opened, the first read fails and the loop is skipped; the output
  // file then holds just its heading.
  while (op > 0 && input >> word) {
    if (!Contains(word, "**DIFFERENT**")) continue;
    bool found = false;
    while (!found && input >> word) found = Contains(word, "TOOLTYPE");
    if (!found) break;
    std::string kind, skip;
    double diameter = 0, corner = 0, zTop = 0, zBottom = 0, zStep = 0, tolerance = 0;
    // One skip is spent per label word: "Diameter" takes one, "Corner Rad" and "Z Top" take two. A
    // missing or malformed number fails the stream, which ends the scan below.
    input >> kind >> skip >> diameter >> skip >> skip >> corner >> skip >> skip >> zTop >> skip >> skip >>
        zBottom >> skip >> skip >> zStep >> skip >> tolerance;
    if (!input) break;

    const int32_t tool = GetOpTool(op);
    if (Contains(kind, "BALL")) {
      SetMTlType(tool, 2);
    } else {
      SetMTlType(tool, 1);
      if (Contains(kind, "FLAT")) corner = 0;
    }
    // The block holds a diameter and the tool a radius, so 12 in the file becomes 6 here and is
    // doubled again when the run is written out.
    SetMTlRad(tool, diameter / 2);
    SetMTlCornerRad(tool, corner);

    trOpInfo info;
    GetOpInfo(&info, op);
    info.set(OC::kCutDepth, zStep);
    info.set(OC::kDepthStep, zStep);
    SetContourRunTolerance(info, tolerance);
    StoreRunInfo(op, process, info);
    ApplyRunRetractSettings(info);

    // First the Duz3 engine, whose loop groups are compared.
    SetRunEngineBits(info, true);
    StoreRunInfo(op, process, info);
    NC_LoopGroups groups;
    int16_t status = ComputeRunSlices(op, process, engineMode, passFlag, groups);
    if (status != 0) break;
    // Then the face sections, which leave the operation's toolpath behind.
    SetRunEngineBits(info, false);
    StoreRunInfo(op, process, info);
    {
      // These groups are released at the end of the scope; the analysis takes the Duz3 groups kept
      // outside it.
      NC_LoopGroups discarded;
      status = ComputeRunSlices(op, process, engineMode, passFlag, discarded);
    }
    if (status == 0 && info.get(OC::kXYOffset) < -xAccuracy) status = OffsetOpPathShapes(op, info.get(OC::kXYOffset));
    if (IsOpCreationAborted() || status != 0) {
      ReportSurfaceMachiningError(status);
      KillOp(op);
      SetCurrentOp(0);
      op = 0;
      break;
    }
    // A run whose toolpath has no moves stays equal, so it is not offered for saving.
    bool equal = true;
    if (OpPathHasMoves(op)) {
      RebuildOpPathFromShapes(op);
      AssembleContourOpPath(op, nullptr, nullptr, nullptr);
      int32_t bl = 0, bf = 0, dl = 0, df = 0, nets = 0;
      double blen = 0, dlen = 0;
      equal = AnalyseContourRun(0, groups, op, bl, bf, blen, dl, df, dlen, nets, nullptr, nullptr);
    }
    if (!equal && !qvi_GetSilent() && OK_Cancel_Alert(" DO YOU WANT TO SAVE PARAMETERS? ")) {
      trOpInfo now;
      GetOpInfo(&now, op);
      WriteContourRunBlock(bad, kind.c_str(), 2 * GetMTlRad(tool), GetMTlCornerRad(tool), now.get(OC::kZTop),
                           now.get(OC::kZBottom), zStep, tolerance, 3);
    }
    GetGeoSelectList().Clear(false);
    DeleteComparisonSelection();
    RedrawGeoWindow();
  }
}
