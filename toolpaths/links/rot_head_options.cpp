/*
 * Answers what the link builder asks about one side of a link: how many stages it has, how high
 * each goes, when the head turns and at which stage TCP mode switches. The answers come from the
 * machine's rotary head settings, which an operation's override can replace. Setting kinds pass
 * through MapLevelKind to become level codes, while override kinds are used as codes directly.
 * LinkOps first settles short or long with IsShortRotHeadLink, then gets the matching options from
 * the two Make functions and works through the base class.
 */
#include "toolpaths/links/rot_head_options.h"

#include <cmath>
#include <cstring>

#include "document/op_kinds.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/interop/interop_buffer.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/links/interop_calc.h"

using RotHead_InterOp::trRotInfo;

namespace {
// Stands in when there is no machine definition, so info() can return a reference in every case.
// Being static, it outlives its callers.
const trRotInfo& NoSettings() {
  static const trRotInfo none;
  return none;
}

bool SameWithin(const TPt3d& a, const TPt3d& b) {
  const double tol = InterOpAngleTol();
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// 0 covers both an operation without an override and an override that leaves TCP mode alone, so
// callers go on to the machine's settings.
int32_t GetOpTCPOverride(int16_t op) {
  RotHeadOpOverride o;
  return GetOpRotHeadOverride(op, false, o) ? o.tcp : 0;
}
}  // namespace

int32_t MachTCPChange(bool ijk, const CMachDef& def) {
  // Values outside 1 to 3 become 0, which names no stage.
  const int32_t s = ijk ? def.rot_head_link.tcpChangeIJK : def.rot_head_link.tcpChange;
  return s >= 1 && s <= 3 ? s : 0;
}

bool GetOpRotHeadOverride(int16_t op, bool instance, RotHeadOpOverride& out) {
  uint8_t raw[44] = {};
  const bool ok = instance ? GetOpRotHeadIntraOpOverrides(op, raw) : GetOpRotHeadInterOpOverrides(op, raw);
  if (!ok) return false;
  // The struct is filled byte for byte, so its layout must match the raw record and it may not be
  // larger than the 44 bytes. On failure out is left untouched and the caller's defaults stand.
  std::memcpy(&out, raw, sizeof out);
  return true;
}

// Scales setting distances from metres to part units: 0.05 becomes 50 in a millimetre part and
// about 1.9685 in an inch part. Override values are used without this factor.
double RotHeadUnitFactor() { return PartUnitsInches() ? 39.37007874 : 1000.0; }

// No kind maps to code 1, so the turret home level is reached only through an override. Code 4
// leaves a level as it is, and unknown kinds are treated like kind 1.
int32_t MapLevelKind(int32_t kind) {
  switch (kind) {
    case 0: return 6;
    case 1: return 5;
    case 2: return 2;
    case 3: return 3;
    case 4:
    case 5: return 4;
    default: return 5;
  }
}

// Shifts the override's numbering down by one: 2, 3 and 4 become stages 1, 2 and 3. A value of 1
// gives 0, an explicit choice of no stage.
int32_t MapTCPOverride(int32_t tcp) {
  switch (tcp) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
  }
}

// Here code 2 is an absolute height that replaces the level. Codes other than 1 to 3 leave the
// level where the stage before it ended.
void ApplyLevelCode(int32_t code, double value, double& level, MachRot& rot) {
  if (code == 1)
    level = TurretHomeLevel(rot);
  else if (code == 2)
    level = value;
  else if (code == 3)
    level = TiltedToolLevel(rot);
}

// ---- Base ----

CRotHeadPathOptions::CRotHeadPathOptions(bool shortLink_, int32_t op_, int32_t isRetract_, int32_t tcpStage_,
                                         const CMachDef* machDef_, const RotHeadOpOverride* override_)
    : machDef(machDef_), shortLink(shortLink_), op(op_), isRetract(isRetract_), tcpStage(tcpStage_),
      override(override_) {}

// The definition and the override are held as plain pointers, so both must outlive the options
// object.
const trRotInfo& CRotHeadPathOptions::info() const { return machDef ? machDef->rot_head_link : NoSettings(); }

int32_t CRotHeadPathOptions::RotaryOrder() const { return shortLink ? info().orderShort : info().orderLong; }

double CRotHeadPathOptions::FirstStageLevel(double z) const {
  int32_t code;
  double value;
  if (override && override->kind1 != 0) {
    // Override kinds 1 and 3 name turret home and tilted tool levels, which have no place in the
    // move along the tool axis. They become 4, which returns z unchanged.
    code = override->kind1 == 1 || override->kind1 == 3 ? 4 : override->kind1;
    value = override->value1;
  } else {
    code = MapLevelKind(info().level1.kind);
    value = info().level1.distance * RotHeadUnitFactor();
  }
  const int16_t o = static_cast<int16_t>(op);
  switch (code) {
    // Code 2 is relative in this stage, unlike in ApplyLevelCode: z = 10 with a distance of 0.05
    // in a millimetre part gives 10 + 50 = 60.
    case 2: return z + value;
    case 5: return (isRetract ? GetOpStartZ(o) : GetOpPartZeroZ(o)) + z;
    case 6: return GetWPPartOffsetCoord(GetOpWorkpiece(o), 2) + z;
    default: return z;
  }
}

void CRotHeadPathOptions::ApplyStage2Rule(double& level, MachRot& rot, bool withOverride) const {
  int32_t code = MapLevelKind(info().level2.kind);
  double value = info().level2.distance * RotHeadUnitFactor();
  // An override replaces code and value together, so a machine distance is never paired with an
  // override's kind. Kind 0 means the machine's rule stands.
  if (withOverride && override && override->kind2 != 0) {
    code = override->kind2;
    value = override->value2;
  }
  ApplyLevelCode(code, value, level, rot);
}

// ---- New tool ----

CRotHeadNewToolApproachOptions::CRotHeadNewToolApproachOptions(int32_t op_, int32_t tcp, const CMachDef* def,
                                                               const RotHeadOpOverride* o)
    : CRotHeadPathOptions(false, op_, 0, tcp, def, o) {}

void CRotHeadNewToolApproachOptions::ResolveLevel(double& level, int32_t stage, MachRot& rot) const {
  // Only stage 2 has a rule here; for another stage the level stays as it came in.
  if (stage == 2) ApplyStage2Rule(level, rot, true);
}

CRotHeadNewToolRetractOptions::CRotHeadNewToolRetractOptions(int32_t op_, int32_t tcp, const CMachDef* def,
                                                             const RotHeadOpOverride* o)
    : CRotHeadPathOptions(false, op_, 1, tcp, def, o) {}

void CRotHeadNewToolRetractOptions::ResolveLevel(double& level, int32_t stage, MachRot& rot) const {
  if (stage == 2) ApplyStage2Rule(level, rot, true);
}

// ---- Same tool ----

CRotHeadSameToolApproachOptions::CRotHeadSameToolApproachOptions(bool s, int32_t op_, int32_t tcp, double ref,
                                                                 const CMachDef* def, const RotHeadOpOverride* o)
    : CRotHeadPathOptions(s, op_, 0, tcp, def, o), refLevel(ref) {}

int32_t CRotHeadSameToolApproachOptions::StageCount() const {
  if (shortLink) return 1;
  // The raw kind 5 of level 3 means there is no third stage. The retract counts in the same way,
  // which keeps the two sides of a link alike.
  return info().level3.kind != 5 ? 3 : 2;
}

void CRotHeadSameToolApproachOptions::ResolveLevel(double& level, int32_t stage, MachRot& rot) const {
  // The approach's last stage has to meet the retract at refLevel. With three stages, stage 2
  // follows the machine's rule or the override and stage 3 goes to refLevel; with two, stage 2
  // goes there directly.
  if (stage == 2 && StageCount() != 2)
    ApplyStage2Rule(level, rot, true);
  else if (stage == 2 || stage == 3)
    level = refLevel;
}

CRotHeadSameToolRetractOptions::CRotHeadSameToolRetractOptions(bool s, int32_t op_, int32_t tcp,
                                                               const CMachDef* def, const RotHeadOpOverride* o)
    : CRotHeadPathOptions(s, op_, 1, tcp, def, o) {}

int32_t CRotHeadSameToolRetractOptions::StageCount() const {
  if (shortLink) return 1;
  return info().level3.kind != 5 ? 3 : 2;
}

// ResolveLevel and EndsAtAbsoluteLevel both ask this rule, so the height that is used and the
// answer on whether it is absolute stay in step.
void CRotHeadSameToolRetractOptions::Stage3Rule(int32_t& code, double& value) const {
  code = MapLevelKind(info().level3.kind);
  value = info().level3.distance * RotHeadUnitFactor();
  if (override && override->kind3 != 0) {
    code = override->kind3;
    value = override->value3;
  }
}

void CRotHeadSameToolRetractOptions::ResolveLevel(double& level, int32_t stage, MachRot& rot) const {
  if (stage == 2) {
    ApplyStage2Rule(level, rot, true);
  } else if (stage == 3) {
    int32_t code;
    double value;
    Stage3Rule(code, value);
    ApplyLevelCode(code, value, level, rot);
  }
}

bool CRotHeadSameToolRetractOptions::EndsAtAbsoluteLevel() const {
  const int32_t n = StageCount();
  // Without a third stage the retract ends at a height that counts as relative, and the link moves
  // get the intermediate classes.
  if (n == 1 || n == 2) return false;
  int32_t code;
  double value;
  Stage3Rule(code, value);
  // Turret home and a given height are the same wherever the tool works. The tilted tool level (3)
  // depends on the head's angles and the tool, so it does not count.
  return code == 1 || code == 2;
}

// ---- Tool-offset change ----

namespace {
int32_t OffsetChangeStages(const trRotInfo& r) {
  // A third stage needs both the own-level flag and a kind other than 5. Short links are not
  // considered, because IsShortRotHeadLink makes an offset change a long link.
  return r.offsetChangeOwnLevel && r.offsetChangeLevel3Kind != 5 ? 3 : 2;
}
int32_t OffsetChangeOrder(const CRotHeadPathOptions& o, const trRotInfo& r) {
  // The order made for offset changes wins when its flag is on; otherwise the general short or
  // long order applies.
  if (r.offsetChangeOwnOrder) return r.offsetChangeOrder;
  return o.shortLink ? r.orderShort : r.orderLong;
}
int32_t ProgStopStages(bool shortLink, const trRotInfo& r) {
  if (shortLink) return 1;
  return r.progStopLevel3Kind != 5 ? 3 : 2;
}
}  // namespace

CRotHeadSameToolOffsetChangeApproachOptions::CRotHeadSameToolOffsetChangeApproachOptions(bool s, int32_t op_,
                                                                                         int32_t tcp, double ref,
                                                                                         const CMachDef* def)
    : CRotHeadPathOptions(s, op_, 0, tcp, def, nullptr), refLevel(ref) {}

int32_t CRotHeadSameToolOffsetChangeApproachOptions::StageCount() const { return OffsetChangeStages(info()); }

void CRotHeadSameToolOffsetChangeApproachOptions::ResolveLevel(double& level, int32_t stage, MachRot& rot) const {
  // As in the plain approach, the last stage goes to the retract's height. Stage 2 uses the
  // machine's rule without an override, since the constructor passes none.
  if (stage == 2 && StageCount() != 2)
    ApplyStage2Rule(level, rot, false);
  else if (stage == 2 || stage == 3)
    level = refLevel;
}

int32_t CRotHeadSameToolOffsetChangeApproachOptions::RotaryOrder() const { return OffsetChangeOrder(*this, info()); }

CRotHeadSameToolOffsetChangeRetractOptions::CRotHeadSameToolOffsetChangeRetractOptions(bool s, int32_t op_,
                                                                                       int32_t tcp,
                                                                                       const CMachDef* def)
    : CRotHeadSameToolRetractOptions(s, op_, tcp, def, nullptr) {}

int32_t CRotHeadSameToolOffsetChangeRetractOptions::StageCount() const { return OffsetChangeStages(info()); }

void CRotHeadSameToolOffsetChangeRetractOptions::Stage3Rule(int32_t& code, double& value) const {
  const trRotInfo& r = info();
  // Kind and distance are taken from the same source, either the offset change's own level or the
  // general level 3.
  const bool own = r.offsetChangeOwnLevel;
  code = MapLevelKind(own ? r.offsetChangeLevel3Kind : r.level3.kind);
  value = (own ? r.offsetChangeLevel3 : r.level3.distance) * RotHeadUnitFactor();
}

int32_t CRotHeadSameToolOffsetChangeRetractOptions::RotaryOrder() const { return OffsetChangeOrder(*this, info()); }

// ---- Program stop ----

CRotHeadSameToolProgStopApproachOptions::CRotHeadSameToolProgStopApproachOptions(bool s, int32_t op_, int32_t tcp,
                                                                                 double ref, const CMachDef* def)
    : CRotHeadPathOptions(s, op_, 0, tcp, def, nullptr), refLevel(ref) {}

int32_t CRotHeadSameToolProgStopApproachOptions::StageCount() const { return ProgStopStages(shortLink, info()); }

void CRotHeadSameToolProgStopApproachOptions::ResolveLevel(double& level, int32_t stage, MachRot& rot) const {
  if (stage == 2 && StageCount() != 2)
    ApplyStage2Rule(level, rot, false);
  else if (stage == 2 || stage == 3)
    level = refLevel;
}

CRotHeadSameToolProgStopRetractOptions::CRotHeadSameToolProgStopRetractOptions(bool s, int32_t op_, int32_t tcp,
                                                                               const CMachDef* def)
    : CRotHeadSameToolRetractOptions(s, op_, tcp, def, nullptr) {}

int32_t CRotHeadSameToolProgStopRetractOptions::StageCount() const { return ProgStopStages(shortLink, info()); }

void CRotHeadSameToolProgStopRetractOptions::Stage3Rule(int32_t& code, double& value) const {
  const trRotInfo& r = info();
  // The stop type selects among three cases: 1 makes the link short (IsShortRotHeadLink), 2 uses
  // the stop's own level 3, and other values use the general one.
  const bool own = r.progStopType == 2;
  code = MapLevelKind(own ? r.progStopLevel3Kind : r.level3.kind);
  value = (own ? r.progStopLevel3 : r.level3.distance) * RotHeadUnitFactor();
}

// ---- Choice and queries ----

std::shared_ptr<CRotHeadPathOptions> MakeRotHeadRetractOptions(bool shortLink, int32_t op, bool progStop,
                                                               bool offsetChange, int32_t tcpStage,
                                                               const CMachDef* machDef) {
  // The program stop is tested first, but LinkOps never sets both flags. The plain retract gets no
  // override: the one LinkOps reads belongs to the next operation and goes to the approach.
  if (progStop) return std::make_shared<CRotHeadSameToolProgStopRetractOptions>(shortLink, op, tcpStage, machDef);
  if (offsetChange)
    return std::make_shared<CRotHeadSameToolOffsetChangeRetractOptions>(shortLink, op, tcpStage, machDef);
  return std::make_shared<CRotHeadSameToolRetractOptions>(shortLink, op, tcpStage, machDef, nullptr);
}

std::shared_ptr<CRotHeadPathOptions> MakeRotHeadApproachOptions(bool shortLink, int32_t op, bool progStop,
                                                                bool offsetChange, double refLevel, int32_t tcpStage,
                                                                const CMachDef* machDef,
                                                                const RotHeadOpOverride* override) {
  if (progStop)
    return std::make_shared<CRotHeadSameToolProgStopApproachOptions>(shortLink, op, tcpStage, refLevel, machDef);
  if (offsetChange)
    return std::make_shared<CRotHeadSameToolOffsetChangeApproachOptions>(shortLink, op, tcpStage, refLevel, machDef);
  return std::make_shared<CRotHeadSameToolApproachOptions>(shortLink, op, tcpStage, refLevel, machDef, override);
}

bool IsShortRotHeadLink(MachRot& fromRot, MachRot& toRot, bool offsetChange, bool progStop,
                        const RotHeadOpOverride* override, const CMachDef& machDef) {
  // The tests run from strongest to weakest: offset change, program stop, the operation's
  // override, then the machine's logic. The first that applies decides, so an override cannot
  // shorten an offset change.
  if (offsetChange) return false;
  if (progStop) return machDef.rot_head_link.progStopType == 1;
  // Type 1 asks for a short link and other non-zero types for a long one.
  if (override && override->type != 0) return override->type == 1;
  switch (machDef.rot_head_link.shortLongLogic) {
    case 1: return SameWithin(fromRot.GetAxisAngles(), toRot.GetAxisAngles());
    case 2: return false;
    case 3: return true;
    // Every angle of the two states: the head's (tool side) as well as the table's.
    default: return SameWithin(fromRot.angles[0], toRot.angles[0]) && SameWithin(fromRot.angles[1], toRot.angles[1]);
  }
}

int32_t RetractTCPStage(int16_t cur, int16_t next, const CMachDef& machDef) {
  if (next >= 1) {
    const int32_t o = GetOpTCPOverride(next);
    // A non-zero override ends the search even when it maps to 0. An override of 3 gives stage 2,
    // and an override of 1 gives no stage without looking at the machine's settings.
    if (o != 0) return MapTCPOverride(o);
  }
  int32_t s = MachTCPChange(OpPathHasIJK(cur), machDef);
  // The current operation's path type picks the setting first; the next operation's is tried only
  // when that gives no stage. ApproachTCPStage asks in the opposite order, so the two sides can
  // switch at different stages.
  if (s == 0 && next >= 1) s = MachTCPChange(OpPathHasIJK(next), machDef);
  return s;
}

int32_t ApproachTCPStage(int16_t cur, int16_t next, const CMachDef& machDef) {
  const int32_t o = GetOpTCPOverride(next);
  if (o != 0) return MapTCPOverride(o);
  int32_t s = MachTCPChange(OpPathHasIJK(next), machDef);
  if (s == 0 && cur >= 1) s = MachTCPChange(OpPathHasIJK(cur), machDef);
  return s;
}

double TurretHomeLevel(MachRot& rot) {
  // Without a machine tree, or when either node is not found in it, the level falls back to 0.
  if (!rot.node) return 0;
  const MachTree::NodePtr tg =
      MachTree::FindNodeByID(MachTree::NodeID{MachTree::NodeID::TurretGroup, rot.turret_group, 0}, rot.node);
  const MachTree::NodePtr wp =
      MachTree::FindNodeByID(MachTree::NodeID{MachTree::NodeID::WorkPiece, rot.workpiece, 0}, rot.node);
  if (!tg || !wp) return 0;
  trMatrix m;
  MachTree::GetNodeTransform(*tg, *wp, m);
  TPt3d origin{0, 0, 0};
  TransformPos(origin, m);
  // The turret's origin is brought into the workpiece's frame, and the tool offset turns it into a
  // height for the tool. An origin at 600 with an offset of 150 gives 450.
  return origin.z - ToolToTurretOffset(rot.nodes).z;
}

double TiltedToolLevel(MachRot& rot) {
  double z = GetWPPartOffsetCoord(rot.workpiece, 2);
  const trMatrix& m = rot.UpdateMatrix(5);
  const double i = m.m[0][2], j = m.m[1][2], k = m.m[2][2];
  // k is the cosine of the tilt. An upright tool skips the shape search and stays at the part
  // offset.
  if (k < 0.99999974) {
    CPath shape;
    if (GetToolShapePath(shape, rot.tool, 2, false)) {
      // The square root is the sine of the tilt, so the direction points down as seen from the
      // tilted tool. At 30 degrees it is about (-0.866, -0.5). The reach along it raises the level
      // by as much as the tilted shape hangs down.
      const double reach = FarthestAlongPath(shape, TPt3d{-k, -std::sqrt(i * i + j * j), 0});
      // An extreme negative reach is left out, as adding it would throw the level far below the
      // part.
      if (reach > -3.4e38) z += reach;
    }
  }
  return z;
}
