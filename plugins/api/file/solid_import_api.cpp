// Solid imports a plug-in drives: the options every solid import reads, and the importers other
// plug-ins register for formats the program does not read itself.
#include <cstring>

#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/machine_cs.h"
#include "platform/events.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/body_interface.h"
#include "solids/exchange/body_files.h"
#include "solids/exchange/import_command.h"
#include "solids/exchange/sat_exchange.h"
#include "solids/exchange/import_kinds.h"
#include "solids/selection/solid_list.h"

namespace {

struct RegisteredImporters {
  qv_importer_proc inventor = nullptr;
  qv_importer_proc rhino = nullptr;
  qv_one_arg_importer_proc seAssembly = nullptr;
  qv_one_arg_importer_proc sePart = nullptr;
  qv_sw_importer_proc solidWorks = nullptr;
};
RegisteredImporters gImporters;

SolidImportOptions Options() {
  uint8_t b[kSolidImportOptionsSize];
  GetSolidImportOptions(b);
  SolidImportOptions o;
  DecodeSolidImportOptions(b, o);
  return o;
}

template <class Edit>
int32_t EditOptions(Edit edit) {
  SolidImportOptions o = Options();
  edit(o);
  uint8_t b[kSolidImportOptionsSize];
  EncodeSolidImportOptions(o, b);
  SetSolidImportOptions(b);
  return 0;
}

// A solid file of a modeller file kind: the modeller's own messages stay quiet and its error
// state, cleared before and after, is the answer.
int32_t ImportSolidFileForPlugin(const char* path, int32_t kind) {
  BiSilence silence;
  BiErrorSet(0);
  // Solids need a part to go into.
  if (!path || !*path || !rPart.open) return -1;
  ImportSolidFile(path, kind, nullptr);
  const int error = BiError();
  ZMKXFlushWinEvents(0xFFFF);
  BiErrorSet(0);
  return error != 0 ? -1 : 0;
}

}  // namespace

// ---- Registered importers ----

int32_t qv_SetInventor(qv_importer_proc proc) { gImporters.inventor = proc; return 0; }
int32_t qv_SetRhinoceros(qv_importer_proc proc) { gImporters.rhino = proc; return 0; }
int32_t qv_SetSEWEXAsmImport(qv_one_arg_importer_proc proc) { gImporters.seAssembly = proc; return 0; }
int32_t qv_SetSEWEXPartImport(qv_one_arg_importer_proc proc) { gImporters.sePart = proc; return 0; }
int32_t qv_SetSWEXImport(qv_sw_importer_proc proc) { gImporters.solidWorks = proc; return 0; }

int32_t qv_ImportInventorFile(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  if (!rPart.open) return -1;
  return gImporters.inventor ? gImporters.inventor(a, b, c, d) : -2;
}

int32_t qv_ImportRhinoFile(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  if (!rPart.open) return -1;
  return gImporters.rhino ? gImporters.rhino(a, b, c, d) : -2;
}

int32_t qv_ImportSolidEdgeAssembly(void* a) { return gImporters.seAssembly ? gImporters.seAssembly(a) : -2; }
int32_t qv_ImportSolidEdgePart(void* a) { return gImporters.sePart ? gImporters.sePart(a) : -2; }
int32_t qv_ImportSolidWorksFileEX(void* a, int32_t b, int32_t c) {
  return gImporters.solidWorks ? gImporters.solidWorks(a, b, c) : -2;
}

// ---- Solid import options: a byte option reads as 0 to 255 and stores its low byte ----

int32_t qv_GetSolidImportPreserveFileUnits(int32_t* v) { if (!v) return -1; *v = Options().PreserveFileUnits; return 0; }
int32_t qv_SetSolidImportPreserveFileUnits(int32_t v) { return EditOptions([v](SolidImportOptions& o) { o.PreserveFileUnits = uint8_t(v); }); }
int32_t qv_GetSolidImportScaleType(int32_t* v) { if (!v) return -1; *v = Options().ScaleType; return 0; }
int32_t qv_SetSolidImportScaleType(int32_t v) { return EditOptions([v](SolidImportOptions& o) { o.ScaleType = v; }); }
int32_t qv_GetSolidImportShrinkage(double* v) { if (!v) return -1; *v = Options().Shrinkage; return 0; }
int32_t qv_SetSolidImportShrinkage(double v) { return EditOptions([v](SolidImportOptions& o) { o.Shrinkage = v; }); }
int32_t qv_GetSolidImportScaleFactor(double* v) { if (!v) return -1; *v = Options().ScaleFactor; return 0; }
int32_t qv_SetSolidImportScaleFactor(double v) { return EditOptions([v](SolidImportOptions& o) { o.ScaleFactor = v; }); }
int32_t qv_GetSolidImportSolidify(int32_t* v) { if (!v) return -1; *v = Options().Solidify; return 0; }
int32_t qv_SetSolidImportSolidify(int32_t v) { return EditOptions([v](SolidImportOptions& o) { o.Solidify = uint8_t(v); }); }
int32_t qv_GetSolidImportRemoveUnTopology(int32_t* v) { if (!v) return -1; *v = Options().RemoveUnTopology; return 0; }
int32_t qv_SetSolidImportRemoveUnTopology(int32_t v) { return EditOptions([v](SolidImportOptions& o) { o.RemoveUnTopology = uint8_t(v); }); }
int32_t qv_GetSolidImportSimplify(int32_t* v) { if (!v) return -1; *v = Options().Simplify; return 0; }
int32_t qv_SetSolidImportSimplify(int32_t v) { return EditOptions([v](SolidImportOptions& o) { o.Simplify = uint8_t(v); }); }

// ---- SAT and SAB files ----

int32_t qv_ImportAcisFile(const char* path, double scale, int32_t convert, int32_t ask) {
  // Solids need a part to go into.
  if (!path || !*path || !rPart.open) return -1;
  int32_t rc = 0;
  {
    // The modeller's own messages stay quiet: the answer says whether it failed.
    BiSilence silence;
    BiErrorSet(0);
    const bool added = ImportSatFile(path, scale, uint8_t(convert), ask != 0, SatFileKind(path));
    // Without the translator module the user was told the format is not available: for the
    // caller that is a failed import.
    if (BiError() != 0 || (!added && !SatTranslatorAvailable())) rc = -1;
    BiErrorSet(0);
  }
  ZMKXFlushWinEvents(0xFFFF);
  return rc;
}

// ---- Body files and the modeller's database ----

int32_t qv_ImportParasolidFile(const char* path) { return qv_ImportParasolidFileEx(path, 0, 1); }

int32_t qv_ImportParasolidFileEx(const char* path, int32_t kind, int32_t) {
  return ImportSolidFileForPlugin(path, kind == 1 ? 3 : kind == 2 ? 4 : 0);
}

int32_t qv_ImportSolidEdgeFile(const char* path) { return ImportSolidFileForPlugin(path, 1); }
int32_t qv_ImportSolidWorksFile(const char* path) { return ImportSolidFileForPlugin(path, 2); }

int32_t qv_ImportParaBody(int32_t key) {
  if (!rPart.open) {
    BiErrorSet(0);
    return -1;
  }
  CBiId body{};
  int error = 0;
  {
    BiSilence silence;
    BiErrorSet(0);
    // The database's keyed bodies come from no block of the caller's: the key alone names them.
    body = BiDatabaseImportBody(nullptr, 0, key);
    error = BiError();
  }
  BiErrorSet(0);
  CSolidList& selection = GetSolidSelectList();
  selection.Clear(true);
  if (error != 0) {
    if (uint64_t(body) != 0) BiBodyDestroy(body);
    return -1;
  }
  if (uint64_t(body) == 0) return -2;
  // The bodies are read in the base CS of work piece 1 and go to the part CS like its working
  // CS, or the current CS when the part has none.
  ImportBodyPlacement placement;
  placement.base = WPStdCS(1, kStdXY);
  CSMatchRec found;
  if (placement.base) FindCSLikeCS(found, placement.base, 0);
  placement.target = found.cs ? found.cs : GetCurCS();
  if (const trMatrix* m = GetMatrixCSToCS(placement.base, placement.target, true)) {
    placement.move = *m;
    placement.moves = m->cls != 0;
  }
  const int32_t solid = AddImportedBody(body, DefaultImportedBodyName().c_str(), placement, false);
  if (solid > 0) selection.AddBody(solid, true);
  return 0;
}
