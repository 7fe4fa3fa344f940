/*
 * Reads a body file whole, lets the modeller turn its bytes into bodies and enters each body in
 * the solid table. ImportBodyFile drives the work: refusals come first, then the undo state, then
 * one AddImportedBody per body with a placement computed once for the file. With a names block,
 * ReadImportGroup says how many of the next bodies belong together and UniteImportGroup joins
 * them. The solid selection is shared state: it is cleared before the first body is added and
 * filled with the results at the end.
 */
#include "solids/exchange/body_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/log.h"
#include "solids/bi/bi_errors.h"
#include "solids/bi/body_interface.h"
#include "solids/build/edge_geometry.h"
#include "solids/build/sheets.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

constexpr int32_t kUndoImport = 10;

// The file kinds the modeller's database import knows, by the format's name; only kind 0, our
// own body file, is read here.
const char* BodyFileFormat(int32_t fileKind) {
  // A kind without a case of its own falls to the default name, so the text is never null.
  switch (fileKind) {
    case 1: return "SolidEdge";
    case 2: return "SolidWorks";
    default: return "Parasolid";
  }
}

// A refused import leaves the modeller's error state saying why, for the callers that answer by
// it (the plug-in functions); the import tells the user itself (an alert or the log), so the
// error hook stays quiet.
void RefuseImport(int error) {
  // The earlier silence setting is put back afterwards, so a caller that had already silenced the
  // hook keeps it that way.
  const int silent = BiErrorSilent(1);
  BiErrorSet(error);
  BiErrorSilent(silent);
}

}  // namespace

std::string DefaultImportedBodyName() {
  char buf[256];
  getlocalresstr(buf, 41, 12);
  return buf[0] ? std::string(buf) : std::string("Imported body");
}

void ReportFormatNotAvailable(const char* format) {
  char text[512];
  std::snprintf(text, sizeof text, "The %s format cannot be read on this system: nothing was imported.",
                format ? format : "file's");
  SolidAlert(text);
}

bool ReadImportGroup(Handle names, int32_t group, std::string& name, std::string& comment,
                     int32_t& count) {
  if (!names || !*names || group < 0) return false;
  const char* p = *names;
  const size_t size = size_t(GetHandleSize(names));
  size_t at = 0;
  // Each text ends in a NUL; a block cut inside a text ends it there.
  auto next = [&](std::string& out) {
    // For the four bytes 'A', NUL, NUL, '2' the calls give "A", then an empty text, then "2" from
    // the unterminated end; a fourth call finds the position past the block and fails. An empty
    // text is therefore a valid result and differs from running out.
    if (at >= size) return false;
    const void* nul = std::memchr(p + at, 0, size - at);
    const size_t end = nul ? size_t(static_cast<const char*>(nul) - p) : size;
    out.assign(p + at, end - at);
    at = end + 1;
    return true;
  };
  std::string skip;
  // Three texts make a group, so group 2 starts after six skipped texts.
  for (int32_t i = 0; i < 3 * group; ++i)
    if (!next(skip)) return false;
  std::string countText;
  if (!next(name) || !next(comment) || !next(countText)) return false;
  if (countText.size() > 15) countText.resize(15);
  count = std::atoi(countText.c_str());
  return true;
}

int32_t UniteImportGroup(const std::vector<int32_t>& solids, size_t first, size_t last,
                         const char* name, const char* comment, int32_t* out) {
  if (first >= solids.size() || last >= solids.size() || last < first) return -1;
  int32_t e = solids[first];
  std::vector<int32_t> operands;
  for (size_t i = first + 1; i <= last; ++i) {
    const int32_t united = BooleanSolids(kBoolOpUnion, e, solids[i]);
    if (united <= 0) return -1;
    // For solids A, B and C the list becomes A, B, AB, C: the intermediate union is an operand of
    // the next one and must go dormant too. Statuses are set only after the loop, when every union
    // has succeeded.
    operands.push_back(e);
    operands.push_back(solids[i]);
    e = united;
  }
  // The operands stay as inputs of the union's history: dormant, not erased.
  for (int32_t s : operands) SetSolidStatus(s, 3);
  SetSolidName(e, name ? name : "");
  if (comment && *comment) SetSolidComment(e, comment);
  if (out) *out = e;
  return 0;
}

int16_t ImportBodyTargetCS() {
  const int16_t base = IsLatheWP(1) ? WPStdCS(1, kStdXZ) : WPStdCS(1, kStdXY);
  // Without a standard CS, or without a CS that matches it, the choice falls through to the first
  // unmodifiable one.
  if (base) {
    CSMatchRec found;
    FindCSLikeCS(found, base, 0);
    if (found.cs) return found.cs;
  }
  return FirstUnmodifiableCS();
}

ImportBodyPlacement GetImportBodyPlacement() {
  ImportBodyPlacement p;
  p.base = WPStdCS(1, kStdXY);
  p.target = ImportBodyTargetCS();
  // With no matrix between the two systems, moves stays false and AddImportedBody leaves the body
  // where it was read.
  if (const trMatrix* m = GetMatrixCSToCS(p.base, p.target, true)) {
    p.move = *m;
    p.moves = m->cls != 0;
  }
  return p;
}

int32_t AddImportedBody(CBiId body, const char* name, const ImportBodyPlacement& placement,
                        bool fileImport) {
  SolidRec r;
  r.status = 0;
  r.bodyId = uint64_t(body);
  r.cs = placement.base;
  const int32_t solid = AddSolidToList(r, name ? name : "");
  if (solid <= 0) {
    BiBodyDestroy(body);
    return 0;
  }
  if (fileImport) RecordFileImport(solid);
  else MarkSolidImported(solid);
  if (placement.moves) {
    CBiId moved{};
    if (uint64_t(TransformSolidBody(&moved, solid, placement.base, placement.move, true)) != 0) {
      // The solid is pointed at the moved copy before the original is destroyed, so the table does
      // not refer to a destroyed body in between.
      SetSolidBiId(solid, moved);
      BiBodyDestroy(body);
    }
  }
  SetSolidCS(solid, placement.target);
  return solid;
}

bool ImportBodyFile(const char* path, int32_t fileKind, Handle names, int32_t* added) {
  if (added) *added = 0;
  if (!path || !*path) {
    RefuseImport(kBiErrBadArgument);
    return true;
  }
  if (fileKind != 0) {
    ReportFormatNotAvailable(BodyFileFormat(fileKind));
    RefuseImport(kBiErrNotAvailable);
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    KvLogInfo("\"%s\": the body file cannot be read", path);
    RefuseImport(kBiErrBadArgument);
    return true;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A foreign file is not the modeller's fault: say what this system cannot read instead.
  const int silent = BiErrorSilent(1);
  // Clearing the state first makes sure the number read after the import comes from this import
  // and not from an earlier call.
  BiErrorSet(0);
  const CBiIds ids = BiDatabaseImport(bytes.data(), bytes.size());
  const int error = BiError();
  BiErrorSilent(silent);
  if (error == kBiErrDatabaseForeign) {
    ReportFormatNotAvailable("Parasolid");
    return true;
  }
  if (error != 0) {
    ReportSolidError(error);
    return true;
  }
  if (ids.empty()) return true;

  // Every refusal and the empty file have returned by now, so they leave no undo state and do not
  // touch the selection.
  PushUndoState(kUndoImport);
  CSolidList& selection = GetSolidSelectList();
  selection.Clear(true);
  const ImportBodyPlacement placement = GetImportBodyPlacement();

  std::vector<int32_t> solids, results;
  int32_t group = 0, left = 0;
  size_t groupStart = 0;
  std::string groupName = DefaultImportedBodyName(), groupComment;
  for (size_t k = 0; k < ids.size(); ++k) {
    // A new group opens when the last is used up. With counts 2 and 1 and three bodies, body 0
    // reads group 0 and sets left to 2, bodies 0 and 1 are united, and body 2 reads group 1 with
    // groupStart at 2.
    if (names && left == 0) {
      int32_t count = 0;
      if (ReadImportGroup(names, group++, groupName, groupComment, count)) {
        // A count of zero or less still claims one body, the one that is about to be added.
        left = std::max(count, 1);
      } else {
        groupName = DefaultImportedBodyName();
        groupComment.clear();
        left = 1;
      }
      groupStart = solids.size();
    }
    const int32_t solid = AddImportedBody(ids[k], groupName.c_str(), placement, names != nullptr);
    if (solid <= 0) {
      // A body that gave no solid still uses up its place in the group, which keeps the later
      // triples in step with the file order.
      if (names && --left == 0) results.insert(results.end(), solids.begin() + long(groupStart), solids.end());
      continue;
    }
    if (!groupComment.empty()) SetSolidComment(solid, groupComment.c_str());
    solids.push_back(solid);
    if (!names) {
      results.push_back(solid);
      continue;
    }
    // The last body closes its group even when the count promised more, so a short file still gets
    // its union.
    if (--left > 0 && k + 1 < ids.size()) continue;
    left = 0;
    if (solids.size() - groupStart >= 2) {
      int32_t united = 0;
      if (UniteImportGroup(solids, groupStart, solids.size() - 1, groupName.c_str(),
                           groupComment.c_str(), &united) == 0) {
        results.push_back(united);
        continue;
      }
    }
    // Reached by a group of one solid and by a group whose union failed; its solids are then
    // selected one by one.
    results.insert(results.end(), solids.begin() + long(groupStart), solids.end());
  }
  for (int32_t s : results) selection.AddBody(s, true);
  if (added) *added = int32_t(results.size());
  // Wire bodies are no solids: their edges become part geometry and their slots are freed.
  WireBodiesToGeometry(0, true);
  return true;
}
