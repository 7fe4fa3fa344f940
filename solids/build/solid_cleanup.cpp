/*
 * Runs one modeller operation over the listed solids and puts each body it returns into the same
 * table slot. Walk owns the loop, the selection and the progress; the two public functions supply
 * the modeller call and say whether a change of surface kind is noted in the comment.
 */
#include "solids/build/solid_cleanup.h"

#include <cstdio>
#include <string>
#include <vector>

#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

const char* KindName(int kind) {
  static const char* const names[] = {"none",     "plane",  "sphere", "cone",  "torus",
                                      "B-spline", "spun",   "extruded", "offset", "blend"};
  return kind >= 0 && kind <= 9 ? names[kind] : "unknown";
}

// The surface kind of a sheet of one face; -1 for any other body.
int OneFaceSheetKind(CBiId body) {
  // A simplified body that is no longer a one-face sheet gives -1 here, which KindName turns into
  // "unknown".
  const CBiBody b(body);
  if (b.type() != 5 || b.n_faces() != 1) return -1;
  return b.first_topology().first_face().surf_class();
}

template <typename Make>
void Walk(int32_t progressKey, bool noteSimplify, Make make) {
  CSolidList& list = GetSolidSelectList();
  std::vector<int32_t> solids;
  list.GetSolidsInOrder(solids);
  list.Clear(false);
  ProgressScope progress = ProgressScope::ByKey(progressKey, int32_t(solids.size()));
  for (int32_t s : solids) {
    progress->push(1.0 / double(solids.size()));
    if (IsFacetSolid(s)) {
      progress->pop();
      continue;
    }
    const CBiId old = GetSolidBiId(s);
    // Read now, because the old body is destroyed before the note is written.
    const int before = noteSimplify ? OneFaceSheetKind(old) : -1;
    const CBiId made = make(old);
    // A zero id leaves the solid with its old body, and it is still selected again below.
    if (uint64_t(made) != 0) {
      SetSolidBiId(s, made);
      BiBodyDestroy(old);
      InvalSolidBox(s);
      if (before >= 0) {
        char comment[256];
        GetSolidComment(s, comment);
        std::string text = comment;
        char note[96];
        // A free-form sheet that turns out flat gains "--Simplify: B-spline to plane".
        std::snprintf(note, sizeof note, "--Simplify: %s to ", KindName(before));
        text += note;
        text += KindName(OneFaceSheetKind(made));
        SetSolidComment(s, text.c_str());
      }
    }
    list.AddBody(s, false);
    progress->pop();
  }
}

}  // namespace

void MergeSelectedSolids() { Walk(23, false, [](CBiId b) { return BiBodyMerge(b); }); }

void SimplifySelectedSolids() { Walk(39, true, [](CBiId b) { return BiBodySimplify(b); }); }
