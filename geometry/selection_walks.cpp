/*
 * Every walk runs the same way: a small function object holding the rule goes to one shared loop
 * over the references of a type in the current workgroup. The object tests each reference and
 * changes the selection list itself, so the loop knows nothing of selection. The range end comes
 * from the annotation list for dimensions and texts, and from the slot count for the other types.
 */
#include "geometry/selection_walks.h"

#include "geometry/annotation_list.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"

namespace {

bool IsAnnotationType(int32_t type) { return type == kGeoDimension || type == kGeoText; }

// The for-each of every walk: the range first, then each reference in order. The function
// object comes back as the standard algorithms give it.
template <class Fn>
Fn ForEachGeoRef(int32_t type, Fn fn) {
  const GeoRef end = GeoTypeRangeEnd(type, GetCurWG());
  // The loop stops on equality, so the end must not lie before the begin. An empty type gives
  // begin 1 and end 1, hence no visit.
  for (GeoRef ref = GeoTypeRangeBegin(type); ref.slot != end.slot || ref.type != end.type; ++ref.slot) fn(ref);
  return fn;
}

// No-parameter value of the selection list (the same as CSelectList::Add).
constexpr double kNoSelectParam = 3.4e38;

struct SelectIf {
  const GeoRefPredicate& pred;
  bool& draw;
  void operator()(const GeoRef& ref) const {
    if (pred(ref)) GetGeoSelectList().AddWithParam(ref, kNoSelectParam, draw);
  }
};

struct SelectInCS {
  int16_t cs;
  bool& draw;
  void operator()(const GeoRef& ref) const {
    const int16_t wg = GetCurWG();
    // Deletion is tested first, so the hidden state and the CS are asked only of entities that
    // still exist.
    if (IsGeoNotDeleted(wg, ref) && !IsGeoHidden(wg, ref) && GetGeoCS(ref) == cs) GetGeoSelectList().Add(ref, draw);
  }
};

struct SelectInWindow {
  const WindowPickTest& test;
  bool& draw;
  void operator()(const GeoRef& ref) const {
    if (test.Hits(ref)) GetGeoSelectList().Add(ref, draw);
  }
};

struct SelectAll {
  bool& draw;
  void operator()(const GeoRef& ref) const {
    if (IsGeoNotDeleted(GetCurWG(), ref)) GetGeoSelectList().Add(ref, draw);
  }
};

struct ToggleIf {
  const GeoRefPredicate& pred;
  bool& draw;
  void operator()(const GeoRef& ref) const {
    if (!pred(ref)) return;
    CSelectList& list = GetGeoSelectList();
    if (list.Contains(ref)) list.Remove(ref, draw);
    else list.Add(ref, draw);
  }
};

}  // namespace

GeoRef GeoTypeRangeBegin(int32_t type) { return GeoRef{IsAnnotationType(type) ? 0 : 1, type}; }

GeoRef GeoTypeRangeEnd(int32_t type, int16_t wg) {
  if (IsAnnotationType(type)) {
    const AnnotationList* list = GetWGAnnotations(wg);
    // Kind 2 of the list counts dimensions, 3 texts.
    const int32_t count = list ? list->Count(type == kGeoDimension ? 2 : 3) : 0;
    return GeoRef{count, type};
  }
  // GetGeoSlotCount takes no workgroup, so wg is made current for that one call and the former
  // workgroup comes back before returning.
  TempWGRec rec{GetCurWG(), 1};
  SwitchTempWG(rec, wg);
  const int32_t count = GetGeoSlotCount(type);
  RestoreTempWG(rec);
  // Slots count from 1, so 5 slots give the range 1 to 6 with 6 excluded.
  return GeoRef{count + 1, type};
}

void SelectGeoOfTypeIf(int32_t type, bool& draw, const GeoRefPredicate& pred) {
  ForEachGeoRef(type, SelectIf{pred, draw});
}
void SelectGeoOfTypeInCS(int32_t type, bool& draw, int16_t cs) { ForEachGeoRef(type, SelectInCS{cs, draw}); }
void SelectGeoOfTypeInWindow(int32_t type, bool& draw, const WindowPickTest& test) {
  ForEachGeoRef(type, SelectInWindow{test, draw});
}
void SelectAllGeoOfType(int32_t type, bool& draw) { ForEachGeoRef(type, SelectAll{draw}); }
void ToggleGeoOfTypeIf(int32_t type, bool& draw, const GeoRefPredicate& pred) {
  ForEachGeoRef(type, ToggleIf{pred, draw});
}
