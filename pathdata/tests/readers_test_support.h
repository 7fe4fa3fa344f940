#pragma once
// A temporary part document with one scratch path, and small element builders, for the reader
// and writer tests.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace readtest {

inline void ExpectPt(const TPt3d& a, const TPt3d& b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The elements of [first, last] of a path (last -1: to its end).
inline std::vector<CFeature> PathElements(CPath& p, int32_t first = 0, int32_t last = -1) {
  if (last < 0) last = p.count() - 1;
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = first; i <= last; ++i) {
    p.get(i, f);
    out.push_back(f);
  }
  return out;
}

inline CFeature Move(int32_t type, TPt3d s, TPt3d e) {
  CFeature f;
  f.set_type(type);
  f.set_start(s);
  f.set_end(e);
  return f;
}
inline CFeature Line(TPt3d s, TPt3d e) { return Move(kFeatLine, s, e); }
inline CFeature Control(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  return f;
}
// An arc about c of radius r from angle a0 to a1 (degrees) at level z.
inline CFeature Arc(TPt3d c, double r, double a0, double a1, int dir) {
  const double k = 3.14159265358979323846 / 180.0;
  CFeature f = Move(kFeatCircle, {c.x + r * std::cos(a0 * k), c.y + r * std::sin(a0 * k), c.z},
                    {c.x + r * std::cos(a1 * k), c.y + r * std::sin(a1 * k), c.z});
  SetArcGeometry(f, c, r, dir);
  return f;
}

// A part document in a private folder with its path tables loaded.
class PathDocFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kvrdXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ResetPathTables();
    const std::string file = dir_ + "/part.rsc";
    createresfile(file.c_str());
    doc_ = openresfile(file.c_str());
    ASSERT_GT(doc_, 0);
    refnums.docRefNum = doc_;
    ASSERT_EQ(LoadPathTables(), noErr);
  }
  void TearDown() override {
    ResetPathTables();
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string dir_;
  int16_t doc_ = -1;
};

// The same document with scratch path 2 open as path_.
class PathFixture : public PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override {
    path_.close();
    PathDocFixture::TearDown();
  }
  // n lines along x: element i runs from (i, 0, 0) to (i + 1, 0, 0) and carries source id 100 + i.
  void AddLines(int n) {
    for (int i = 0; i < n; ++i) {
      CFeature f = Line({double(i), 0, 0}, {double(i + 1), 0, 0});
      f.u.std_feat.ref.slot = 100 + i;
      path_.append(f);
    }
  }
  void Add(const std::vector<CFeature>& fs) {
    for (const CFeature& f : fs) path_.append(f);
  }

  // Reads a reader to its end (at most limit elements): the indices and the elements.
  static std::vector<int32_t> Indices(CLoopReader& r, std::vector<CFeature>* out = nullptr, int limit = 1000) {
    std::vector<int32_t> idx;
    CFeature f;
    for (r.reset(); !r.at_end() && int(idx.size()) < limit; r.next()) {
      idx.push_back(r.index());
      if (out) out->push_back(r.current(f));
    }
    return idx;
  }

  CPath path_;
};

}  // namespace readtest
