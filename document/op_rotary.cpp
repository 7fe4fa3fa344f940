/*
 * Works out what a record's rotary block means: wrap positions and angles, how a work piece's
 * rotary axis lies against a coordinate system, the wrap radius and the CS that suits a tool.
 * Blocks read from records pass through GetInfoRotaryBlock, which masks wrapping on a machine
 * without a work-piece axis, before the count and angle functions use them. Plane and label
 * questions go through WPAxisInCS, which carries the axis into the CS asked about. The radius and
 * tool functions read the current operation CS, so it must be set before they run.
 * InstallRotaryQueries hands three of the answers to the operation queries.
 */
#include "document/op_rotary.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "document/defaults/process_sections.h"
#include "document/op_link_queries.h"
#include "document/processes.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "services/alerts.h"
#include "services/log.h"

namespace {

// For a direction of length 1 this allows a tilt of about 0.003 degrees.
constexpr double kAxisTol = 5e-5;

// Masks the high byte away: a flag of 0x0100 reads as off, 0x0101 as on.
bool WrappingOn(const RotaryBlock& b) { return (b.flag & 0xFF) != 0; }

// The work piece's first CS: its standard XY CS, else the first of its listed CSs, else cs.
int16_t WPFirstCS(int32_t wp, int16_t cs) {
  // With neither a standard nor a listed CS the answer is cs itself, so a transform between the
  // two leaves the vector as it was.
  int16_t first = WPStdCS(wp, kStdXY);
  if (first == 0) {
    const std::vector<int16_t> list = GetWPCSList(wp);
    first = list.empty() ? cs : list.front();
  }
  return first;
}

// The work piece's axis direction carried into cs; false without an axis.
bool WPAxisInCS(int16_t cs, TPt3d& d) {
  const int32_t wp = GetCSWorkpiece(cs);
  // On false d may still hold the default (0, 0, 1), which would pass as an axis along Z, so
  // callers must test the result before they look at d.
  if (!GetWPRotaryAxisDir(wp, d)) return false;
  TransformVecCS(d, WPFirstCS(wp, cs), cs);
  return true;
}

// The count and angles are filled even when wrapping is off, and then start at value1. An
// operation without a record gives one position at 0 degrees and false.
bool WrapInfoOfOp(int16_t op, OpWrapInfo& out) {
  const RotaryBlock b = GetOpRotaryBlock(op);
  out.enabled = WrappingOn(b);
  out.count = GetRotaryPositionCount(b);
  out.angles.clear();
  for (int32_t n = 0; n < out.count; ++n) out.angles.push_back(GetRotaryPositionAngle(b, n));
  return out.enabled;
}

}  // namespace

bool HasWorkpieceAxis() {
  const int32_t count = GetWPCount();
  for (int32_t wp = 1; wp <= count; ++wp) {
    int32_t first = -1, second = -1;
    if (GetWPLinAxisMap(wp, &first, &second) && first >= 0) return true;
  }
  return false;
}

bool GetWPRotaryAxisDir(int32_t wp, TPt3d& direction) {
  direction = {0, 0, 1};
  int32_t first = -1, second = -1;
  if (!GetWPLinAxisMap(wp, &first, &second) || first < 0) return false;
  // The lookup writes to a local, so a failed one leaves direction at its default (0, 0, 1).
  TPt3d d{0, 0, 1};
  if (!GetWPAxisDirection(wp, first, &d)) return false;
  direction = d;
  return true;
}

RotaryBlock GetInfoRotaryBlock(const trOpInfo& info) {
  RotaryBlock b = OpInfoMill::GetRotary(info);
  // Changes the returned copy, not the record: the stored flag survives, and its high byte is
  // passed on as it is.
  if (!HasWorkpieceAxis()) b.flag = int16_t(b.flag & ~0xFF);
  return b;
}

RotaryBlock GetOpRotaryBlock(int16_t op) {
  // An all-zero block reads as wrapping off with one position at 0 degrees, so callers can loop
  // over it without a status check of their own.
  if (op < 1 || GetOpStatus(op) == 0) return RotaryBlock{0, 0, 0, 0, 0};
  trOpInfo info;
  GetOpInfo(&info, op);
  return GetInfoRotaryBlock(info);
}

RotaryBlock GetProcessRotaryBlock(int16_t process) {
  if (GetProcessStatus(process) == 0) return RotaryBlock{0, 0, 0, 0, 0};
  return GetInfoRotaryBlock(ProcessOpInfo(process));
}

void SetProcessRotaryBlock(int16_t process, const RotaryBlock& block) {
  if (GetProcessStatus(process) == 0) return;
  trOpInfo info = ProcessOpInfo(process);
  OpInfoMill::SetRotary(info, block);
  // Comes before the kind test, so a process whose kind has no defaults section still gets the new
  // block.
  SetProcessOpInfo(process, info);
  const int32_t kind = info.kind();
  if (kind < 0 || kind > 4) {
    KvLogInfo("process %d of kind %d keeps its rotary block; its kind has no defaults to save", int(process),
              int(kind));
    return;
  }
  SaveProcessDefaults(info, int16_t(kind == 4 ? 17 : kind));
}

double GetRotaryStepAngle(const RotaryBlock& block) { return block.value2; }

int32_t GetRotaryPositionCount(const RotaryBlock& block) {
  if (block.index2 < 0) {
    KvLogInfo("a rotary block has the repeat count %d: it counts as 0 (one position)", int(block.index2));
    return 1;
  }
  // A repeat count of 3 gives 4 positions, the first one included.
  return int32_t(block.index2) + 1;
}

double GetRotaryPositionAngle(const RotaryBlock& block, int32_t n) {
  // With start angle 30, step 45 and n = 2 the result is 120 when wrapping is off and 90 when it
  // is on.
  const double angle = double(n) * block.value2;
  return WrappingOn(block) ? angle : angle + block.value1;
}

bool WPAxisLiesInCSPlane(int16_t cs) {
  TPt3d d;
  return WPAxisInCS(cs, d) && std::fabs(d.z) < kAxisTol;
}

bool WPAxisLiesAlongCSZ(int16_t cs) {
  TPt3d d;
  // The sign of Z plays no part: an axis carried to (0, 0, -1) also lies along Z.
  return WPAxisInCS(cs, d) && std::sqrt(d.x * d.x + d.y * d.y) < kAxisTol;
}

bool IsLatheOp(int16_t op) { return GetOpMachineType(op) == 1; }

bool UseMachineAxisOption() { return HasWorkpieceAxis(); }

bool HasRotaryPositioning() { return MachineHasRotaryAxis(); }

int32_t GetThreadTabCount() { return MachineHasRotaryAxis() ? 2 : 0; }

std::string GetCSPlaneName(int16_t cs) {
  int16_t item = 18;
  if (LathePart()) {
    // Both tests fail without an axis, so a lathe part lacking one ends at item 3.
    if (WPAxisLiesInCSPlane(cs)) item = 20;
    else if (!WPAxisLiesAlongCSZ(cs)) item = 3;
  }
  char text[256] = {};
  getlocalresstr(text, 0, item);
  return text;
}

std::string RotaryAxisLabelOfCS(int16_t cs) {
  TPt3d d;
  if (cs == 0 || !WPAxisInCS(cs, d)) return {};
  const double c[3] = {std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
  // Ties go to the earlier axis: (0.7, 0.7, 0) picks k = 0, which is string item 1.
  const int16_t k = c[0] >= c[1] && c[0] >= c[2] ? 0 : (c[1] >= c[2] ? 1 : 2);
  char label[256] = {};
  getlocalresstr(label, 530, int16_t(k + 1));
  return label;
}

std::string GetRotaryPositionText(double angle) {
  char text[256] = {};
  getlocalresstr(text, 25, 17);
  std::string out = text;
  int16_t cs = 0;
  if (IsLatheWP(1)) {
    std::vector<int16_t> lathe;
    GetLatheCSsOfWP(1, lathe);
    if (!lathe.empty()) cs = lathe.front();
  }
  if (cs == 0) cs = WPStdCS(1, kStdXY);
  if (cs == 0) {
    const std::vector<int16_t> list = GetWPCSList(1);
    if (!list.empty()) cs = list.front();
  }
  out += RotaryAxisLabelOfCS(cs);
  char number[64];
  std::snprintf(number, sizeof number, " %.1f", angle);
  return out + number;
}

void InstallRotaryQueries() {
  // Starts from the installed hooks because the setter takes the whole set; a fresh one would drop
  // the answers filled by others.
  OpWrapQueryHooks h = GetOpWrapQueryHooks();
  h.getOpWrapInfo = WrapInfoOfOp;
  h.isWPAxisInCSPlane = WPAxisLiesInCSPlane;
  h.isWPAxisAlongCSZ = WPAxisLiesAlongCSZ;
  SetOpWrapQueryHooks(h);
}

namespace {

// Projects the carried point on the XY part of the carried Z. A point (3, 40, 7) with Z (0, 1, 0)
// gives 40, and with Z (0, -1, 0) gives -40, so the result has a sign. If the two Z directions are
// parallel it is 0.
double RadiusAlongCSZ(TPt3d p, int16_t cs) {
  const int16_t first = WPFirstCS(GetCSWorkpiece(cs), cs);
  TPt3d z{0, 0, 1};
  TransformPosCS(p, cs, first, true);
  TransformVecCS(z, cs, first);
  return p.x * z.x + p.y * z.y;
}

// The position the wrap radius is taken at for the first usable selected entity; false when
// the selection holds none.
bool WrapPointOfSelection(int16_t cs, TPt3d& out) {
  std::vector<GeoRef> refs;
  GetGeoSelectList().CollectAll(refs);
  for (const GeoRef& ref : refs) {
    if (ref.type != kGeoPoint && ref.type != kGeoLine && ref.type != kGeoCircle && ref.type != kGeoCurve)
      continue;
    double xyz[3] = {0, 0, 0};
    bool got = false;
    if (ref.type == kGeoPoint) {
      got = GetGeoStartInCS(ref, cs, xyz);
    } else {
      // End 1 is tried before end 2, and the loop stops at the first joined point whose position
      // can be read.
      for (int32_t end = 1; end <= 2 && !got; ++end) {
        const GeoRef joined = GetGeoConnect(ref, end);
        if (joined.type == kGeoPoint && joined.slot > 0) got = GetGeoStartInCS(joined, cs, xyz);
      }
      if (!got && ref.type == kGeoCircle) got = GetCircleCenterInCS(ref, cs, xyz);
    }
    // An entity of a fitting type that yields no position is passed over, and the next selected
    // one is tried.
    if (!got) continue;
    out = {xyz[0], xyz[1], xyz[2]};
    return true;
  }
  return false;
}

}  // namespace

double GetWrapRadius(const TPt3d* point) {
  const int16_t cs = int16_t(GetCurOpCS());
  TPt3d p{0, 0, 0};
  // A given point takes precedence over the selection. The 0.0 also covers a selection in which no
  // entity yields a position.
  if (point) p = *point;
  else if (!WrapPointOfSelection(cs, p)) return 0.0;
  return RadiusAlongCSZ(p, cs);
}

void SetInfoWrapRadius(trOpInfo& info, int32_t tool, const TPt3d* point) {
  if (!MachineHasRotaryAxis() || info.machineType() != 0) return;
  info.set(OpInfoCommon::kInsideOutside, GetToolAxisKind(tool));
  const int32_t kind = info.kind();
  const RotaryBlock block = GetInfoRotaryBlock(info);
  // The kind test keeps surfacing records out of this branch, and the range test below keeps them
  // out of the reset, so their value is left alone. A null point makes GetWrapRadius use the
  // selection.
  if (WrappingOn(block) && WPAxisLiesInCSPlane(int16_t(GetCurOpCS())) && kind != 4)
    info.set(OpInfoMill::kCylInterpValue, GetWrapRadius(point));
  else if (kind >= 0 && kind <= 3)
    info.set(OpInfoMill::kCylInterpValue, 0.0);
}

int32_t GetToolAxisKind(int32_t tool) {
  const int32_t orientation = GetToolOrientationKind(tool);
  if (orientation != 0 && orientation != 2) return 0;
  trMatrix m;
  GetToolToWPMatrix(tool, GetCSWorkpiece(int16_t(GetCurOpCS())), m);
  // The limit accepts a tilt of about 0.04 degrees from straight down. Orientation 0 gives 4 when
  // down and 3 otherwise; orientation 2 swaps the two. A tool lying sideways is not down, so it
  // takes the same answer as one pointing up.
  const bool down = m.m[2][2] < -0.99999974;
  if (orientation == 0) return down ? 4 : 3;
  return down ? 3 : 4;
}

int16_t ChooseCSForTool(int32_t tool) {
  const int32_t wp = GetCSWorkpiece(int16_t(GetCurOpCS()));
  int16_t cs = 0;
  if (GetToolType(tool) == 1) {
    cs = FindTurningCS(wp, false, nullptr);
  } else {
    const int32_t axis = GetToolAxisKind(tool);
    if (axis == 3) {
      cs = WPStdCS(wp, kStdXY);
    } else if (axis == 4) {
      cs = WPStdCS(wp, kStdXYRev);
    } else {
      // Reached for axis kind 0. A lathe work piece without lathe CSs falls through to the
      // standard XY CS.
      if (IsLatheWP(wp)) {
        std::vector<int16_t> lathe;
        GetLatheCSsOfWP(wp, lathe);
        if (!lathe.empty()) cs = lathe.front();
      }
      if (cs == 0) cs = WPStdCS(wp, kStdXY);
    }
  }
  // The plane CSs are machine-side (negative numbers): the part's own CS is wanted.
  if (cs != 0) {
    // Looks for a CS matching the chosen one and accepts positive numbers, so a machine-side CS is
    // not returned from here.
    CSMatchRec match;
    FindCSLikeCS(match, cs, 0);
    if (match.cs > 0) return match.cs;
  }
  // Reached when no CS was chosen or no part CS matches it. The final 1 keeps the result a
  // positive number even for a work piece that lists no CS.
  const std::vector<int16_t> list = GetWPCSList(wp);
  return list.empty() ? int16_t(1) : list.front();
}

int16_t ChooseProcessCS(int16_t process) { return ChooseCSForTool(GetProcessTool(process)); }
