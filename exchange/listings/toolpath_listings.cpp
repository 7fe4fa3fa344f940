/*
 * Prints a stored toolpath, or the part of it from first up to but not including end, as text. The
 * two readable listings go through WriteListing, which opens the file, counts the range for the
 * header, then walks the range a second time and hands each readable element to the caller's
 * lambda. WritePathXYZ runs its own loop, because it writes bare coordinates and reports failure.
 * The two functions at the end start from an operation number, look up its data slot and open the
 * stored path before calling those writers.
 */
#include "exchange/listings/toolpath_listings.h"

#include <cmath>
#include <cstdio>

#include "document/operations.h"
#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"

namespace {

std::string NameOr(const std::string& fileName) { return fileName.empty() ? kDefaultListingName : fileName; }

// The types that CountPathListing adds to the cutting count and length. Types 3, 19 and 33 are
// absent because that function takes them as the start of a retract; a type in neither group
// changes nothing but the total.
bool IsCounted(int32_t type) {
  switch (type) {
    case 0: case 1: case 2: case 5: case 12: case 16: case 17: case 18: case 32:
    case 34: case 35: case 36: case 37: case 38: case 44:
      return true;
    default:
      return false;
  }
}

struct ControlName {
  int32_t kind;
  const char* shortName;
  const char* longText;  // null: the numeric line
};
// Searched by kind, so rows may stand in any order and kinds may have gaps. A null long text
// affects the long listing alone: kind 50 prints as StrokeEntryCT in the short listing and as
// eToolType number 50 in the long one.
constexpr ControlName kControls[] = {
    {4, "UserRPMCT", nullptr},
    {53, "UserRPMCT", nullptr},
    {10, "DummyFeature", "DummyFeature (marks that this feature shouldn't be used)"},
    {15, "StartEntryCT", "StartEntryCT (beginning of the entry in ENTRY feed)"},
    {16, "EndEntryCT", "EndEntryCT (next move in CONTOUR feed)"},
    {17, "FeedPctCT", "FeedPctCT"},
    {18, "XYFeedCT", "XYFeedCT (next move in ENTRY or CONTOUR feed, whatever is slower)"},
    {19, "DCPoint", "DCPoint"},
    {20, "StartExitMark", "StartExitMark"},
    {21, "EndExitMark", "EndExitMark"},
    {22, "StartEntryMark", "StartEntryMark"},
    {23, "EndEntryMark", "EndEntryMark"},
    {24, "EndJump", "EndJump"},
    {25, "NextLevJmpStart", "NextLevJmpStart"},
    {26, "RetractJmpStart", "RetractJmpStart"},
    {27, "NextShapeJmpStart", "NextShapeJmpStart"},
    {28, "OneSurfsStartCT", "OneSurfsStartCT"},
    {29, "NextPassStart", "NextPassStart"},
    {30, "NextPassEnd", "NextPassEnd"},
    {32, "OrigStartEntryCT", "OrigStartEntryCT"},
    {33, "OrigXYFeedCT", "OrigXYFeedCT"},
    {34, "OrigEndEntryCT", "OrigEndEntryCT"},
    {35, "ConnectStartCT", "ConnectStartCT"},
    {36, "ConnectEndCT", "ConnectEndCT"},
    {37, "UserFeedCT", "UserFeedCT"},
    {38, "ForceRetractCT", "ForceRetractCT"},
    {39, "OverLapStartCT", "OverLapStartCT (beginning of the overlap moves)"},
    {40, "OverLapEndCT", "OverLapEndCT (end of the overlap moves)"},
    {41, "SpringStartCT", "SpringStartCT (beginning of the spring passes)"},
    {42, "SpringEndCT", "SpringEndCT (end of the spring passes)"},
    {48, "RetractStartCT", "RetractStartCT (marks the beginning of retract sequence)"},
    {49, "RetractEndCT", "RetractEndCT (marks the end of retract sequence)"},
    {50, "StrokeEntryCT", nullptr},
    {51, "StrokeStartCT", nullptr},
    {52, "StrokeEndCT", nullptr},
    {54, "SpindleModeCT", nullptr},
    {55, "RLevelCT", nullptr},
    {56, "TCPModeCT", nullptr},
};

// Null for a kind without a row; both listings then print the bare number, so an unlisted kind
// still shows up in the file.
const ControlName* FindControl(int32_t kind) {
  for (const ControlName& c : kControls)
    if (c.kind == kind) return &c;
  return nullptr;
}

void WriteHeader(std::FILE* out, int32_t first, const PathListingCounts& c, bool longForm) {
  // The index is printed as the caller gave it, even when it is negative and the counting and
  // listing start from 0.
  std::fprintf(out, "start index = %ld\n", long(first));
  std::fprintf(out, "TOTAL number of features = %ld\n", c.total);
  std::fprintf(out, "number of CUTTING features = %ld\n", c.cutting);
  std::fprintf(out, "number of RETRACTS = %ld\n", c.retracts);
  if (longForm) std::fprintf(out, "\n");
  std::fprintf(out, "length of all the cutting features = %lf\n", c.length);
  std::fprintf(out, "\n");
}

const char* OffsetTypeText(int32_t v) {
  switch (v) {
    case 0: return "eInvalid";
    case 1: return "eValid";
    case 2: return "eNegative";
    default: return "NOT RELEVANT";
  }
}

const char* CornerTypeText(int32_t v) {
  switch (v) {
    case 0: return "eInternal";
    case 1: return "eExternal";
    case 2: return "eTangent";
    case 3: return "eUndefined";
    default: return "NOT RELEVANT";
  }
}

// Caps end at the element count: an end of 500 on a path of 120 elements stops after index 119. A
// negative end passes through and makes the loops run zero times.
int32_t ClampEnd(CPath& path, int32_t end) { return std::min(end, path.count()); }

}  // namespace

namespace {

// The frame both listings share: the file (nothing when it does not open), its header, and each
// readable element of first..end handed to `line` with its index.
template <class Line>
void WriteListing(CPath& path, int32_t first, int32_t end, const std::string& fileName, bool longForm, Line line) {
  std::FILE* out = std::fopen(NameOr(fileName).c_str(), "w");
  if (!out) return;
  // The header stands above the element lines, so the range is read once in full for the counts
  // before any element is printed. CountPathListing clamps its own copy of end, which is why the
  // raw value can be passed here.
  WriteHeader(out, first, CountPathListing(path, first, end), longForm);
  end = ClampEnd(path, end);
  CFeature f;
  for (int32_t i = std::max(first, 0); i < end; ++i)
    if (path.get(i, f)) line(out, long(i), f);
  std::fclose(out);
}

}  // namespace

// Counts one retract for each run of retract moves that is followed by a cut, not one for each
// move. For the types 1, 3, 3, 1, 3 it gives total 5, cutting 2 and retracts 1: the two rapids in
// the middle form one retract, and the last one has no cut after it.
PathListingCounts CountPathListing(CPath& path, int32_t first, int32_t end) {
  PathListingCounts c;
  end = ClampEnd(path, end);
  if (first < 0) first = 0;
  // The total is the size of the clamped range, so it includes elements that get cannot read. The
  // lower bound of 0 covers a first that lies at or beyond end.
  c.total = std::max<long>(0, long(end) - long(first));
  bool retractPending = false;
  CFeature f;
  for (int32_t i = first; i < end; ++i) {
    if (!path.get(i, f)) continue;
    const int32_t type = f.type;
    if (type == 3 || type == 19 || type == 33) {
      // The flag stays set across elements that are neither retract nor cutting, such as control
      // marks, until the next cutting element settles it.
      retractPending = true;
    } else if (IsCounted(type)) {
      ++c.cutting;
      c.length += f.length();
      if (retractPending) ++c.retracts;
      retractPending = false;
    }
  }
  return c;
}

// Elements are told apart by type number: 12 shares the two-point line with lines and rapids but
// is labelled THREAD, and 44 shares the arc block with circles as ARCTHREAD. A type without a
// branch still gets a line with its index, so it is not lost from the listing.
void WritePathListing(CPath& path, int32_t first, int32_t end, const std::string& fileName) {
  WriteListing(path, first, end, fileName, false, [](std::FILE* out, long idx, CFeature& f) {
    const int32_t type = f.type;
    const TPt3d s = f.start(), e = f.end();
    if (type == kFeatPoint) {
      std::fprintf(out, "\t\tidx=%ld, POINT: %.5lf, %.5lf, %.5lf\n", idx, s.x, s.y, s.z);
    } else if (type == 1 || type == 32 || type == 3 || type == 33 || type == 12) {
      const char* word = type == 12 ? "THREAD" : (type == 3 || type == 33) ? "RAPID" : "LINE";
      std::fprintf(out, "\t\tidx=%ld, %s: %.5lf, %.5lf, %.5lf;   %.5lf, %.5lf, %.5lf\n", idx, word, s.x, s.y, s.z,
                   e.x, e.y, e.z);
    } else if (type == 2 || type == 44) {
      const FeatCircle& c = f.u.std_feat.feat_type.acircle;
      std::fprintf(out, "\t\tidx=%ld, %s:\n", idx, type == 2 ? "CIRCLE" : "ARCTHREAD");
      std::fprintf(out, "\t\t\tstart = %.5lf,   %.5lf,   %.5lf\n", s.x, s.y, s.z);
      std::fprintf(out, "\t\t\tend = %.5lf,   %.5lf,   %.5lf\n", e.x, e.y, e.z);
      std::fprintf(out, "\t\t\tcp, rad, dir = %.5lf,   %.5lf,   %.5lf;   %.5lf\n", c.centre[0], c.centre[1],
                   c.centre[2], c.radius);
      std::fprintf(out, "\t\t\tcp = %.5lf,   %.5lf,   %.5lf;   rad = %.5lf;   %s\n", c.centre[0], c.centre[1],
                   c.centre[2], c.radius, c.direction == 0 ? "CW" : "CCW");
    } else if (type == kFeatCTool) {
      const int32_t kind = f.u.ctool.code;
      if (const ControlName* n = FindControl(kind)) std::fprintf(out, "\t\tidx=%ld, CTOOL = %s\n", idx, n->shortName);
      else std::fprintf(out, "\t\tidx=%ld, CTOOL = \n\t\t\teCToolType = %ld\n", idx, long(kind));
    } else {
      std::fprintf(out, "\t\tidx=%ld, type = UNKNOWN\n", idx);
    }
  });
}

// Unlike the short listing, this one has no branch for types 12 and 44, so they print as UNKNOWN.
// The small lambdas keep the corner, start and end lines the same in each branch that uses them.
void WritePathListingLong(CPath& path, int32_t first, int32_t end, const std::string& fileName) {
  WriteListing(path, first, end, fileName, true, [](std::FILE* out, long idx, CFeature& f) {
    const int32_t type = f.type;
    const TPt3d s = f.start(), e = f.end();
    const char* offset = OffsetTypeText(f.u.std_feat.state);
    auto cornerLine = [&] {
      std::fprintf(out, "\t\t\teCornerType = %s,   bCorner = %s\n", CornerTypeText(f.u.std_feat.corner),
                   f.u.std_feat.generated ? "TRUE" : "FALSE");
    };
    auto startLine = [&] { std::fprintf(out, "\t\t\tstart = %20.10lf,   %20.10lf,   %20.10lf\n", s.x, s.y, s.z); };
    auto endLine = [&] { std::fprintf(out, "\t\t\tend = %20.10lf,   %20.10lf,   %20.10lf\n", e.x, e.y, e.z); };
    if (type == kFeatPoint) {
      std::fprintf(out, "\t\tidx=%ld,   type = ePoint,   offset type = %s\n", idx, offset);
      cornerLine();
      startLine();
    } else if (type == 1 || type == 32 || type == 3 || type == 33) {
      std::fprintf(out, "\t\tidx=%ld,   type = %s,   offset type = %s\n", idx,
                   (type == 3 || type == 33) ? "eRapid" : "eLine", offset);
      cornerLine();
      startLine();
      endLine();
    } else if (type == kFeatCircle) {
      const FeatCircle& c = f.u.std_feat.feat_type.acircle;
      std::fprintf(out, "\t\tidx=%ld,   type = eCircle,   offset type = %s\n", idx, offset);
      cornerLine();
      startLine();
      endLine();
      std::fprintf(out, "\t\t\trad = %20.10lf\n", c.radius);
      double angle;
      // Equal end points cannot tell a full turn from an arc of no length, so both are taken as a
      // full turn. Only x and y are compared, which lets a helix of one whole turn, whose ends
      // differ in z, take this branch too.
      if (std::fabs(s.x - e.x) <= xAccuracy && std::fabs(s.y - e.y) <= xAccuracy) {
        angle = 6.28318530718;
        std::fprintf(out, "\t\t\tangle = 0.0 or 6.28318530718 in rad.,   360.0 in degrees\n");
      } else {
        const TPt3d centre{c.centre[0], c.centre[1], c.centre[2]};
        angle = SweepAngle3Pt(s, centre, e, c.direction);
        std::fprintf(out, "\t\t\tangle = %20.10lf in rad.,   %20.10lf in degrees\n", angle, angle * deg_con);
      }
      // Flat arcs get no slope line; the height difference must exceed this tolerance.
      if (std::fabs(s.z - e.z) > 0.00005) {
        // The slope is the angle whose tangent is the rise over the arc length in the plane. A
        // full turn of radius 10 that climbs 1 has a length of about 62.83, which gives about
        // 0.0159 rad or 0.91 degrees.
        const double slope = std::atan(std::fabs(e.z - s.z) / (angle * c.radius));
        std::fprintf(out, "\t\t\thelical slope = %20.10lf in rad.,   %20.10lf in degrees\n", slope, slope * deg_con);
      }
      std::fprintf(out, "\t\t\tcp = %20.10lf,   %20.10lf,   %20.10lf\n", c.centre[0], c.centre[1], c.centre[2]);
      std::fprintf(out, "\t\t\tdir = %s\n", c.direction ? "eCCW" : "eCW");
    } else if (type == kFeatCTool) {
      const int32_t kind = f.u.ctool.code;
      std::fprintf(out, "\t\tidx=%ld, type = eCTool\n", idx);
      const ControlName* n = FindControl(kind);
      if (n && n->longText) std::fprintf(out, "\t\t\t%s\n", n->longText);
      else std::fprintf(out, "\t\t\teCToolType = %ld\n", long(kind));
    } else {
      std::fprintf(out, "\t\tidx=%ld, type = UNKNOWN\n", idx);
    }
    static const char* const kRefTypes[] = {"ePoint", "eLine", "eCircle", "eRapid"};
    const GeoRef ref = f.u.std_feat.ref;
    // The range test guards the index into the four names; a reference type outside 0 to 3 prints
    // no line.
    if (ref.type >= 0 && ref.type <= 3)
      std::fprintf(out, "\t\t\tft_ref.eFeatType = %s, %ld\n", kRefTypes[ref.type], long(ref.slot));
  });
}

int32_t WritePathXYZ(CPath& path, int32_t first, int32_t end, const std::string& fileName, double scale) {
  std::FILE* out = std::fopen(NameOr(fileName).c_str(), "w");
  if (!out) return -1;
  // A failed print clears ok, which ends the loop. The close result counts as well, since buffered
  // text may fail to reach the disk only then, and fclose is called first in that test so the file
  // is closed on failure too.
  bool ok = true, started = false;
  end = ClampEnd(path, end);
  CFeature f;
  for (int32_t i = std::max(first, 0); i < end && ok; ++i) {
    // Arcs and other elements are passed over without a position, so the next line or rapid adds
    // just its end point. With scale 25.4, a line from 0,0,0 to 1,0,0 and a rapid to 1,0,5 give
    // three rows, the last being X25.400000Y0.000000Z127.000000.
    if (!path.get_raw(i, f) || (f.type != kFeatLine && f.type != kFeatRapid)) continue;
    if (!started) {
      const TPt3d s = f.start();
      ok = std::fprintf(out, "X%.6lfY%.6lfZ%.6lf\n", s.x * scale, s.y * scale, s.z * scale) > 0;
      started = true;
    }
    const TPt3d e = f.end();
    ok = ok && std::fprintf(out, "X%.6lfY%.6lfZ%.6lf\n", e.x * scale, e.y * scale, e.z * scale) > 0;
  }
  // A list cut short would hand the outside test a wrong path: that is a failure too.
  return std::fclose(out) == 0 && ok ? 0 : -1;
}

int32_t WriteToolpathXYZ(int16_t op, const std::string& fileName, double scale) {
  // Operation 0 returns before any file is opened, so an earlier file of that name stays as it
  // was.
  if (op == 0) return -1;
  const int16_t slot = GetOpDataIndex(op);
  CPath path;
  // The order matters: the slot is checked before it is used to look for the path, and the path is
  // opened only if it exists.
  if (op > 0 && slot >= 0 && StoredPathExists(0, slot) && path.open(0, slot))
    return WritePathXYZ(path, 0, path.count(), fileName, scale);
  // Opening for writing empties an earlier file, so its old positions cannot be taken for this
  // operation's.
  std::FILE* out = std::fopen(NameOr(fileName).c_str(), "w");
  if (!out) return -1;
  return std::fclose(out) == 0 ? 0 : -1;
}

void WriteOpToolpathListings(int16_t op, const std::string& fileName) {
  if (op == 0) return;
  const int16_t slot = GetOpDataIndex(op);
  // Without a data slot neither listing is written and existing files stay, where WriteToolpathXYZ
  // would leave an empty file.
  if (slot < 0) return;
  CPath path;
  if (StoredPathExists(0, slot) && path.open(0, slot)) WritePathListing(path, 0, path.count(), fileName);
  CPath canned;
  // Tested apart from the first path, so either listing can be written without the other.
  if (StoredPathExists(3, slot) && canned.open(3, slot))
    WritePathListingLong(canned, 0, canned.count(), kCannedListingName);
}
