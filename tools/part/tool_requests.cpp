/*
 * Turns a request for a tool, given as bounds on its sizes, into a new tool of the part, and
 * converts such a request to and from a fixed byte record. CreateToolFromRequest picks a number,
 * fills in defaults, rounds the lengths and fits the diameter. It then calls MakeRequestedTool,
 * which saves an undo state and has BuildRequestedTool create and fill the tool. The hooks shared
 * through gHooks link this to the tool tiles and the hole page; each is optional and is tested
 * before it is called.
 */
#include "tools/part/tool_requests.h"

#include <cmath>
#include <cstring>

#include "document/part_io.h"
#include "document/undo_registry.h"
#include "geometry/machine_def_seam.h"
#include "services/log.h"
#include "tools/classes/mill_options.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/hole_tool_sizes.h"
#include "tools/part/tool_data_tables.h"
#include "tools/part/tool_table.h"

using namespace QVTools;

namespace {

// Replaced as a whole by SetToolRequestHooks, so a hook left empty in the new set is switched off.
ToolRequestHooks gHooks;

constexpr int32_t kHighestToolNumber = 999;
constexpr int32_t kToolListUndoKind = 3;

// Little-endian writer and reader over the action line's bytes.
class Bytes {
 public:
  explicit Bytes(uint8_t* p) : p_(p) {}
  void U8(uint8_t v) { *p_++ = v; }
  // The step through the unsigned type of the same width keeps the sign extension out of the
  // 64-bit value: -2 is written as FE FF.
  void I16(int16_t v) { Raw(uint64_t(uint16_t(v)), 2); }
  void I32(int32_t v) { Raw(uint64_t(uint32_t(v)), 4); }
  void F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    Raw(u, 8);
  }
  void Bound(const ToolBound& b) {
    F64(b.value);
    I32(b.relation);
  }
  size_t Written(const uint8_t* start) const { return size_t(p_ - start); }

 private:
  void Raw(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) *p_++ = uint8_t(v >> (8 * i));
  }
  uint8_t* p_;
};

// Mirrors Bytes call for call. It does not know where the data ends, so the size must be checked
// before reading starts, as DecodeToolRequest does.
class Reader {
 public:
  explicit Reader(const uint8_t* p) : p_(p) {}
  uint8_t U8() { return *p_++; }
  int16_t I16() { return int16_t(uint16_t(Raw(2))); }
  int32_t I32() { return int32_t(uint32_t(Raw(4))); }
  double F64() {
    const uint64_t u = Raw(8);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  }
  ToolBound Bound() {
    ToolBound b;
    b.value = F64();
    b.relation = I32();
    return b;
  }

 private:
  uint64_t Raw(int n) {
    uint64_t v = 0;
    // The byte is widened before the shift, since an 8-byte value shifts by up to 56 bits. The
    // bytes 2C 01 give 44 + 256 = 300.
    for (int i = 0; i < n; ++i) v |= uint64_t(*p_++) << (8 * i);
    return v;
  }
  const uint8_t* p_;
};

// The twelve bounds between the options flag and the flute count, in record order.
ToolBound ToolRequest::*const kLeadingBounds[12] = {
    &ToolRequest::tipAngle,      &ToolRequest::draftAngle,  &ToolRequest::diameter,
    &ToolRequest::diameterLimit, &ToolRequest::shankDiameter, &ToolRequest::shankLimit,
    &ToolRequest::length,        &ToolRequest::fluteLength, &ToolRequest::pitch,
    &ToolRequest::nonCuttingDiameter, &ToolRequest::cornerRadius, &ToolRequest::tipDiameter,
};

// When the tile hook is set its answer replaces that of the tool table.
bool InUse(int32_t n) {
  if (gHooks.toolTileInUse) return gHooks.toolTileInUse(int16_t(n));
  return GetToolTableStatus(n) != 0;
}

bool Metric() { return GetPartUnits() != kToolInch; }

// The part's material name: a counted text of the part information.
std::string PartMaterialName() {
  const uint8_t* m = rPart.info.material;
  // The first byte is the text's length. It is capped at the bytes that follow it in the field, so
  // a larger length cannot read past the end.
  const size_t n = std::min<size_t>(m[0], sizeof rPart.info.material - 1);
  return std::string(reinterpret_cast<const char*>(m + 1), n);
}

int16_t FlutesFor(int32_t type) {
  switch (type) {
    case 0:
    case 1: {
      // Soft materials clear their chips through fewer, larger flutes.
      const std::string material = PartMaterialName();
      // A match at position 0 makes this a case-sensitive prefix test: "ALUMINUM 6061" gives 2
      // flutes, "Aluminum" gives 4.
      for (const char* soft : {"ALUMINUM", "COPPER", "PLASTICS", "RUBBER", "TIN"})
        if (material.rfind(soft, 0) == 0) return 2;
      return 4;
    }
    case 9:
    case 16: return 1;
    case 12: return 6;
    case 13: return 4;
    default: return 2;
  }
}

double DefaultTipAngle(int32_t type) {
  switch (type) {
    case 7: return 120;
    case 8: return 90;
    case 10:
    case 17: return 180;
    case 13: return 0;
    default: return 118;
  }
}

// Fills a bound as an exact value, so that later IsSet tests let it through to the tool; a bound
// already set is left alone.
void DefaultTo(ToolBound* b, double value) {
  if (b->IsSet()) return;
  b->relation = Equal;
  b->value = value;
}

// A size relation as the table rules read it: the tie to the diameter is no constraint there.
int Rule(const ToolBound& b) { return b.relation == SameAsDiameter ? Unset : b.relation; }

qv_teToolMaterial MaterialFor(int32_t type) {
  if (type == 0) return 5;
  if (type == 9 || type == 16) return 3;
  return 1;
}

void Refuse(const ToolRequest& r, const std::string& reason, std::string* why) {
  KvLogInfo("tool request of type %d (diameter %g): %s; no tool made", r.type, r.diameter.value, reason.c_str());
  if (why) *why = reason;
}

}  // namespace

// The order of the writes is the record's layout, and DecodeToolRequest must read in the same
// order. A bound takes 8 + 4 = 12 bytes, so the twelve leading ones take 144 and the flute count
// starts at byte 4 + 1 + 144 = 149.
void EncodeToolRequest(const ToolRequest& r, uint8_t out[kToolRequestBytes]) {
  Bytes w(out);
  w.I32(r.type);
  w.U8(r.options);
  for (ToolBound ToolRequest::*b : kLeadingBounds) w.Bound(r.*b);
  w.I16(r.flutes);
  for (uint8_t s : r.spare) w.U8(s);
  w.Bound(r.leadTip);
  w.U8(r.refreshAfter);
  w.I16(r.reserved);
  w.U8(r.reservedByte);
}

bool DecodeToolRequest(const uint8_t* bytes, size_t size, ToolRequest* request) {
  // Bytes beyond the record are ignored. The result is built in a local request, so the caller's
  // one stays unchanged on false.
  if (!bytes || !request || size < kToolRequestBytes) return false;
  Reader in(bytes);
  ToolRequest r;
  r.type = in.I32();
  r.options = in.U8();
  for (ToolBound ToolRequest::*b : kLeadingBounds) r.*b = in.Bound();
  r.flutes = in.I16();
  for (uint8_t& s : r.spare) s = in.U8();
  r.leadTip = in.Bound();
  r.refreshAfter = in.U8();
  r.reserved = in.I16();
  r.reservedByte = in.U8();
  *request = r;
  return true;
}

void InitToolRequest(ToolRequest* r) {
  if (!r) return;
  r->type = kNoRequestType;
  r->options = 0;
  for (ToolBound ToolRequest::*b : kLeadingBounds) r->*b = ToolBound{};
  r->leadTip = ToolBound{};
  r->refreshAfter = 1;
  r->reserved = -1;
  r->reservedByte = 0;
}

// Types outside this list, such as 2 to 5, 14 and 15, are refused by both FitRequestDiameter and
// CreateToolFromRequest.
bool RequestTypeMakesTool(int32_t type) {
  switch (type) {
    case 0: case 1: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 16: case 17:
      return true;
    default:
      return false;
  }
}

// Copies the diameter and shank bounds into a SizeRequest, lets SnapRequestSizes adjust it and
// takes values back. The relations in the request stay as they were.
bool FitRequestDiameter(ToolRequest* r, bool metric) {
  if (!r || !RequestTypeMakesTool(r->type)) return false;
  SizeRequest s;
  s.millKind = r->type;
  s.d = r->diameter.value;
  s.dRule = Rule(r->diameter);
  s.dBound = r->diameterLimit.value;
  s.dBoundRule = Rule(r->diameterLimit);
  s.d2 = r->shankDiameter.value;
  s.d2Rule = Rule(r->shankDiameter);
  s.d2Bound = r->shankLimit.value;
  s.d2BoundRule = Rule(r->shankLimit);
  // A centre drill's flute length is its pilot length, which the centre-drill table lists.
  const bool centre = r->type == 7;
  if (centre) {
    s.l[3] = r->fluteLength.value;
    s.lRule[3] = Rule(r->fluteLength);
  }
  SnapRequestSizes(&s, SizeRequestWizard{}, metric);
  // For types other than 7 just the diameter is taken back; an adjusted shank is dropped and the
  // requested one stands.
  r->diameter.value = s.d;
  if (centre) {
    r->shankDiameter.value = s.d2;
    r->fluteLength.value = s.l[3];
  }
  return true;
}

int32_t NextFreeToolNumber() {
  int32_t count = gHooks.toolTileCount ? gHooks.toolTileCount() : kHighestToolNumber;
  if (count > kHighestToolNumber) count = kHighestToolNumber;
  // Searching down from the top finds the number after the highest one in use, so gaps are passed
  // over: with 1, 2 and 7 taken the answer is 8, and with none taken it is 1. Gaps count only once
  // 999 is in use, and 0 means that no number is free.
  int32_t highest = 0;
  for (int32_t t = count; t >= 1; --t)
    if (InUse(t)) {
      highest = t;
      break;
    }
  if (highest + 1 <= kHighestToolNumber) return highest + 1;
  // The top number is taken: the lowest gap, so that a full top does not hide free numbers.
  for (int32_t t = 1; t <= kHighestToolNumber; ++t)
    if (!InUse(t)) return t;
  return 0;
}

void SetMillToolOrientation(int32_t n, int32_t code) {
  QV_MillTool* m = GetMillTool(n);
  if (!m || code < 0 || code > 3) return;
  // Either condition forces code 0 whatever was asked. HoleOrientationForTool answers -1 under the
  // same two conditions.
  if (m->HasIT() || TGToolPosSingleOrient(m->GetTG(), m->GetTGPos())) code = 0;
  m->SetOrientation(code);
}

bool BuildRequestedTool(int32_t n, const ToolRequest& r) {
  CreateMarskTool(n, ToolType(r.type), "", nullptr);
  QV_MillTool* m = GetMillTool(n);
  // The tool is looked up again by number, and its type is compared to be sure that the creation
  // took effect before anything is set.
  if (!m || m->GetType() != ToolType(r.type)) return false;
  SetToolStatus(n, 2);
  const qv_teToolUnits units = GetPartUnits();
  m->SetUnits(units);

  // The request holds diameters and the setters take radii: a diameter of 10 is set as 5.
  m->SetRad(r.diameter.value / 2);
  if (r.draftAngle.IsSet()) m->SetDraftAngle(r.draftAngle.value);
  if (r.nonCuttingDiameter.IsSet())
    if (auto* nc = dynamic_cast<QV_NonCuttionOptions*>(m->GetOptionsPtr())) nc->SetNonCuttingRad(r.nonCuttingDiameter.value / 2);
  if (r.cornerRadius.IsSet()) m->SetCornerRad(r.cornerRadius.value);
  // The shank before the flute length: a centre drill's flute length runs to its body.
  if (r.shankDiameter.IsSet() && r.shankDiameter.value > 0 && !m->SyncShankNFluteRad())
    m->SetShankRad(r.shankDiameter.value / 2);
  if (r.tipAngle.IsSet())
    if (auto* d = dynamic_cast<QV_Drill*>(m)) d->SetTipAngle(r.tipAngle.value);
  if (r.fluteLength.IsSet() && r.fluteLength.value > 0) {
    // A centre drill's flute length is its pilot length, as in the tool's other setters.
    if (auto* cd = dynamic_cast<QV_CenterDrill*>(m)) cd->SetPilotLen(r.fluteLength.value);
    else m->SetFluteLen(r.fluteLength.value);
  }
  if (r.tipDiameter.IsSet()) m->SetTipRad(r.tipDiameter.value / 2);
  if (r.pitch.IsSet()) {
    // In an inch part the pitch value is taken as threads per inch, so 20 means 20 threads to the
    // inch; otherwise it is the pitch itself.
    if (units == kToolInch) m->SetTPI(r.pitch.value);
    else m->SetPitch(r.pitch.value);
  }
  if (r.leadTip.IsSet()) {
    if (auto* b = dynamic_cast<QV_Bore*>(m)) b->SetNonCuttingLen(r.leadTip.value);
    else m->SetLeadTip(r.leadTip.value);
  }

  // A request without a length keeps the new tool's own.
  if (r.length.value > 0) m->SetLen(r.length.value);
  m->SetNumFlutes(r.flutes);
  m->SetSpindleDir(0);
  m->SetUseID(false);
  m->SetTopCornerRad(0);
  m->SetMaterial(MaterialFor(r.type));
  const double zero[3] = {0, 0, 0};
  m->SetTCShift(zero);
  m->SetUsePresetAsFull(false);
  m->SetPresetPt(zero);
  const double len = r.length.value > 0 ? r.length.value : m->GetLen(false);
  // The new tool supplies whichever length the request lacks. With a length of 100 and a flute
  // length of 30 the stick-out is 100 - 70 / 2 = 65, midway between the two.
  const double flute = r.fluteLength.value > 0 ? r.fluteLength.value : m->GetFluteLen(false);
  // Held halfway up the shank.
  m->SetStickOutLen(len - (len - flute) / 2);
  // In a mill-turn part a tool that can be turned faces the first selected hole feature.
  const int32_t fromHole = HoleOrientationForTool(n);
  // 0 is a valid orientation, so the test is for a negative answer, which falls back to 3.
  SetMillToolOrientation(n, fromHole >= 0 ? fromHole : 3);
  return true;
}

bool ToolAllowsHoleOrientation(int32_t tool) {
  const QV_MillTool* m = GetMillTool(tool);
  if (!m) return false;
  return !(LathePart() && TGToolPosSpinsTool(m->GetTG(), m->GetTGPos()));
}

// Expresses the axis of the first selected hole in the tool's own frame and picks the orientation
// code from the frame axis it lies along. The answer is -1 when the tool cannot be turned, no hole
// axis is available, or the hole lies along neither X nor Z.
int32_t HoleOrientationForTool(int32_t n) {
  QV_MillTool* m = GetMillTool(n);
  if (!m || !LathePart() || m->HasIT() || TGToolPosSingleOrient(m->GetTG(), m->GetTGPos()) ||
      !ToolAllowsHoleOrientation(n) || !gHooks.firstSelectedHoleAxis)
    return -1;
  double axis[3] = {0, 0, 0};
  int32_t wp = 0;
  if (!gHooks.firstSelectedHoleAxis(axis, &wp) || !IsPlacedToolNumber(n)) return -1;
  trMatrix toCuttingPlane;
  GetToolDefToCuttingPlaneByNumber(n, wp, toCuttingPlane);
  // The matrix leads from the tool to the cutting plane, while the hole axis has to go the other
  // way.
  InvertMatrix(toCuttingPlane);
  double v[3];
  // Just the 3 by 3 part is applied, as a direction has no position to shift.
  for (int r = 0; r < 3; ++r)
    v[r] = toCuttingPlane.m[r][0] * axis[0] + toCuttingPlane.m[r][1] * axis[1] + toCuttingPlane.m[r][2] * axis[2];
  // Counts on an axis of unit length. A component within 1e-5 of 1 allows a tilt of about 0.26
  // degrees, since 1 - cos(0.26 degrees) is about 1e-5.
  constexpr double kTol = 1e-5;
  auto is = [&](double a, double b) { return std::fabs(a - b) <= kTol; };
  if (is(v[0], 1)) return 3;
  if (is(v[0], -1)) return 1;
  if (is(v[2], 1)) return 0;
  if (is(v[2], -1)) return 2;
  return -1;
}

bool MakeRequestedTool(int32_t n, const ToolRequest& request, bool options) {
  // Asks the tool table itself, not the tile hook, so a number that the table holds is not
  // overwritten even if the tiles call it free.
  if (n < 1 || n > kHighestToolNumber || GetToolTableStatus(n) != 0) return false;
  // Saved before the tool is created, so that the state holds the list without it.
  PushUndoState(kToolListUndoKind);
  ToolRequest r = request;
  // CreateToolFromRequest gives an unset tip diameter the value 0; unsetting it here keeps that 0
  // from being set as the tip radius of a type 11 tool.
  if (r.type == 11) r.tipDiameter.relation = Unset;
  if (!BuildRequestedTool(n, r)) return false;
  if (QV_MillTool* m = GetMillTool(n)) m->SetOptions(r.type == 0 || r.type == 1 ? options : false);
  if (gHooks.scrollToolTileIntoView) gHooks.scrollToolTileIntoView(int16_t(n));
  return true;
}

bool CreateToolFromRequest(const ToolRequest& request, bool refresh, std::string* why) {
  ToolRequest r = request;
  const bool metric = Metric();
  const double step = metric ? 1.0 : 0.25;
  if (!RequestTypeMakesTool(r.type)) {
    Refuse(r, "the type makes no tool", why);
    return false;
  }
  const int32_t n = NextFreeToolNumber();
  if (n == 0) {
    Refuse(r, "the tool list is full", why);
    if (gHooks.toolListFull) gHooks.toolListFull("The tool list is full: no tool number is free.");
    return false;
  }
  // Any flute count in the incoming request is replaced by the one for the type and the part's
  // material.
  r.flutes = FlutesFor(r.type);
  // Read before the defaults go in, because DefaultTo rewrites the relation of a bound that counts
  // as unset.
  const bool tipFollowsDiameter = r.tipDiameter.relation == SameAsDiameter;
  DefaultTo(&r.tipAngle, DefaultTipAngle(r.type));
  DefaultTo(&r.draftAngle, r.type == 7 ? 60 : 0);
  DefaultTo(&r.nonCuttingDiameter, 0);
  DefaultTo(&r.leadTip, 0);
  DefaultTo(&r.tipDiameter, 0);
  // Both lengths are rounded before the fitting, because for type 7 the fitting reads the flute
  // length.
  r.length.value = RoundToStep(step, Rule(r.length), r.length.value, Unset, -1);
  r.fluteLength.value = RoundToStep(step, Rule(r.fluteLength), r.fluteLength.value, Unset, -1);
  if (!FitRequestDiameter(&r, metric)) {
    Refuse(r, "the type has no size fitting", why);
    return false;
  }
  // Written as a negated test so that a diameter that is not a number is refused along with zero
  // and negative ones.
  if (!(r.diameter.value > 0)) {
    Refuse(r, "the request gives no diameter", why);
    return false;
  }
  // Tied sizes are filled in after the fitting, so they follow the fitted diameter: if 9.8 is
  // fitted to 10, a tied shank becomes 10 as well.
  if (r.shankDiameter.relation == SameAsDiameter) r.shankDiameter.value = r.diameter.value;
  if (tipFollowsDiameter) r.tipDiameter.value = r.diameter.value;
  if (!MakeRequestedTool(n, r, r.options != 0)) {
    Refuse(r, "tool " + std::to_string(n) + " could not be made", why);
    return false;
  }
  // The refresh is requested after every tool made; the recheck runs just when the caller asks for
  // it.
  if (gHooks.requestHolePageRefresh) gHooks.requestHolePageRefresh(0);
  if (refresh && gHooks.recheckHolePage) gHooks.recheckHolePage();
  return true;
}

void SetToolRequestHooks(const ToolRequestHooks& hooks) { gHooks = hooks; }
const ToolRequestHooks& GetToolRequestHooks() { return gHooks; }
