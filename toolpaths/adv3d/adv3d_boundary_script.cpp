/*
 * Turns boundary paths into script text for the engine. WriteBoundaryScript cuts each path into
 * features and passes them to WriteBoundaryScriptEntity, which expands them into one run of
 * numbered points and arc centres, then prints that run twice: first as coordinates, then as
 * numbers. The counter moves on with each entity written, so entity names stay distinct as long as
 * the caller keeps passing the same counter.
 */
#include "toolpaths/adv3d/adv3d_boundary_script.h"

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/adv3d/adv3d_files.h"
#include "toolpaths/adv3d/adv3d_managers.h"

#include <mutex>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kIndent = "                ";  // 16 spaces
// Added to a centre's running number, so that one integer tells both its place in the list and the
// arc's direction: a centre at place 2 becomes 67108866 clockwise or 83886082 counter-clockwise.
constexpr int64_t kClockwiseCentre = 0x4000000;
constexpr int64_t kCounterClockwiseCentre = 0x5000000;
// In millimetres, since the ends are compared after scaling.
constexpr double kClosedTol = 0.005;

struct Entry {
  TPt3d p;
  int64_t index;
};

// The script is read in the "C" locale whatever the user's: a decimal comma that the C
// library's locale may give is turned back into a point.
std::string Fixed6(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  for (char* c = buf; *c; ++c)
    if (*c == ',') *c = '.';
  return buf;
}

}  // namespace

bool WriteBoundaryScriptEntity(std::ostream& out, const std::vector<CFeature>& input,
                               int32_t* counter, int32_t closing) {
  std::vector<CFeature> elements;
  const double scale = PartUnitsInches() ? 25.4 : 1.0;
  for (const CFeature& f : input) {
    if (f.type != kFeatLine && f.type != kFeatCircle) continue;
    // The scaling works on a copy, so the caller's features keep their own units.
    CFeature g(f);
    if (scale != 1.0) {
      g.set_start(f.start() * scale);
      g.set_end(f.end() * scale);
      if (g.type == kFeatCircle) {
        FeatCircle& c = g.u.std_feat.feat_type.acircle;
        for (double& v : c.centre) v *= scale;
        c.radius *= scale;
      }
    }
    elements.push_back(g);
  }
  if (elements.empty()) return false;
  const TPt3d first = elements.front().start();
  const TPt3d last = elements.back().end();
  if (std::fabs(first.x - last.x) <= kClosedTol && std::fabs(first.y - last.y) <= kClosedTol &&
      std::fabs(first.z - last.z) <= kClosedTol)
    elements.back().set_end(first);

  std::vector<Entry> entries;
  int64_t n = 0;
  // Points and centres draw from the same counter. A line followed by a quarter arc gives 0, 1, 2
  // plus the direction offset, 3.
  auto point = [&](const TPt3d& p) { entries.push_back({p, n++}); };
  auto centre = [&](const CFeature& f) {
    const FeatCircle& c = f.u.std_feat.feat_type.acircle;
    const int64_t offset = c.direction == 0 ? kClockwiseCentre : kCounterClockwiseCentre;
    entries.push_back({{c.centre[0], c.centre[1], c.centre[2]}, n + offset});
    ++n;
  };
  for (size_t i = 0; i < elements.size(); ++i) {
    const CFeature& f = elements[i];
    // Later elements write no start of their own, so the input must run end to end.
    if (i == 0) point(f.start());
    if (f.type == kFeatLine) {
      point(f.end());
      continue;
    }
    Geom::Arc3D arc;
    const double sweep = f.get_arc(arc) ? arc.angle() : 0.0;
    std::vector<double> splits;
    // Each piece stays below 180 degrees: a sweep of 200 becomes 100 and 100, a full 360 becomes
    // 108, 108 and 144. Every piece repeats the centre before its end point.
    if (sweep > 179) splits = sweep <= 359 ? std::vector<double>{0.5} : std::vector<double>{0.3, 0.6};
    for (const double t : splits) {
      centre(f);
      point(f.point_at(t));
    }
    centre(f);
    point(f.end());
  }

  out << "// 2D boundary\n";
  out << "  entity ekBoundary" << std::to_string(*counter) << " = Create2DBoundary(\n";
  ++*counter;
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool lastOne = i + 1 == entries.size();
    out << kIndent << (i == 0 ? "[r: " : "    ") << Fixed6(entries[i].p.x) << ", "
        << Fixed6(entries[i].p.y) << (lastOne ? "],\n" : ",\n");
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool lastOne = i + 1 == entries.size();
    out << kIndent << (i == 0 ? "[i: " : "    ") << std::to_string(entries[i].index)
        << (lastOne ? "],\n" : ",\n");
  }
  out << kIndent << (closing == 1 ? "false" : "true") << ");\n";
  out << "\n";
  return true;
}

bool WriteBoundaryScript(CAdv3DInputBoundaryMgr& mgr, const std::string& fileName,
                         const std::vector<Adv3DBoundaryEntry>& entries, int32_t* counter,
                         int32_t closing) {
  std::lock_guard<std::recursive_mutex> hold(mgr.lock_);
  // Tested before the stream opens, because opening would truncate an existing file.
  if (entries.empty()) return false;
  qvofstream out(fileName, std::ios::out | std::ios::trunc);
  if (!out.is_open()) return false;
  for (const Adv3DBoundaryEntry& e : entries) {
    if (!e.path || !e.path->is_open()) continue;
    CPathReader reader(e.path.get());
    CSegReader seg(reader, 20 * xAccuracy, 1);
    std::vector<CFeature> elements;
    bool moves = false;
    CFeature f;
    for (seg.reset(); !seg.at_end(); seg.next()) {
      seg.current(f);
      moves = moves || IsPathMotionType(f.type);
      elements.push_back(f);
    }
    // A skipped path uses up no entity number.
    if (!moves) continue;
    WriteBoundaryScriptEntity(out, elements, counter, closing);
  }
  out.close();
  return true;
}
