// Solid export and extraction for plug-ins: the selected solids as a body file, a facet body as
// binary STL, one edge's curve, one face's surface and boundary, one edge as a feature object,
// the solid import and open option dialogs, the import of a foreign file by its extension and the
// opening of any file as the new part by its type.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "plugins/api/qv_plugin.h"
#include "pathdata/regions/path_region.h"
#include "platform/events.h"
#include "platform/files.h"
#include "services/folders.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/solid/solid_checks.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "exchange/dxf/dxf_writer.h"
#include "solids/exchange/export_command.h"
#include "solids/exchange/export_filter.h"
#include "geometry/plane_geom.h"
#include "solids/exchange/import_command.h"
#include "exchange/stl/binary_stl.h"
#include "solids/exchange/stl_files.h"
#include "solids/selection/edge_extract.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"

namespace {

// The selection's body file with the modeller's messages silenced around it: -1 when the writer
// fails, -2 when it wrote but left an error set, 0.
int32_t WriteSelectedBodies(const char* path, int32_t format, int32_t mode, int32_t option) {
  // The writer alerts for an empty selection and a schema it cannot write; a plug-in's export
  // never alerts, so those fail here first.
  std::vector<int32_t> solids;
  GetSolidSelectList().GetSolidsInOrder(solids);
  if (format != 0 || solids.empty() || !path || !*path) return -1;
  BiErrorSet(0);
  const int silent = BiErrorSilent(1);
  const bool written = ExportBodyFile(path, format, true, mode, option);
  BiErrorSilent(silent);
  const int error = BiError();
  BiErrorSet(0);
  if (!written) return -1;
  return error != 0 ? -2 : 0;
}

// The codes of the extraction services as the interface gives them.
int32_t ExtractCode(int32_t code) {
  switch (code) {
    case 0: return 0;
    case kExtractBadSolid: return -1;
    case kExtractNoSuchEntity: return -2;
    case kExtractNoSurface: return -4;
    case kExtractNoCopy: return -5;
    case kExtractNoLoops: return -6;
    default: return -3;
  }
}

int32_t EdgeCurve(int32_t solid, uint64_t id, void** curve) {
  if (!apisolid::Valid(solid)) return -1;
  const CBiEntity e = apisolid::EntityOf(solid, id);
  if (!e.is() || e.geometry_type() != 1) return -2;
  const int silent = BiErrorSilent(1);
  const std::unique_ptr<CUiEdge> extracted = CBiEdge(e.entity()).extract();
  BiErrorSilent(silent);
  if (!extracted) return -3;
  if (!extracted->curve.get()) return -4;
  std::unique_ptr<CUiCurve> copy = extracted->curve.get()->copy_geom();
  if (!copy || !TransformUiCurveInModeller(*copy, WorldFrameMatrix(GetSolidCS(solid)))) return -5;
  *curve = copy.release();
  return 0;
}

int32_t FaceSurf(int32_t solid, uint64_t id, void** surface, void** region) {
  if (surface) *surface = nullptr;
  if (region) *region = nullptr;
  std::unique_ptr<CUiSurface> s;
  std::unique_ptr<CPathRgn> r;
  const int32_t code = ExtractFaceSurf(solid, CBiId(id), &s, region ? &r : nullptr);
  // The region is the caller's even when the surface then failed.
  if (region) *region = r.release();
  if (code != 0) return ExtractCode(code);
  if (surface)
    *surface = s.release();
  return 0;
}

}  // namespace

extern "C" {

int32_t qv_AskSolidFileImportOptions(void) { return AskSolidImportOptions() ? 1 : 0; }
int32_t qv_AskSolidFileOpenOptions(void) { return AskSolidOpenOptions() ? 1 : 0; }

int32_t qv_ExportParasolidFile(const char* path, int32_t format) {
  return WriteSelectedBodies(path, format, 0, 1);
}

int32_t qv_ExportParasolidFileEx(const char* path, int32_t format, int32_t kind, int32_t option) {
  if (kind != 0 && kind != 1) return -2;
  return WriteSelectedBodies(path, format, kind == 0 ? 0 : 3, option);
}

int32_t qv_FacetBodyToSTL(int32_t cs, int32_t solid, const char* path, const char* header) {
  if (solid < 1 || solid > SolidCount()) return -1;
  const CBiBody body(GetSolidBiId(solid));
  if (!body.is() || !body.is_facet_body()) return -2;
  char h[80];
  StlHeaderFromText(header, h);
  trMatrix m;
  ModellerToCSMatrix(GetSolidCS(solid), int16_t(cs), m);
  return WriteBodyBinaryStl(path, h, body, m, 1.0, false) ? 0 : -3;
}

int32_t qv_ExtractEdgeCurve(int32_t solid, int32_t edge, void** curve, int32_t reserved) {
  if (reserved != 0) return -99;
  if (curve) *curve = nullptr;
  if (!curve) return -5;
  return EdgeCurve(solid, apisolid::WholeOf(edge), curve);
}

int32_t qv_ExtractEdgeCurveLM(int32_t solid, int64_t edge, void** curve, int32_t reserved) {
  if (reserved != 0) return -99;
  if (curve) *curve = nullptr;
  if (!curve) return -5;
  return EdgeCurve(solid, uint64_t(edge), curve);
}

int32_t qv_ExtractFaceSurf(int32_t solid, int32_t face, void** surface, void** region) {
  return FaceSurf(solid, apisolid::WholeOf(face), surface, region);
}

int32_t qv_ExtractFaceSurfLM(int32_t solid, int64_t face, void** surface, void** region) {
  return FaceSurf(solid, uint64_t(face), surface, region);
}

int32_t qv_ExtractEdgeAsFeatureLM(int32_t solid, int64_t edge, int32_t mode, API_Feature** feature) {
  if (feature) *feature = nullptr;
  std::unique_ptr<API_Feature> f(new (std::nothrow) API_Feature());
  if (!f) return -3;
  const int32_t code = ExtractCode(ExtractEdgeAsFeature(solid, CBiId(uint64_t(edge)), mode, f->feat));
  if (code != 0) return code;
  if (feature) *feature = f.release();
  return 0;
}

int32_t qv_ExportDXFFile(const char* path, const qv_DXFOptions* options) {
  if (options && options->version != 1) return -1;
  if (!path || !*path) return -2;
  ExportFilterRec filter;
  if (options) {
    filter.points = uint8_t(options->values[0]);
    filter.lines = uint8_t(options->values[1]);
    filter.circles = uint8_t(options->values[2]);
    filter.curves = uint8_t(options->values[3]);
    filter.solids = uint8_t(options->values[4]);
    filter.inch = options->usePartUnits ? (PartUnitsInches() ? 1 : 0) : uint8_t(options->units);
    filter.option = uint8_t(options->last);
  }
  // The file is written by its name from its own folder, the program's folder for a bare name,
  // as the program's other exports do; the caller's current folder comes back afterwards.
  const std::string p = path;
  const size_t cut = p.rfind('/');
  std::string folder;
  if (cut == std::string::npos) {
    char program[kZmkPathMax];
    GetCatFolderPath(program, sizeof program);
    folder = program;
  } else {
    folder = p.substr(0, cut + 1);
  }
  const std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  if (name.empty()) return -2;
  char previous[kZmkPathMax];
  const bool kept = OSKGetCurrentDirectory(previous, sizeof previous);
  if (!OSKSetCurrentDirectory(folder.c_str())) return -2;
  const bool written = DxfExportFile(name, options ? &filter : nullptr);
  if (kept && !OSKSetCurrentDirectory(previous)) {
    // The caller's folder is gone: the file's folder stays current.
  }
  // The windows show the part again before the plug-in goes on.
  ZMKXFlushWinEvents(everyEvent);
  return written ? 0 : -2;
}

int32_t qv_GenericImportFile(const char* path) {
  if (!path || !*path) return -2;
  return GenericImportFile(path);
}

int32_t qv_GenericOpenFile(const char* path) {
  // A plug-in's open asks nothing it cannot answer: an existing part file is not replaced.
  const bool saved = IsImportFromPluginApi();
  SetImportFromPluginApi(true);
  const int32_t result = OpenFileByType(path);
  SetImportFromPluginApi(saved);
  ZMKXFlushWinEvents(everyEvent);
  return result;
}

}  // extern "C"
