/*
 * Writes the plane paths of a set into a target path as 3D moves. Each pass is read in its cutting
 * sense, moved from plane coordinates into the path CS and sent through a merging buffer, which in
 * link mode puts a link or entry in front of an element. WritePasses also selects the pieces to
 * cut, while the simple and plain writers add no links. SplitAtTiltLimit rewrites the set's own
 * path, so it acts only on passes written after it.
 */
#include "toolpaths/surfacepasses/surface_passes.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "geometry/coord_systems.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_links.h"
#include "toolpaths/surfacepasses/cut_envelope.h"

namespace {

constexpr double kTiny = 1e-10;

double LinkTolerance() { return GapTolerance(); }

TPt3d Unit(const TPt3d& v, const TPt3d& fallback) {
  const double l = std::sqrt(Dot(v, v));
  return l < 1e-15 ? fallback : v * (1 / l);
}

// The attribute word a pass element had in its plane (ReadPassElement keeps it).
PathBufParams BufferParams() {
  // Flag 1: only elements of equal attributes merge; the merge distance is the run's path
  // tolerance (tolerance x 0.1); 2.6e-7 radians in degrees.
  return PathBufParams(0, 1, 1, PathTolerance(), 2.6e-7 * 180 / M_PI);
}

}  // namespace

CVSPathBuffer::CVSPathBuffer(CPath* target, const TPt3d* startDirection, const TPt3d* startTangent,
                             uint8_t linkMode, const trOpInfo* info, int16_t tool)
    : PathBuffer(target, BufferParams()),
      target_(target),
      startDirection_(startDirection),
      startTangent_(startTangent),
      countAtCreation_(target ? target->count() : 0),
      linkMode_(linkMode),
      info_(info),
      tool_(tool) {}

CVSPathBuffer::~CVSPathBuffer() {
  // The base's destructor no longer reaches this on_write: flush here.
  flush();
  if (target_) countAtCreation_ = target_->count();
}

void CVSPathBuffer::on_write(CFeature& element) {
  // An element taken back to be rewritten in place was linked when it was first written.
  if (linkMode_ && target_ && !replace_last_) {
    // The first element written through this buffer enters the pass (kind 2); later ones are
    // joined within it (kind 1).
    const int32_t kind = target_->count() > countAtCreation_ ? 1 : 2;
    LinkToFeature(element.start(), *target_, kind, startDirection_, startTangent_, info_, tool_);
    // The moves just appended are final: none is taken back into a merge.
    base_count_ = target_->count();
  }
  if (ShowPasses()) DrawPathFeature(element);
}

int32_t PassPieceKind(const CFeature& f) {
  const uint32_t a = FeatureAttr(f);
  return IsHeldPiece(a) ? 4 : int32_t(PieceKindBits(a));
}

trMatrix PassPlaneMatrix(const VSPlanePath& pass, double h) {
  // (u, height, 0) -> (u, 0, height): a quarter turn about X; then about Z onto the line.
  trMatrix toXZ, turn, move, m;
  RotationMatrix(toXZ, TPt3d{1, 0, 0}, 1, 0);
  // The line direction supplies sine and cosine, so it has to be of unit length in XY. With
  // direction (0, 1), plane point (5, 0, 0) and h = 0, u = 10 at height 2 becomes (10, 0, 2), (0,
  // 10, 2), then (5, 10, 2).
  RotationMatrix(turn, pass.lineDirection[1], pass.lineDirection[0]);
  // h shifts Z in the operation CS, before the change to the path CS; the writers pass -zShift, so
  // a shift of 3 lowers the pass by 3.
  TranslationMatrix(move, TPt3d{pass.planePoint[0], pass.planePoint[1], pass.planePoint[2] + h});
  const trMatrix* cs = GetMatrixCSToCS(int16_t(GetCurOpCS()), int16_t(GetCurPathCS()), true);
  if (cs) m = *cs;
  else GetIdentityMatrix(m);
  ConcatMatrices(m, move);
  ConcatMatrices(m, turn);
  ConcatMatrices(m, toXZ);
  ClassifyMatrix(m);
  return m;
}

void ReadPassElement(const VSPlanePath& pass, int32_t i, CFeature& f) {
  if (!pass.reverse) {
    pass.set->path.get(pass.first + i, f);
    return;
  }
  // With first 10 and count 4, element 0 of a reversed pass is stored at 13; reversing the element
  // as well makes its start and end follow the cutting sense.
  pass.set->path.get(pass.first + pass.count - 1 - i, f);
  f.reverse();
}

void WritePassElement(const VSPlanePath& pass, int32_t i, PathBuffer& buffer, int32_t linkKind, const trMatrix& m,
                      bool keepAttributes) {
  CFeature f;
  ReadPassElement(pass, i, f);
  f.transform(m);
  f.init_attributes();
  if (!keepAttributes) f.set_nibble(3, linkKind, true);
  buffer.add(f);
}

bool PassHasGap(const VSPlanePath& pass, int32_t from, int32_t to) {
  CFeature prev, cur;
  // The join ahead of the first element is tested too: 3 to 5 checks 2-3, 3-4 and 4-5. Only X
  // counts, so a step in height is no gap.
  for (int32_t j = std::max(from, 1); j <= to; ++j) {
    ReadPassElement(pass, j - 1, prev);
    ReadPassElement(pass, j, cur);
    if (std::fabs(cur.start().x - prev.end().x) > LinkTolerance()) return true;
  }
  return false;
}

bool PassGapSmall(const VSPlanePath& pass, double limit, int32_t a, int32_t b) {
  if (b - a <= 1) return false;
  CFeature fa, fb;
  ReadPassElement(pass, a, fa);
  ReadPassElement(pass, b, fb);
  return std::fabs(fb.start().x - fa.end().x) <= limit;
}

// Kind 0 adds nothing, and an empty target gets approach moves. Otherwise kind 1 links by the
// surface link height, and other kinds make an entry with entry moves or connect markers.
int32_t LinkToFeature(const TPt3d& S, CPath& target, int32_t kind, const TPt3d* dir, const TPt3d* tangent,
                      const trOpInfo* info, int16_t tool) {
  if (kind == 0) return 0;
  TPt3d P;
  int32_t index = -1;
  if (target.has_no_moves(false) || !target.last_point(&P, &index)) {
    AppendApproachMoves(target, S);
    return 0;
  }
  if (std::fabs(P.x - S.x) <= kTiny && std::fabs(P.y - S.y) <= kTiny && std::fabs(P.z - S.z) <= kTiny) return 0;
  if (kind == 1) {
    const double H = SurfaceLinkHeight();
    if (H >= P.z + kTiny) {
      LinkToNewStart(target, P, S);
    } else {
      const TPt3d a{P.x, P.y, H}, b{S.x, S.y, H};
      AppendLinkLine(target, P, a);
      AppendLinkLine(target, a, b);
      AppendLinkLine(target, b, S);
    }
    return 0;
  }
  if (EntryMovesOn()) {
    CFeature last;
    const bool haveLast = index >= 0 && target.get(index, last);
    return WriteEntryMoves(target, S, dir, tangent, haveLast ? &last : nullptr, info, tool);
  }
  AppendConnectMarkers(target, S);
  return 0;
}

void WritePass(VSPlanePath& pass, CPath& target, const trOpInfo* info, int16_t tool, double zShift, bool* written,
               bool noDirection) {
  const int32_t n = pass.count;
  const trMatrix m = PassPlaneMatrix(pass, -zShift);
  TPt3d direction{1, 0, 0}, tangent{1, 0, 0};
  const bool directions = !noDirection && n > 0;
  if (directions) {
    CFeature first, last;
    ReadPassElement(pass, 0, first);
    ReadPassElement(pass, n - 1, last);
    TPt3d a = first.start(), b = last.end();
    TransformPos(a, m);
    TransformPos(b, m);
    direction = Unit(TPt3d{b.x - a.x, b.y - a.y, 0}, TPt3d{1, 0, 0});
    TPt3d t{1, 0, 0};
    first.tangent_at(0, t);
    TransformNorm(t, m);
    tangent = Unit(t, TPt3d{1, 0, 0});
  }
  *written = false;
  const SurfacePassOptions& o = GetSurfacePassOptions();
  const bool keep = o.keepHeld || o.keepHeldAlways;
  {
    // The buffer holds pointers to direction and tangent, which are declared outside its block
    // because the flush in its destructor may still write links with them.
    CVSPathBuffer buffer(&target, directions ? &direction : nullptr, directions ? &tangent : nullptr, 1, info, tool);
    auto write = [&](int32_t a, int32_t b) {
      for (int32_t j = a; j <= b; ++j) WritePassElement(pass, j, buffer, 1, m, false);
      if (b >= a) *written = true;
    };
    // d is the start of a pending held run, e the last cut piece not yet followed by a written
    // held run (-1 for none), and f the last kind 1 or 2 seen, 5 before any.
    int32_t d = -1, e = -1, f = 5;
    bool cutWritten = false;
    CFeature el;
    for (int32_t i = 0; i < n; ++i) {
      ReadPassElement(pass, i, el);
      const int32_t k = PassPieceKind(el);
      if (k == 1) {
        if (d >= 0) {
          if (keep) {
            write(d, i - 1);
            e = -1;
          } else if (f == 1 && !PassHasGap(pass, d, i - 1)) {
            write(d, i - 1);
            e = -1;
          }
        }
        // Writing a held run sets e to -1, which keeps its pieces from going out twice here. For
        // kinds 1, 2, 4, 1 without keep, e = 0 and i = 3, so a gap within the limit writes pieces
        // 1 and 2.
        if (e >= 0 && i - e > 1 && PassGapSmall(pass, o.gapLimit, e, i)) write(e + 1, i - 1);
        write(i, i);
        cutWritten = true;
        d = -1;
        e = i;
        f = 1;
      } else if (k == 2) {
        if (d >= 0 && keep) {
          write(d, i - 1);
          e = -1;
        }
        d = -1;
        f = 2;
      } else if (k == 4) {
        if (d < 0) d = i;
      }
    }
    // A trailing held run needs keep, and either a cut as the last kind before it or a pass
    // without cuts: kinds 4, 4 are written, while 1, 2, 4 lose the 4.
    if (d >= 0 && keep && (f == 1 || !cutWritten)) write(d, n - 1);
  }
}

void WritePasses(VSPathSet* set, CPath& target, const trOpInfo& info, int16_t tool, double zShift) {
  const bool alt = GetSurfacePassOptions().alternate && info.kind() == 4;
  const int32_t s = GetOpInfoSetting(info, tool);
  int32_t writtenCount = 0;
  for (int32_t i = 0; i < set->count; ++i) {
    VSPlanePath* p = set->passes[i];
    if (!p) continue;
    if (alt) {
      // Counting written passes, not slots, keeps the alternation right past a pass that wrote
      // nothing. The flip stays stored in the pass, so writing the same set again flips it again.
      if (writtenCount % 2 == 0) p->reverse = !p->reverse;
    } else if (s != 0) {
      p->reverse = !p->reverse;
    }
    bool written = false;
    WritePass(*p, target, &info, tool, zShift, &written, false);
    writtenCount += written;
  }
}

void WritePassSimple(VSPlanePath& pass, CPath& target, double zShift, bool noLink) {
  const trMatrix m = PassPlaneMatrix(pass, -zShift);
  CVSPathBuffer buffer(&target, nullptr, nullptr, 0, nullptr, pass.tool);
  int32_t c = 1, run = -1;
  CFeature el;
  auto write = [&](int32_t a, int32_t b, int32_t kind) {
    for (int32_t j = a; j <= b; ++j) WritePassElement(pass, j, buffer, kind, m, noLink);
  };
  for (int32_t i = 0; i < pass.count; ++i) {
    ReadPassElement(pass, i, el);
    const int32_t k = PassPieceKind(el);
    if (k == 4) {
      if (run < 0) run = i;
    } else if (k >= 1 && k <= 3) {
      // A held run next to a kind 2 piece on either side takes 5, otherwise 1: in kinds 1, 4, 2
      // the held piece gets 5, in 1, 4, 1 it gets 1.
      if (run >= 0) write(run, i - 1, c == 2 || c == 5 || k == 2 ? 5 : 1);
      run = -1;
      write(i, i, k);
      c = k;
    }
  }
  if (run >= 0) write(run, pass.count - 1, c);
}

void WritePassesSimple(VSPathSet* set, CPath& target, int16_t, double zShift, bool alternate, bool noLink) {
  for (int32_t i = 0; i < set->count; ++i) {
    VSPlanePath* p = set->passes[i];
    if (!p) continue;
    if (alternate && i % 2 == 1) p->reverse = !p->reverse;
    WritePassSimple(*p, target, zShift, noLink);
  }
}

void WritePassPlain(VSPlanePath& pass, CPath& target, double zShift) {
  const trMatrix m = PassPlaneMatrix(pass, -zShift);
  CVSPathBuffer buffer(&target, nullptr, nullptr, 0, nullptr, pass.tool);
  for (int32_t i = 0; i < pass.count; ++i) WritePassElement(pass, i, buffer, 1, m, false);
}

double AxisTiltAngle(const TPt3d& a, const TPt3d& r) {
  const double la = std::sqrt(Dot(a, a)), lr = std::sqrt(Dot(r, r));
  if (la < 1e-15 || lr < 1e-15) return 0;
  // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp.
  return std::acos(std::clamp(Dot(a, r) / (la * lr), -1.0, 1.0));
}

int32_t SplitAtTiltLimit(VSPathSet* set, double x, int32_t axisFlag) {
  const TPt3d ref = axisFlag ? TPt3d{0, 1, 0} : TPt3d{1, 0, 0};
  CPath out;
  out.open(2, -1);
  for (int32_t i = 0; i < set->count; ++i) {
    VSPlanePath* p = set->passes[i];
    if (!p) continue;
    const int32_t first = out.count();
    for (int32_t j = 0; j < p->count; ++j) {
      CFeature f;
      // The plane's first and count still refer to the old path here; they change only after its
      // last element has been read.
      set->path.get(p->first + j, f);
      if (f.type != kFeatLineIJK) {
        out.append(f);
        continue;
      }
      const double e = AxisTiltAngle(f.start_ijk(), ref), g = AxisTiltAngle(f.end_ijk(), ref);
      // A line tilted past the limit at both ends is dropped, while one that crosses the limit
      // keeps both parts.
      if (e > x && g > x) continue;
      CFeature rest;
      if (e < x + kTiny && g > x) {
        // The angle is taken to change linearly along the line: from 0.2 to 0.6 with limit 0.5, t
        // = 0.75 and the last quarter gets attribute 512.
        const double t = (x - e) / (g - e);
        const TPt3d at = f.point_at(t);
        f.split_at(t, &at, rest);
        out.append(f);
        rest.u.std_feat.attr = 512;
        out.append(rest);
      } else if (e > x && g < x + kTiny) {
        const double t = 1 - (x - g) / (e - g);
        const TPt3d at = f.point_at(t);
        f.split_at(t, &at, rest);
        f.u.std_feat.attr = 512;
        out.append(f);
        out.append(rest);
      } else {
        out.append(f);
      }
    }
    p->first = first;
    p->count = out.count() - first;
  }
  set->path.close();
  set->path = out;
  return 0;
}
