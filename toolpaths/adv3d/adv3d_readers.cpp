// The read-back stage of an engine batch: each operation's boundary streams become part geometry
// and its toolpath stream its stored toolpath.
#include "document/op_setters.h"
#include "document/op_utools.h"
#include "document/operations.h"
#include "document/palette_refresh.h"
#include "document/processes/task_manager.h"
#include "geometry/current_cs_scope.h"
#include "geometry/plane_geom.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/vecmat_scale.h"
#include "tools/utility/utool.h"
#include "tools/utility/utool_rebuild.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/adv3d/adv3d_streams.h"

#include <cstring>

namespace {

// The engine works in millimetres; an inch part reads every point, centre and radius through
// this factor (axis vectors are directions and stay as they are).
struct PartUnits {
  bool inches = PartUnitsInches();
  trMatrix scale;
  PartUnits() {
    const double k = inches ? 1.0 / 25.4 : 1.0;
    ScalingMatrix(scale, TPt3d{k, k, k});
  }
  // In an inch part a stored 25.4, 50.8, 0 comes back as 1, 2, 0; a metric part gets the values
  // untouched.
  TPt3d Point(const double* v) const {
    TPt3d p{v[0], v[1], v[2]};
    if (inches) TransformPos(p, scale);
    return p;
  }
  double Length(double v) const { return inches ? v / 25.4 : v; }
};

// The fields of an arc record (codes 4, 5 and 11 share the first 104 bytes).
struct ArcFields {
  TPt3d c, n, s, e;
  double r;
  int32_t kind;
};
// The 13 doubles are the centre (0 to 2), radius (3), normal (4 to 6), start (7 to 9) and end (10
// to 12), 104 bytes in all. They are copied out with memcpy, so the record need not be aligned for
// doubles.
ArcFields ReadArc(const uint8_t* p, const PartUnits& units, bool withKind) {
  double v[13];
  std::memcpy(v, p, sizeof v);
  ArcFields a;
  a.c = units.Point(v);
  a.r = units.Length(v[3]);
  a.n = TPt3d{v[4], v[5], v[6]};
  a.s = units.Point(v + 7);
  a.e = units.Point(v + 10);
  a.kind = 0;
  // A boundary arc record ends at byte 104, just where kind would begin, so a caller reading code
  // 11 must pass false or the copy would run past the record.
  if (withKind) std::memcpy(&a.kind, p + offsetof(Adv3DArc, kind), sizeof a.kind);
  return a;
}

CFeature Move(const TPt3d& from, const TPt3d& to, int32_t type) {
  CFeature f;
  f.set_type(type);
  f.init_attributes();
  f.set_start(from);
  f.set_end(to);
  return f;
}

// Texts of the bridge in the language file.
constexpr int16_t kAdv3DTexts = 157;
constexpr int16_t kToolpathNotReturned = 1;

void ReportNotComputed(int16_t op) {
  Str255 text{};
  GetIndString(text, kAdv3DTexts, kToolpathNotReturned);
  char c[256];
  p2cstrcpy(c, text);
  SendTaskErrorReport(op);
  SendTaskErrorMessage(op, c);
}

constexpr auto kBinaryIn = std::ios::binary | std::ios::in;

}  // namespace

// Rebuilds the operation's stored toolpath from its stream file and returns true only when the end
// record (code 7) was reached. Status 0 returns at once; otherwise the old stored path is deleted
// before reading, so a failed read does not leave it in place.
bool CAdv3DToolpathMgr::ReadToolpath() {
  if (GetOpStatus(op_) == 0) return false;
  // A run stopped before its end record leaves the stream open: what it holds goes to the file.
  if (out_.is_open()) out_.close();
  const int16_t slot = GetOpDataIndex(op_);
  DeleteStoredPath(0, slot);
  CPath path;
  const bool opened = path.open_ex(0, slot, false, 1, 0);
  const PartUnits units;
  bool complete = false;
  qvifstream in;
  if (opened && !file_name_.empty()) in = qvifstream(file_name_, kBinaryIn);
  if (opened && in.is_open()) {
    Adv3DRecordReader records(in);
    int32_t code = 0;
    const uint8_t* p = nullptr;
    while (!complete && records.Next(code, p)) {
      // A rejected record leaves point_ alone, so the next move starts from the last accepted
      // position.
      if (!Adv3DRecordFinite(code, p)) continue;
      switch (code) {
        case 2:
          first_point_ = true;
          buffer_.link_value_ = link_value_;
          buffer_.link_z_ = link_z_;
          buffer_.single_shortcut_ = single_shortcut_;
          buffer_.attach(&path, PathBufParams());
          break;
        case 3: {
          double v[3];
          std::memcpy(v, p, sizeof v);
          int32_t kind;
          std::memcpy(&kind, p + offsetof(Adv3DMove, kind), sizeof kind);
          const TPt3d to = units.Point(v);
          // The first point only sets the position, as a move needs two ends: four points give
          // three moves.
          if (first_point_) {
            first_point_ = false;
          } else {
            const TPt3d from{point_[0], point_[1], point_[2]};
            buffer_.AddMove(Move(from, to, kind != 0 ? kFeatLine : kFeatRapid), kind);
          }
          point_[0] = to.x, point_[1] = to.y, point_[2] = to.z;
          break;
        }
        case 4:
        case 5: {
          const ArcFields a = ReadArc(p, units, true);
          TPt3d s = a.s;
          const TPt3d here{point_[0], point_[1], point_[2]};
          // An arc starting away from the current position is first joined to it by a feed line.
          // When the two coincide, a code 5 arc starts from the current position, closing the
          // small gap, while a code 4 arc keeps its recorded start. A leading arc has nothing to
          // join to.
          if (first_point_) {
            first_point_ = false;
          } else if (!Adv3DCoincide(here, a.s)) {
            buffer_.AddMove(Move(here, a.s, kFeatLine), a.kind);
          } else if (code == 5) {
            s = here;
          }
          buffer_.AddMove(Adv3DArcElement(s, a.e, a.c, a.r, a.n, code == 5), a.kind);
          point_[0] = a.e.x, point_[1] = a.e.y, point_[2] = a.e.z;
          break;
        }
        case 7:
          // The flush comes while the path is still attached, so that moves held in the buffer
          // have somewhere to go. Only this record sets complete, which also ends the loop.
          buffer_.FlushEnd();
          buffer_.attach(nullptr, buffer_.params());
          complete = true;
          break;
        default:
          break;
      }
    }
    in.close();
  }
  // The path is a local object, so a stream that ended without code 7 must detach it before this
  // function returns.
  if (buffer_.path()) buffer_.attach(nullptr, buffer_.params());
  if (!complete) {
    // Never passed off as computed: the half-read moves go, the status stays, the process
    // manager hears of it.
    if (opened) path.clear();
    path.close();
    buffer_.groups_.clear();
    ReportNotComputed(op_);
    return false;
  }
  // A shift of 5 takes a point at Z 12 to Z 7; zero and negative shifts change nothing.
  if (z_shift_ > 0) path.translate(TPt3d{0, 0, -z_shift_});
  path.close();
  SetOpStatus(op_, 2);
  DeleteOpUTools(op_);
  if (OpAllowsUTools(op_)) RebuildOpUTools(op_, true);
  InitOpUTools(op_);
  UpdateRedoButton();
  UpdateSyncWindow();
  return true;
}

// Uses path_ as a work path, filled anew for each boundary: code 9 opens it, 10 and 11 add to it,
// 12 turns it into geometry and empties it. Files that have no name or do not open are skipped.
void CAdv3DOutputBoundaryMgr::ReadBoundaries() {
  const PartUnits units;
  for (const std::string& name : file_names_) {
    file_name_ = name;
    if (name.empty()) continue;
    qvifstream in(name, kBinaryIn);
    if (!in.is_open()) continue;
    Adv3DRecordReader records(in);
    int32_t code = 0;
    const uint8_t* p = nullptr;
    while (records.Next(code, p)) {
      if (!Adv3DRecordFinite(code, p)) continue;
      switch (code) {
        case 9:
          first_point_ = true;
          if (path_.is_open()) path_.close();
          path_.open(2, -1);
          break;
        case 10: {
          double v[3];
          std::memcpy(v, p, sizeof v);
          const TPt3d to = units.Point(v);
          if (first_point_) first_point_ = false;
          else if (path_.is_open())
            path_.append(Move(TPt3d{point_[0], point_[1], point_[2]}, to, kFeatLine));
          point_[0] = to.x, point_[1] = to.y, point_[2] = to.z;
          break;
        }
        case 11: {
          const ArcFields a = ReadArc(p, units, false);
          // Only a leading arc supplies its own start; a later one begins at the current position,
          // so the chain has no gap.
          if (first_point_) {
            first_point_ = false;
            point_[0] = a.s.x, point_[1] = a.s.y, point_[2] = a.s.z;
          }
          if (path_.is_open())
            path_.append(Adv3DArcElement(TPt3d{point_[0], point_[1], point_[2]}, a.e, a.c, a.r,
                                         a.n, false));
          point_[0] = a.e.x, point_[1] = a.e.y, point_[2] = a.e.z;
          break;
        }
        case 12:
          if (path_.is_open() && !path_.has_no_moves(false)) {
            CFeature first;
            TPt3d last;
            if (path_.get(0, first) && path_.last_point(&last, nullptr)) {
              first.set_end(last, false);
              path_.put(0, first);
            }
            // The geometry is made in the operation's coordinate system; keep puts the previous
            // one back when this block ends.
            RestoreCurrentCS keep;
            SetCurCS(GetOpCS(op_), false);
            MakeGeoOptions options;
            options.closeChain = 1;
            options.draw = 1;
            options.select = 0;
            options.jointTol = UnitTolerance() * 0.0002;
            CPathReader reader(&path_);
            reader.make_geometry(options);
          }
          // Emptied here but left open; the next code 9, or the check after the last file, closes
          // it.
          if (path_.is_open()) path_.clear();
          break;
        default:
          break;
      }
    }
    in.close();
  }
  if (path_.is_open()) path_.close();
}
