#pragma once
// Blocks of the body interface's test kit as the display's solids: each with its type and CS,
// its points taken into the display CS current when it is read (as the part's solid table
// does), and movable to another CS.
#include <gtest/gtest.h>

#include <vector>

#include "display/opengl/solid_drawing.h"
#include "geometry/coord_systems.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"

namespace solidfix {

class BlockSolids {
 public:
  void Install() {
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    source_.count = [this] { return int32_t(solids_.size()); };
    source_.get = [this](int32_t i, DisplaySolid* out) {
      if (i < 1 || size_t(i) > solids_.size()) return false;
      *out = solids_[size_t(i - 1)];
      if (const trMatrix* m = GetMatrixCSToCS(out->cs, GetDisplayCS(), true)) {
        for (int c = 0; c < 4; ++c)
          for (int r = 0; r < 3; ++r) out->toDisplay[c * 4 + r] = m->m[r][c];
      }
      return true;
    };
    source_.setCS = [this](int32_t i, int16_t cs) {
      if (i >= 1 && size_t(i) <= solids_.size()) solids_[size_t(i - 1)].cs = cs;
    };
    SetDisplaySolidSource(&source_);
  }
  void Remove() {
    SetDisplaySolidSource(nullptr);
    BiDatabaseClose();
    solids_.clear();
  }
  // A block from lo to hi in CS cs; its solid number.
  int32_t Add(const TPt3d& lo, const TPt3d& hi, int32_t type, int16_t cs) {
    DisplaySolid s;
    s.body = BiPrimitiveBlock({lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
    s.type = type;
    s.cs = cs;
    solids_.push_back(s);
    return int32_t(solids_.size());
  }
  int16_t CSOf(int32_t solid) const { return solids_[size_t(solid - 1)].cs; }
  // The record of a solid, to change its flags or type.
  DisplaySolid& Solid(int32_t solid) { return solids_[size_t(solid - 1)]; }
  // A sphere of radius r about c in CS cs; its solid number.
  int32_t AddSphere(const TPt3d& c, double r, int32_t type, int16_t cs) {
    DisplaySolid s;
    s.body = BiPrimitiveSphere({c.x, c.y, c.z}, r);
    s.type = type;
    s.cs = cs;
    solids_.push_back(s);
    return int32_t(solids_.size());
  }

 private:
  DisplaySolidSource source_;
  std::vector<DisplaySolid> solids_;
};

}  // namespace solidfix
