/*
 * Checks and reworks the solids, faces and edges that the user has selected, and shows the
 * modeller's memory switches. The checks collect the modeller's faults, report them through
 * ReportFault and leave the faulty parts out of the selection. Merge and simplify share Rework,
 * which puts a new modeller body behind the same solid number and rebuilds the selection as it
 * goes. The shared state is the list from GetSolidSelectList, so these functions work from a copy
 * or a snapshot wherever they change it.
 */
#include "solids/exchange/body_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/workgroups.h"
#include "platform/dialogs.h"
#include "pathdata/curves/modeller_units.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "services/qa_log.h"
#include "services/run_mode.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/build/solid_copies.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

constexpr int kFaultAtPoint = kBiErrCheckFaultAtPoint;  // 428
constexpr int kFaultOnFace = kBiErrCheckFaultOnFace;    // 440

// Faults with these codes come with a point, which the callers test against the face before they
// accept the fault; other codes are accepted without that test.
bool PointFault(int code) { return code == kFaultAtPoint || code == kFaultOnFace; }

// Quiet affects the report alone: the callers still count the fault and still change the
// selection. Code 0 means no fault and is ignored.
void ReportFault(int code, int32_t quiet) {
  if (code == 0) return;
  if (!quiet) {
    ReportSolidError(code);
    return;
  }
  if (IsScript()) {
    char text[256];
    SolidErrorString(code, text);
    WriteToScriptErrFile((std::string(text) + "\n").c_str());
  }
}

// Takes a snapshot of the solid numbers, reading until NthSolid answers a negative number, so an
// empty list gives an empty vector.
std::vector<int32_t> ListedSolids(const CSolidList& list) {
  std::vector<int32_t> out;
  for (int i = 0;; ++i) {
    const int32_t s = list.NthSolid(i);
    if (s < 0) break;
    out.push_back(s);
  }
  return out;
}

// Gives the leading word of a progress title from string list 41; the callers add the number in
// brackets, as in "stem(12)".
std::string Stem(int16_t entry) {
  char text[256];
  getlocalresstr(text, 41, entry);
  return text;
}

}  // namespace

int32_t CheckSelectedBodies(int32_t quiet) {
  CSolidList& selection = GetSolidSelectList();
  // Faulty entities are taken out of this copy while the loop reads the untouched selection.
  CSolidList work(selection);
  int32_t total = 0;
  const int count = selection.Count(kSolidListAny);
  if (count > 0) {
    ProgressScope progress = ProgressScope::ByKey(5, count);
    const std::string stem = Stem(15);
    for (int32_t solid : ListedSolids(selection)) {
      char title[300];
      std::snprintf(title, sizeof title, "%s(%lu)", stem.c_str(), static_cast<unsigned long>(solid));
      progress->push(1.0 / double(count));
      (*progress)(title);
      std::vector<int> codes;
      std::vector<UBiEntity> entities;
      std::vector<CBiPoint> points;
      const int n = CBiBody(GetSolidBiId(solid)).check(&codes, &entities, &points);
      // The total takes in every fault returned, including point faults that the test below then
      // passes over.
      total += n;
      bool whole = false;
      for (int i = 0; i < n; ++i) {
        const CBiEntity e(entities[size_t(i)]);
        // A fault of another kind, or one that names no entity (tag 0), counts against the solid
        // as a whole. The tag is tested here, before the entity is asked for its type.
        if (!PointFault(codes[size_t(i)]) || entities[size_t(i)] == 0) {
          whole = true;
          ReportFault(codes[size_t(i)], quiet);
        } else if (e.entity_type() == 2 && e.geometry_type() == 2) {
          // A fault at a point of a face counts only where the face is.
          if (CBiFace(entities[size_t(i)]).contains(points[size_t(i)]) == 1) {
            work.RemoveEntity(solid, entities[size_t(i)], true);
            ReportFault(codes[size_t(i)], quiet);
          }
        } else {
          whole = true;
          ReportFault(codes[size_t(i)], quiet);
        }
      }
      // Done once after the loop, however many faults asked for it.
      if (whole) work.RemoveBody(solid, true);
      progress->pop();
    }
  }
  // The swap makes the reduced copy the selection and leaves the former list in work, which is
  // then emptied.
  selection.Swap(work);
  work.ClearQuiet();
  return total;
}

int32_t CheckSelectedFaces(int32_t quiet) {
  CSolidList& selection = GetSolidSelectList();
  CSolidList work(selection);
  int32_t total = 0;
  const int count = selection.Count(kSolidListFace);
  if (count > 0) {
    ProgressScope progress = ProgressScope::ByKey(5, count);
    const std::string stem = Stem(15), faceStem = Stem(17);
    selection.ResetIterator(kSolidListFace);
    int32_t solid = 0;
    SolidListItem item;
    while (selection.NextEntity(&solid, &item)) {
      const CBiFace face{UBiEntity(item.tag)};
      char title[300], faceTitle[300];
      std::snprintf(title, sizeof title, "%s(%lu)", stem.c_str(), static_cast<unsigned long>(solid));
      std::snprintf(faceTitle, sizeof faceTitle, "%s(%llu)", faceStem.c_str(),
                    static_cast<unsigned long long>(uint64_t(face.id())));
      progress->push(1.0 / double(count));
      (*progress)(title);
      progress->push(1.0);
      (*progress)(faceTitle);
      std::vector<int> codes;
      std::vector<UBiEntity> entities;
      std::vector<CBiPoint> points;
      const int n = face.check(&codes, &entities, &points);
      total += n;
      bool marked = false;
      for (int i = 0; i < n; ++i) {
        // A point fault whose point is not on this face is passed over, so it neither reports nor
        // deselects the face, though n has already counted it.
        if (PointFault(codes[size_t(i)]) && face.contains(points[size_t(i)]) != 1) continue;
        ReportFault(codes[size_t(i)], quiet);
        marked = true;
      }
      // One removal per face, even when several of its faults were accepted.
      if (marked) work.RemoveEntity(solid, UBiEntity(item.tag), true);
      progress->pop();
      progress->pop();
    }
  }
  selection.Swap(work);
  int32_t c1 = 0, faults = 0, c2 = 0;
  char message[256] = {0};
  // This check of the part runs even when no face is selected. Its faults are shown as a message
  // and are not added to the returned total.
  if (qv_HFCheckPart(1, 0, &c1, &faults, &c2, message) == 0 && faults > 0) {
    if (IsScript()) WriteToScriptErrFile(message);
    else OK_Alert(message);
  }
  work.ClearQuiet();
  return total;
}

namespace {

// Replaces the body of each selected solid by its merged or simplified form. When the modeller
// returns 0, the solid keeps its old body and is selected again all the same.
void Rework(bool simplify) {
  CSolidList& selection = GetSolidSelectList();
  const int count = selection.Count(kSolidListAny);
  if (count == 0) return;
  // The copy must come before Clear, since it is the only record of which solids to work on.
  CSolidList work(selection);
  work.ClearHighlightFlag();
  selection.Clear(false);
  ProgressScope progress = ProgressScope::ByKey(simplify ? 39 : 23, count);
  int remaining = count;
  for (int32_t solid : ListedSolids(work)) {
    // The share is taken of what is left: three solids push 1/3, then 1/2, then 1. The count stops
    // at 1, so the division stays valid.
    progress->push(1.0 / double(remaining));
    if (remaining > 1) --remaining;
    char name[256];
    progress->push(0.5);
    (*progress)(GetSolidName(solid, name));
    const CBiId old = GetSolidBiId(solid);
    if (CBiEntity(old).is_facet_body()) {
      // Two pops, matching the two pushes above, because this path skips the ones further down.
      progress->pop();
      progress->pop();
      continue;
    }
    std::string prepared;
    char cls[32];
    const CBiBody body(old);
    // The old surface class has to be read now, while the old body still exists. A one-face sheet
    // that goes from BSURF to PLANE ends with the comment "--Simplify: BSURF to PLANE".
    if (simplify && body.type() == 5 && body.first_sheet().n_faces() == 1)
      prepared = std::string("--Simplify: ") + SurfaceClassName(body.first_sheet().first_face(), cls) + " to ";
    // Switched on before the body is replaced and off again below, on success and failure alike;
    // an early exit added between the two must also switch it off.
    PreserveHoleFeatures(solid, 1);
    const CBiId made = simplify ? BiBodySimplify(old) : BiBodyMerge(old);
    progress->pop();
    if (made != 0) {
      SolidDelete(old);
      BiBodyDestroy(old);
      SetSolidBiId(solid, made);
      MarkWGListChanged(1, 13);
      if (!prepared.empty()) {
        // The type is asked again because the new body need not have the type of the old one. The
        // buffer cls can be reused, as prepared already holds its own copy of the first name.
        const CBiBody now(made);
        const CBiFace first = now.type() == 5 ? now.first_sheet().first_face() : now.first_topology().first_face();
        AppendSolidComment(solid, (prepared + SurfaceClassName(first, cls)).c_str());
      }
    }
    PreserveHoleFeatures(solid, 0);
    selection.AddBody(solid, true);
    progress->pop();
  }
  work.ClearQuiet();
}

}  // namespace

void RemoveUnTopologySolids() { Rework(false); }
void SimplifySolids() { Rework(true); }

char* SurfaceClassName(const CBiFace& face, char* buffer) {
  static const char* const kNames[] = {"PLANE",  "SPHERE",   "CONE",     "TORUS", "BSURF",
                                       "REVOLVED", "EXTRUDED", "OFFSET", "BLEND"};
  // Errors are silenced just for the class query, and the caller's state is put back straight
  // after it.
  const CBiState state = CBiState::Save();
  BiErrorSilent(1);
  const int c = face.surf_class();
  state.Restore();
  // Classes count from 1, so class 5 reads kNames[4], "BSURF"; the range test keeps other values
  // out of the table.
  std::strcpy(buffer, c >= 1 && c <= 9 ? kNames[c - 1] : "UNKNOWN");
  return buffer;
}

void SetBoundaryEdgeTolerance(double tolerance) {
  CSolidList& selection = GetSolidSelectList();
  const double modeller = tolerance * ModellerToFactor();
  int n = selection.Count(kSolidListEdge);
  // At least 1, so that an empty edge selection gives neither a zero step count nor a division by
  // zero.
  ProgressScope progress = ProgressScope::ByKey(37, std::max(n, 1));
  selection.ResetIterator(kSolidListEdge);
  int32_t solid = 0;
  SolidListItem item;
  while (selection.NextEntity(&solid, &item)) {
    progress->push(1.0 / double(std::max(n, 1)));
    if (n > 1) --n;
    CBiEdge edge{UBiEntity(item.tag)};
    if (edge.CBiEntity::is() && edge.is_boundary()) edge.set_tolerance(modeller);
    progress->pop();
  }
}

void ModellerMemoryDialog() {
  // The window pointer -1 asks the Dialog Manager to open the dialog in front of all others.
  DialogPtr d = GetNewDialog(15025, nullptr, reinterpret_cast<WindowPtr>(-1));
  if (!d) return;
  int64_t counters[3] = {0, 0, 0};
  const int result = BiMemoryStatus(counters);
  auto show = [d](int16_t item, long long value) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, item, &type, &h, &box);
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    if (h) setdialogitemtext(h, text);
  };
  show(7, result);
  // The three counters go to items 8, 9 and 10, below the status in item 7.
  for (int16_t i = 0; i < 3; ++i) show(int16_t(8 + i), counters[i]);
  // The two boxes start as the switches are; a click turns a box over.
  bool audit = BiMemoryAuditing() != 0, trace = BiMemoryTracing() != 0;
  int16_t hit = 0;
  do {
    ModalDialog(nullptr, &hit);
    if (hit == 11) audit = !audit;
    if (hit == 12) trace = !trace;
  } while (hit != kOkItem && hit != kCancelItem);
  // Clicks change only the local flags, so Cancel leaves the modeller as it was. On OK a switch is
  // called only if its flag differs from the present state.
  if (hit == kOkItem) {
    if (audit && !BiMemoryAuditing()) BiMemoryAuditingOn();
    if (!audit && BiMemoryAuditing()) BiMemoryAuditingOff();
    if (trace && !BiMemoryTracing()) BiMemoryTracingOn();
    if (!trace && BiMemoryTracing()) BiMemoryTracingOff();
  }
  DisposeDialog(d);
}
