/*
 * Rewrites motion elements on their way into a path, between plain moves and moves given in
 * machine axes. InterOpBuffer::add works on a copy of the element, converts it in the direction
 * the mode asks for and hands it to PathBuffer::add. Both directions read the same MachRot,
 * forwards through its matrix 2 and back through its matrix 3, so that state must already hold the
 * rotation of a move when the move is added.
 */
#include "machine/interop/interop_buffer.h"

#include <cmath>
#include <cstring>

#include "geometry/coord_systems.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "machine/interop/interop_services.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

bool IsPlainMotionKind(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || t == 16 || t == 17 || (t >= 32 && t <= 38) || t == 44;
}
bool IsAxisMoveKind(int32_t t) { return t == kFeatLineABC || t == kFeatRapidABC; }

using lecodec::GetF64;
using lecodec::GetI32;
using lecodec::PutF64;
using lecodec::PutI32;

double Component(const TPt3d& p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); }

// Angles are compared as plain numbers without wrapping, so 0 and 360 differ. The negated test
// makes a NaN count as different.
bool SameAngles(const TPt3d& a, const TPt3d& b) {
  const double tol = InterOpAngleTol();
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(Component(a, i) - Component(b, i)) <= tol)) return false;
  return true;
}

// The reference CS of cs's work piece: its standard XY system.
int16_t WPBaseCS(int16_t cs) { return WPStdCS(GetCSWorkpiece(cs), kStdXY); }

TPt3d Through(const TPt3d& p, const trMatrix& m) {
  TPt3d q = p;
  return TransformPos(q, m);
}
}  // namespace

// About 1.49e-5 degrees.
double InterOpAngleTol() { return 2.6e-7 * 180.0 / kPi; }

// The axis array is copied, not shared, so changing one point leaves its copy alone; a missing
// array stays missing.
StepPoint::StepPoint(const StepPoint& o)
    : pos(o.pos), rot(o.rot), axes(o.axes ? std::make_unique<std::array<double, 6>>(*o.axes) : nullptr),
      mask(o.mask) {}

StepPoint& StepPoint::operator=(const StepPoint& o) {
  if (this != &o) {
    pos = o.pos;
    rot = o.rot;
    axes = o.axes ? std::make_unique<std::array<double, 6>>(*o.axes) : nullptr;
    mask = o.mask;
  }
  return *this;
}

// The mask stays 0, which lets a move built from two such points pass the mask test of
// IsStillMachineAxisMove later.
StepPoint MakeStepPoint(const TPt3d& p, MachRot& rot) {
  StepPoint s;
  s.pos = Through(p, rot.UpdateMatrix(2));
  s.rot = rot.GetAngles();
  if (rot.nodes.set.system) {
    s.axes = std::make_unique<std::array<double, 6>>();
    GetMachAxisPositions(s.axes->data(), *rot.nodes.set.system);
  }
  return s;
}

int32_t GetAxisMoveFlags(const CFeature& f) {
  if (!IsAxisMoveKind(f.type)) return 0;
  return GetI32(reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&f)) + kAxisMoveFlagsOffset);
}

CFeature& MakeAxisMoveFeature(const StepPoint& a, const StepPoint& b, int32_t code, int32_t axes, bool rapid,
                              const MachRot* rot, CFeature& out) {
  out.clear();
  out.init_attributes();
  out.set_type(rapid ? kFeatRapidABC : kFeatLineABC);
  out.set_start(a.pos);
  out.set_end(b.pos);
  uint8_t* blk = out.abc_block();
  if (blk) {
    PutF64(blk + 0, a.rot.x);
    PutF64(blk + 8, a.rot.y);
    PutF64(blk + 16, a.rot.z);
    PutF64(blk + 24, b.rot.x);
    PutF64(blk + 32, b.rot.y);
    PutF64(blk + 40, b.rot.z);
    PutI32(blk + kABCMaskStart, a.mask);
    PutI32(blk + kABCMaskEnd, b.mask);
    PutI32(blk + kABCWorkpiece, rot ? rot->workpiece : 1);
    const int16_t tool = rot ? rot->tool : int16_t(0);
    std::memcpy(blk + kABCTool, &tool, 2);
    blk[62] = 0;
  }
  PutI32(reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&out)) + kAxisMoveFlagsOffset, axes);
  out.set_nibble(5, code, true);
  return out;
}

// Code 29 (binary 011 101) gives field 0 the value 5 and field 1 the value 3; bits above the sixth
// are dropped.
void SetMoveNibbles(CFeature& f, int32_t code) {
  f.set_nibble(0, code & 7, true);
  f.set_nibble(1, (code >> 3) & 7, true);
}

double MachRotToolAngle(const MachRot& rot) { return InterOpSvc::ToolOrientAngle(rot.tool) + rot.angle_offset; }

bool IsStillMachineAxisMove(const CFeature& f, MachRot* rot, int16_t cs) {
  // The length test must come before the reads below, which reach byte 55 of the block.
  if (!rot || !IsAxisMoveKind(f.type) || !f.has_custom() || f.custom_length() < kXYZABCBlockSize) return false;
  const uint8_t* blk = f.custom();
  if ((GetI32(blk + kABCMaskStart) & 63) != 0 || (GetI32(blk + kABCMaskEnd) & 63) != 0) return false;
  const TPt3d s{GetF64(blk), GetF64(blk + 8), GetF64(blk + 16)};
  const TPt3d e{GetF64(blk + 24), GetF64(blk + 32), GetF64(blk + 40)};
  if (!SameAngles(s, e) || !SameAngles(s, rot->GetAngles())) return false;
  // Here tool_axis serves as the index of the rotary value to compare; outside 0 to 2 there is
  // none, and the test is skipped.
  if (StepSvc::GetToolType(rot->tool) == 1 && rot->tool_axis >= 0 && rot->tool_axis <= 2) {
    if (!(std::fabs(Component(s, rot->tool_axis) - MachRotToolAngle(*rot)) <= InterOpAngleTol())) return false;
  }
  return rot->cs != 0 || cs != 0;
}

void ToMachineAxisMove(CFeature& f, MachRot* rot, int16_t cs) {
  if (!rot || IsAxisMoveKind(f.type) || !IsPlainMotionKind(f.type)) return;
  // Matrix 2 is applied to work piece base coordinates, so the element has to leave cs before its
  // end points are read.
  if (cs != 0) f.transform_cs(cs, WPBaseCS(cs));
  const StepPoint a = MakeStepPoint(f.start(), *rot);
  const StepPoint b = MakeStepPoint(f.end(), *rot);
  const int code = f.nibble(5);
  const bool rapid = f.type == kFeatRapid || f.type == kFeatRapidIJK;
  CFeature out;
  // Both ends come from one rotation state, so the rotary values stand still along the move; 63
  // sets all six axis flags, X to C.
  MakeAxisMoveFeature(a, b, code < 0 ? 0 : code, 63, rapid, rot, out);
  f = out;
}

void ToPlainMove(CFeature& f, MachRot* rot, int16_t cs) {
  if (!IsStillMachineAxisMove(f, rot, cs)) return;
  // Undoes ToMachineAxisMove in reverse order: first the matrix, then from the work piece base
  // into cs.
  const trMatrix& back = rot->UpdateMatrix(3);
  TPt3d s = Through(f.start(), back), e = Through(f.end(), back);
  if (cs != 0) {
    const int16_t base = WPBaseCS(cs);
    TransformPosCS(s, base, cs, true);
    TransformPosCS(e, base, cs, true);
  }
  CFeature out;
  out.set_type(f.type == kFeatRapidABC ? kFeatRapid : kFeatLine);
  // The new element starts blank, so attributes and reference are carried over by hand.
  out.u.std_feat.attr = f.u.std_feat.attr;
  out.u.std_feat.attr_kind = f.u.std_feat.attr_kind;
  out.u.std_feat.ref = f.u.std_feat.ref;
  out.set_start(s);
  out.set_end(e);
  f = out;
}

// The base is built before the members, so its parameters come from the constructor arguments
// alone.
InterOpBuffer::InterOpBuffer(CPath* path, bool eventFlag, MachRot* rot, int16_t cs_, int32_t convertMode)
    : PathBuffer(path, [&] {
        PathBufParams p;
        p.BufferType = 0;
        p.AttrMergeType = eventFlag ? 1 : 0;
        p.SegType = 1;
        p.AngTolerance = InterOpAngleTol();
        return p;
      }()),
      convert_mode(convertMode),
      mach_rot(rot),
      cs(cs_) {}

// Pending elements are written here, so the path must outlive the buffer.
InterOpBuffer::~InterOpBuffer() { flush(); }

bool InterOpBuffer::add(const CFeature& element) {
  const bool axisMove = IsAxisMoveKind(element.type);
  if (!axisMove && (!IsPlainMotionKind(element.type) || convert_mode != 1)) return PathBuffer::add(element);
  CFeature copy(element);
  if (axisMove) {
    uint8_t* blk = copy.abc_block();
    // Masks are cleared before ToPlainMove because a set mask bit would make it leave the move
    // unchanged. With several flows the masks stay, and so a masked move remains a machine-axis
    // move.
    if (blk && ((GetI32(blk + kABCMaskStart) & 63) != 0 || (GetI32(blk + kABCMaskEnd) & 63) != 0) &&
        InterOpSvc::GetMachFlowCount() == 1) {
      PutI32(blk + kABCMaskStart, 0);
      PutI32(blk + kABCMaskEnd, 0);
    }
    if (convert_mode != 1) ToPlainMove(copy, mach_rot, cs);
  } else {
    ToMachineAxisMove(copy, mach_rot, cs);
  }
  return PathBuffer::add(copy);
}
