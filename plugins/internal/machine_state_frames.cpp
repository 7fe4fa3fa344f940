/*
 * Works in two passes over the part nodes with one shared translation worked out between them. The
 * first pass looks up each node and stores its inverse frame; the second multiplies in the
 * translation and then the node's own frame. The nodes found first are kept, so a work piece
 * without one is skipped and stays at the identity.
 */
#include "plugins/internal/machine_state_frames.h"

#include <algorithm>

#include "machine/workpieces/wp_table.h"

std::vector<trMatrix> MachineStateFrames(const MachTree::NodePtr& tree, int32_t wpCount) {
  using MachTree::NodeID;
  const int32_t count = std::max<int32_t>(wpCount, 0);
  std::vector<trMatrix> m(size_t(count) + 1);
  if (!tree) return m;
  std::vector<MachTree::NodePtr> part(size_t(count) + 1);
  for (int32_t w = 1; w <= count; ++w) {
    part[size_t(w)] = MachTree::FindNodeByID(NodeID(NodeID::Part, w), tree);
    if (part[size_t(w)]) m[size_t(w)] = part[size_t(w)]->GetInverseMatrix();
  }
  TPt3d ref{0, 0, 0};
  if (WPSpinsPart(1) && WPHasGuideBush(1)) {
    // The part node of work piece 1 whatever the count says: the bushing's face is where the
    // part leaves it.
    if (const MachTree::NodePtr p = MachTree::FindNodeByID(NodeID(NodeID::Part, 1), tree)) {
      const trMatrix& f = p->matrix();
      ref = TPt3d{f.m[0][3], f.m[1][3], f.m[2][3] + GetWPStockMin(1, 2)};
    }
  } else if (const MachTree::NodePtr wp = MachTree::FindNodeByID(NodeID(NodeID::WorkPiece, 1), tree)) {
    const trMatrix& f = wp->matrix();
    ref = TPt3d{f.m[0][3], f.m[1][3], f.m[2][3]};
  }
  trMatrix t;
  TranslationMatrix(t, TPt3d{-ref.x, -ref.y, -ref.z});
  for (int32_t w = 1; w <= count; ++w) {
    if (!part[size_t(w)]) continue;
    // The order counts, as matrix products do not commute. For a frame that only translates, the
    // frame and its inverse cancel and the plain move remains.
    ConcatMatrices(m[size_t(w)], t);
    ConcatMatrices(m[size_t(w)], part[size_t(w)]->matrix());
    ClassifyMatrix(m[size_t(w)]);
  }
  return m;
}
