// The boundary files of an advanced 3-D process, one per use of a curve selection.
#include "toolpaths/adv3d/adv3d_input_boundaries.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/path_locate.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/adv3d/adv3d_boundary_script.h"
#include "toolpaths/adv3d/adv3d_chains.h"
#include "toolpaths/adv3d/adv3d_managers.h"

namespace {

// Trim curves are compared with the drive ends at this tolerance, whatever the part's.
constexpr double kTrimTolerance = 0.005;

struct TrimHit {
  int32_t code;     // 0 inside, 2 at the start, 3 at the end
  double param;
  TPt3d point;
};

bool NewTempPath(CPath& p) { return p.open(2, -1); }

void CopyReader(CLoopReader& reader, CPath& out) {
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) out.append(reader.current(f));
}

// Flat at Z 0 and rewritten as lines and arcs.
void FlattenTrim(CPath& trim) {
  trim.set_coord(2, 0.0);
  CPath flat;
  if (!NewTempPath(flat)) return;
  CPathReader reader(&trim);
  CSegReader seg(reader, xAccuracy, 2);
  CopyReader(seg, flat);
  trim = flat;
}

// The trim curve rebuilt element by element, split at the hits (keyed by element index).
void SplitTrim(CPath& trim, const std::map<int32_t, TrimHit>& hits) {
  CPath out;
  if (!NewTempPath(out)) return;
  CFeature f;
  bool first = true;
  TPt3d prevEnd{};
  for (int32_t i = 0; i < trim.count(); ++i) {
    if (!trim.get(i, f)) continue;
    if (!first) f.set_start(prevEnd);
    const auto it = hits.find(i);
    if (it != hits.end()) {
      TPt3d at = it->second.point;
      at.z = f.start().z;  // the trim curve stays flat
      if (it->second.code == 0) {
        CFeature second;
        if (f.split_at(it->second.param, &at, second)) {
          f.set_end(at);
          out.append(f);
          second.set_start(at);
          f = second;
        }
      } else if (it->second.code == 2) {
        f.set_start(at);
      } else if (it->second.code == 3) {
        f.set_end(at);
      }
    }
    out.append(f);
    prevEnd = f.end();
    first = false;
  }
  trim = out;
}

void WriteFile(CAdv3DInputBoundaryMgr& mgr, const char* suffix, std::string& name,
               std::vector<CPath>& paths, int32_t* counter, int32_t closing) {
  name = mgr.CacheFileName(suffix);
  if (name.empty()) return;
  std::vector<Adv3DBoundaryEntry> entries;
  for (CPath& p : paths) entries.push_back({std::make_shared<CPath>(p), 0});
  WriteBoundaryScript(mgr, name, entries, counter, closing);
}

}  // namespace

bool CheckDriveCurvePair(std::vector<CPath>& paths) {
  if (paths.size() == 2 && IsClosedPath(paths[0]) == IsClosedPath(paths[1])) return true;
  paths.clear();
  return false;
}

bool PrepareDriveTrimCurves(std::vector<CPath>& drive, std::vector<CPath>& trim, bool modify) {
  if (drive.size() < 2 || trim.size() != 2) return false;
  {
    XAccuracyScope tol(kTrimTolerance);
    for (CPath& t : trim) FlattenTrim(t);
  }
  // Per trim curve, the first hit recorded on each of its elements.
  std::map<int32_t, TrimHit> hits[2];
  {
    XAccuracyScope tol(kTrimTolerance);
    for (CPath& d : drive) {
      TPt3d ends[2];
      int32_t index = 0;
      if (!d.first_point(&ends[0], &index) || !d.last_point(&ends[1], &index)) return false;
      bool touched = false;
      for (const TPt3d& p : ends) {
        for (int k = 0; k < 2; ++k) {
          int32_t feature = -1;
          double param = 0;
          const int32_t code = LocatePointOnPath(p, trim[k], &feature, &param);
          if (code == kLocOutside) continue;
          touched = true;
          hits[k].emplace(feature, TrimHit{code, param, p});
        }
      }
      if (!touched) return false;
    }
  }
  if (modify)
    for (int k = 0; k < 2; ++k) SplitTrim(trim[k], hits[k]);
  return true;
}

int32_t CAdv3DInputBoundaryMgr::Build() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const int32_t cs = int32_t(GetCurOpCS());

  // Containment: closed chains only, flattened, nested and oriented; outer loops and islands
  // are told apart by their positions in the file.
  std::vector<CPath> paths;
  CollectSelectionChains(3, cs, paths);
  if (KeepClosedPaths(paths)) {
    CPathRgn region(1, 0.0);
    region.ensure_path();
    for (CPath& p : paths) {
      const int32_t first = region.path()->count();
      p.copy_set_coord(*region.path(), 2, 0.0);
      region.add_range(true, true, first);
    }
    region.orient_shapes(0);
    std::vector<CPath> oriented;
    for (int32_t i = 0; i < region.shape_count(); ++i) {
      CPath p;
      if (!NewTempPath(p)) continue;
      CPathShapeReader reader(region, i);
      CopyReader(reader, p);
      const int32_t position = int32_t(oriented.size());
      if (region.shapes()[size_t(i)].outer) {
        list1_.push_back(position);
        ++outer_count_;
      } else {
        list2_.push_back(position);
        ++island_count_;
      }
      oriented.push_back(p);
    }
    region.release_path();
    paths.swap(oriented);
    WriteFile(*this, "cnt", cnt_, paths, &cnt_count_, 0);
  }

  CollectSelectionChains(5004, cs, paths);
  if (!paths.empty()) WriteFile(*this, "prj", prj_, paths, &prj_count_, 0);

  std::vector<CPath> drive, trim;
  CollectSelectionChains(5005, cs, drive);
  CollectSelectionChains(5006, cs, trim);
  PrepareDriveTrimCurves(drive, trim, true);
  if (!drive.empty()) {
    WriteFile(*this, "Drv1", drv1_, drive, &drv1_count_, 0);
    WriteFile(*this, "Drv2", drv2_, drive, &drv2_count_, 1);
  }
  if (!trim.empty()) {
    // Trim boundaries are numbered on from the drive file of the same closing flag.
    int32_t counter = drv1_count_;
    WriteFile(*this, "Trm1", trm1_, trim, &counter, 0);
    trm1_count_ = counter - drv1_count_;
    counter = drv2_count_;
    WriteFile(*this, "Trm2", trm2_, trim, &counter, 1);
    trm2_count_ = counter - drv2_count_;
  }

  for (int j = 0; j < 5; ++j) {
    CollectSelectionChains(5007 + j, cs, paths);
    if (paths.empty()) continue;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "rcnt%d", j);
    WriteFile(*this, suffix, rcnt_[j], paths, &rcnt_count_[j], 0);
  }
  return 0;
}
