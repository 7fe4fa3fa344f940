#include "solids/operations/blend_ops.h"

#include <cstring>
#include <vector>

#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/memory.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/build/solid_history.h"
#include "solids/modeller/handle_array.h"
#include "solids/operations/result_commit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

BlendDialogHooks gDialog;

enum class Blend { kChamfer, kRound, kVariable };

// Progress titles of the chamfer and of both rounds.
constexpr int32_t kChamferProgressKey = 4;
constexpr int32_t kRoundProgressKey = 35;

// The modeller's (edge, parameter, radius) entries of the markers of one solid, and the
// markers that gave them.
struct VariableEntries {
  HandleArrayOf<VRMark> marks;
  HandleArrayOf<uint64_t> edges;
  HandleArrayOf<double> parameters, radii;
};

void CollectVariableEntries(Handle marks, int32_t solid, CSolidListBody& entry, VariableEntries& out) {
  const CBiId body = GetSolidBiId(solid);
  const int32_t n = marks ? int32_t(GetHandleSize(marks) / Size(sizeof(VRMark))) : 0;
  const double toModeller = ModellerToFactor();
  auto add = [&](const CBiEdge& e, double t, double radius) {
    out.edges.Append(uint64_t(e.id()));
    out.parameters.Append(t);
    out.radii.Append(radius * toModeller);
  };
  for (int32_t i = 0; i < n; ++i) {
    VRMark m;
    std::memcpy(&m, *marks + size_t(i) * sizeof m, sizeof m);
    if (m.solid != solid || m.id == 0) continue;
    const CBiGeometry g(body, CBiId(m.id));
    if (!g.is()) continue;  // the entity is gone from the body
    bool used = false;
    if (g.type() == 1) {
      const CBiEdge e(g);
      if (entry.Contains(int32_t(e.entity()))) add(e, m.parameter, m.radius), used = true;
    } else {
      const CBiVertex v(g);
      const CBiPoint at = v.vertex();
      for (int k = 0; k < v.n_edges(); ++k) {
        const CBiEdge e = v.edge_n(k);
        double t = 0;
        if (!e.is() || !entry.Contains(int32_t(e.entity())) || !e.param(at, &t)) continue;
        add(e, t, m.radius);
        used = true;
      }
    }
    if (used) out.marks.Append(m);
  }
}

bool RunBlend(Blend kind, double size, bool option, Handle marks, bool replace) {
  CSolidList& list = GetSolidSelectList();
  if (list.Count(kSolidListEdge) == 0) return false;
  if (kind == Blend::kVariable && !marks) return false;
  int32_t n = list.Count(kSolidListAny);
  PushUndoState(10);
  ProgressScope progress =
      ProgressScope::ByKey(kind == Blend::kChamfer ? kChamferProgressKey : kRoundProgressKey, 1);
  const double toModeller = ModellerToFactor();
  bool changed = false;
  list.ResetIterator(0);
  int32_t s = 0;
  CSolidListBody* entry = nullptr;
  while (list.NextBody(&s, &entry)) {
    progress->push(1.0 / double(n > 0 ? n : 1));
    if (n > 1) --n;
    SolidRec work;
    const bool haveRecord = GetSolidRec(work, s);
    const int32_t attrSet = haveRecord ? work.attrSet : -1;
    Handle idHandle = nullptr;
    int32_t count = 0;
    if (haveRecord && entry) entry->CollectBiIds(kSolidListEdge, &count, &idHandle);
    HandleArrayOf<uint64_t> ids;
    ids.Attach(idHandle, count, true);
    if (count > 0) {
      const CBiId body = GetSolidBiId(s);
      CBiId result;
      if (kind == Blend::kVariable) {
        VariableEntries v;
        CollectVariableEntries(marks, s, *entry, v);
        if (!v.marks.IsEmpty()) {
          v.marks.SetCount(-1, true);
          MarkHoleFaces(s);
          progress->push(0.75);
          std::vector<CBiId> edgeIds;
          for (int32_t i = 0; i < v.edges.Count(); ++i) edgeIds.push_back(CBiId(v.edges[i]));
          result = BiRound(body, v.edges.Count(), edgeIds.data(), &v.parameters[0], &v.radii[0],
                           option ? 0 : 1);
          progress->pop();
          if (result != 0) {
            ids.SetCount(-1, true);
            changed = CommitModelledResult(work, s, result, attrSet, replace, true, [&](int32_t r) {
                        RecordVariableRound(r, s, uint8_t(option), ids.Data(), v.marks.Data());
                      }) > 0 || changed;
          } else {
            ReattachHoleFeatures(s, 2);
          }
        }
      } else {
        entry->SelectInModeller(kSolidListEdge);
        MarkHoleFaces(s);
        progress->push(0.75);
        result = kind == Blend::kChamfer ? BiChamfer(body, size * toModeller)
                                         : BiRound(body, size * toModeller, option ? 1 : 0);
        progress->pop();
        if (result != 0) {
          ids.SetCount(-1, true);
          changed = CommitModelledResult(work, s, result, attrSet, replace, true, [&](int32_t r) {
                      if (kind == Blend::kChamfer) RecordChamfer(r, s, size, ids.Data());
                      else RecordRound(r, s, size, uint8_t(option), ids.Data());
                    }) > 0 || changed;
        } else {
          ReattachHoleFeatures(s, 2);
        }
      }
    }
    progress->pop();
  }
  qv_HFReloadBoreInfo(0);
  if (!changed) return false;
  list.Clear(false);
  if (kind == Blend::kVariable && gDialog.clearMarkers) gDialog.clearMarkers();
  return true;
}

}  // namespace

void SetBlendDialogHooks(const BlendDialogHooks& hooks) { gDialog = hooks; }

bool ChamferEdges(double distance, bool replace) {
  return RunBlend(Blend::kChamfer, distance, false, nullptr, replace);
}

bool RoundEdges(bool option, double radius, bool replace) {
  return RunBlend(Blend::kRound, radius, option, nullptr, replace);
}

void RoundEdgesVariable(Handle marks, bool option, bool replace) {
  RunBlend(Blend::kVariable, 0, option, marks, replace);
}
