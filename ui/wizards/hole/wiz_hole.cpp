/*
 * Holds the one hole the hole wizard is working on and decides which machining steps it wants.
 * SetHoleKind makes an object of the kind's class, and the free getters and setters work on that
 * object, with an alert and a neutral value when there is none. DefaultSteps proposes steps from
 * the sizes, the preferences and the tools at hand; CheckSteps tells the checker what the chosen
 * steps leave out. The common values, then the kind's own, travel in a byte record of fixed layout
 * that loads only into a hole of the same kind.
 */
#include "ui/wizards/hole/wiz_hole.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_services.h"
#include "document/part_io.h"
#include "machine/workpieces/wp_table.h"
#include "platform/le_bytes.h"
#include "services/alerts.h"
#include "services/log.h"
#include "toolkit/text/wizard_strings.h"
#include "tools/keys/tool_info.h"
#include "tools/part/find_tool.h"
#include "ui/dialogs/checker.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/step_tools.h"

// ---- Record fields ------------------------------------------------------------------------------

using HoleWiz::HoleRecord;

namespace {

// Byte offsets of the common part: seven doubles fill 8 to 63, the flag takes 64 to 67, and 18
// step flags of 4 bytes run from 68 to 139. The 18 tool numbers end at 211, and the kinds put
// their own values from 216 on.
constexpr size_t kValuesAt = 8, kFullDiameterAt = 64, kFlagsAt = 68, kToolsAt = 140;
constexpr size_t kNameField = 16, kNameMax = 13;

void Alert1(int16_t index) { OK_Alert(GetWizardString1(index, nullptr)); }
void WrongHoleKindAlert() { Alert1(1); }

// Cuts a name at 13 characters and always ends it, so the target needs room for 14 bytes. A null
// source gives an empty name.
void CopyName(char* to, const char* from) {
  size_t n = 0;
  if (from)
    while (n < kNameMax && from[n]) ++n;
  std::memcpy(to, from ? from : "", n);
  to[n] = 0;
}

void PutName(HoleRecord& r, size_t at, const char* name) {
  // 14 bytes with the terminator inside a 16-byte field; the two further bytes stay as they are.
  char field[kNameMax + 1] = {};
  // The field starts as zeros and is copied whole, so a short name leaves no stray bytes: "M6" is
  // stored as two characters and twelve zeros.
  CopyName(field, name);
  std::memcpy(r.bytes + at, field, sizeof field);
}

// Takes 13 bytes and adds the terminator itself, so a record whose name field has no zero in it
// still gives an ended string.
void GetName(const HoleRecord& r, size_t at, char* name) {
  char field[kNameMax + 1];
  std::memcpy(field, r.bytes + at, kNameMax);
  field[kNameMax] = 0;
  CopyName(name, field);
}

}  // namespace

// Builds the number byte by byte, lowest first, so the result depends neither on the machine's
// byte order nor on the alignment of the offset. The offset is not checked against the record's
// size.
int32_t HoleRecordInt(const HoleRecord& r, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(r.bytes[at + size_t(i)]) << (8 * i);
  return int32_t(v);
}
// Shifting the value as unsigned keeps negative numbers well defined: -1 is written as four bytes
// of 0xFF and reads back as -1.
void SetHoleRecordInt(HoleRecord& r, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) r.bytes[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
double HoleRecordDouble(const HoleRecord& r, size_t at) { return GetLEDouble(r.bytes + at); }
void SetHoleRecordDouble(HoleRecord& r, size_t at, double v) { PutLEDouble(r.bytes + at, v); }
int32_t HoleWiz::HoleRecord::version() const { return HoleRecordInt(*this, 0); }
int32_t HoleWiz::HoleRecord::kind() const { return HoleRecordInt(*this, 4); }

// ---- The base -----------------------------------------------------------------------------------

CWizHole::CWizHole(int32_t kind) : kind_(kind) {
  // -1 marks a step with no tool chosen; PurgeMissingStepTools puts the same value back when a
  // tool is gone.
  for (int16_t& t : stepTool) t = -1;
  if (kind == kBoltHole || kind == kBoreThruHole || kind == kBackBoreHole) depthToFullDiameter = 0;
}

// The base versions of the kind-specific accessors answer for every kind that does not override
// them: they alert and give a neutral value. Here the result is null even if the caller passed a
// buffer, and the buffer is left untouched.
char* CWizHole::GetSizeName(char*) {
  WrongHoleKindAlert();
  return nullptr;
}
// The comma runs the alert first and then yields the value, so a wrong call is shown to the user
// and still returns something defined.
double CWizHole::GetPitch() { return WrongHoleKindAlert(), -1.0; }
int32_t CWizHole::GetRigidTap() { return WrongHoleKindAlert(), 0; }
double CWizHole::GetSecondDiameter() { return WrongHoleKindAlert(), -1.0; }
double CWizHole::GetSecondDepth() { return WrongHoleKindAlert(), -1.0; }
int32_t CWizHole::GetHeadStyle() { return WrongHoleKindAlert(), 0; }
int16_t CWizHole::GetBorePasses() { return WrongHoleKindAlert(), int16_t(-1); }
double CWizHole::GetBottomClearance() { return WrongHoleKindAlert(), -1.0; }
double CWizHole::GetTipAngle() { return WrongHoleKindAlert(), -1.0; }
double CWizHole::GetPreDrillLength() { return WrongHoleKindAlert(), -1.0; }
double CWizHole::GetMajorDiameter() { return WrongHoleKindAlert(), -1.0; }
void CWizHole::SetSizeName(const char*) { WrongHoleKindAlert(); }
void CWizHole::SetPitch(double) { WrongHoleKindAlert(); }
void CWizHole::SetRigidTap(int32_t) { WrongHoleKindAlert(); }
void CWizHole::SetSecondDiameter(double) { WrongHoleKindAlert(); }
void CWizHole::SetSecondDepth(double) { WrongHoleKindAlert(); }
void CWizHole::SetHeadStyle(int32_t) { WrongHoleKindAlert(); }
void CWizHole::SetBorePasses(int16_t) { WrongHoleKindAlert(); }
void CWizHole::SetBottomClearance(double) { WrongHoleKindAlert(); }
void CWizHole::SetTipAngle(double) { WrongHoleKindAlert(); }
void CWizHole::SetPreDrillLength(double) { WrongHoleKindAlert(); }
void CWizHole::SetMajorDiameter(double) { WrongHoleKindAlert(); }
void CWizHole::DefaultSteps() { WrongHoleKindAlert(); }
// Unlike DefaultSteps this base version is silent: a kind with no check of its own has nothing
// missing.
int32_t CWizHole::CheckSteps() { return 0; }

// Clears the wanted flags only. The tool numbers in stepTool stay, so a new proposal does not lose
// the tools already chosen.
void CWizHole::ClearSteps() {
  for (int32_t& f : stepWanted) f = 0;
}

void CWizHole::SaveRecord(HoleRecord* record) { SaveCommon(record); }
bool CWizHole::LoadRecord(const HoleRecord& record) { return LoadCommon(record); }

void CWizHole::SaveCommon(HoleRecord* record) const {
  // The derived SaveRecord methods call this before their own null test, so a null record has to
  // be accepted here too.
  if (!record) return;
  HoleRecord& r = *record;
  SetHoleRecordInt(r, 0, kHoleRecordVersion);
  SetHoleRecordInt(r, 4, GetHoleKind());
  // The order of this list is the record layout: diameter at 8, depth at 16, and so on to
  // chamferAngle at 56. LoadCommon holds the same order, and both must change together with the
  // record version.
  const double values[7] = {diameter, depth, chamferSize, clearance, topZ, throughDepth, chamferAngle};
  for (size_t i = 0; i < 7; ++i) SetHoleRecordDouble(r, kValuesAt + 8 * i, values[i]);
  SetHoleRecordInt(r, kFullDiameterAt, depthToFullDiameter);
  for (size_t i = 0; i < kHoleStepCount; ++i) {
    SetHoleRecordInt(r, kFlagsAt + 4 * i, stepWanted[i]);
    SetHoleRecordInt(r, kToolsAt + 4 * i, stepTool[i]);  // sign-extended
  }
}

bool CWizHole::LoadCommon(const HoleRecord& r) {
  // A record of another layout or kind would put the bytes of one field into another (a thread
  // name read as a tip angle): it is refused whole.
  if (r.version() != kHoleRecordVersion) {
    KvLogInfo("hole record refused: version %d, not %d", int(r.version()), int(kHoleRecordVersion));
    return false;
  }
  if (r.kind() != kind_) {
    KvLogInfo("hole record refused: a hole of kind %d, not of this hole's kind %d", int(r.kind()), int(kind_));
    return false;
  }
  // Set only after both refusals, so a refused record leaves the hole exactly as it was.
  fromRecord = 1;
  double* values[7] = {&diameter, &depth, &chamferSize, &clearance, &topZ, &throughDepth, &chamferAngle};
  for (size_t i = 0; i < 7; ++i) *values[i] = HoleRecordDouble(r, kValuesAt + 8 * i);
  depthToFullDiameter = HoleRecordInt(r, kFullDiameterAt);
  for (size_t i = 0; i < kHoleStepCount; ++i) {
    stepWanted[i] = HoleRecordInt(r, kFlagsAt + 4 * i);
    // Keeps the low 16 bits, which undoes the sign extension of saving: 0xFFFFFFFF becomes 0xFFFF
    // and so -1 again.
    stepTool[i] = int16_t(HoleRecordInt(r, kToolsAt + 4 * i) & 0xFFFF);
  }
  return true;
}

// ---- The kinds ----------------------------------------------------------------------------------

namespace {

// Reads the flag without a range check; callers pass step numbers fixed in the code or given by
// BoreStepSet.
bool Set(const CWizHole& h, int32_t step) { return h.stepWanted[step] != 0; }

// A drilled hole adds one value to the common ones, the tip angle at 216.
class CDrill_HL : public CWizHole {
 public:
  CDrill_HL() : CWizHole(kDrillHole) {}
  double GetTipAngle() override { return tipAngle; }
  void SetTipAngle(double v) override { tipAngle = v; }
  void DefaultSteps() override;
  void SaveRecord(HoleRecord* r) override {
    SaveCommon(r);
    if (r) SetHoleRecordDouble(*r, 216, tipAngle);
  }
  bool LoadRecord(const HoleRecord& r) override {
    // The common part decides first. When it refuses the record, the kind's own fields keep their
    // values, a pattern that all the kinds follow.
    if (!LoadCommon(r)) return false;
    tipAngle = HoleRecordDouble(r, 216);
    return true;
  }
  int32_t CheckSteps() override;
  double tipAngle = -1.0;
};

// A tapped hole's diameter is the drilled one, while the thread's outer size is kept apart in
// major. ThreadOrHoleDiameter picks major when a chamfer is worked out.
class CTap_HL : public CWizHole {
 public:
  CTap_HL() : CWizHole(kTapHole) {}
  char* GetSizeName(char* b) override {
    if (b) CopyName(b, name);
    return b;
  }
  void SetSizeName(const char* n) override { CopyName(name, n); }
  double GetPitch() override { return pitch; }
  void SetPitch(double v) override { pitch = v; }
  int32_t GetRigidTap() override { return rigid; }
  void SetRigidTap(int32_t v) override { rigid = v; }
  double GetSecondDepth() override { return threadDepth; }
  void SetSecondDepth(double v) override { threadDepth = v; }
  double GetTipAngle() override { return tipAngle; }
  void SetTipAngle(double v) override { tipAngle = v; }
  double GetMajorDiameter() override { return major; }
  void SetMajorDiameter(double v) override { major = v; }
  void DefaultSteps() override;
  void SaveRecord(HoleRecord* r) override {
    SaveCommon(r);
    if (!r) return;
    PutName(*r, 216, name);
    SetHoleRecordDouble(*r, 232, pitch);
    // A 4-byte number in an 8-byte slot: bytes 244 to 247 are not written and keep what the
    // caller's record held.
    SetHoleRecordInt(*r, 240, rigid);
    SetHoleRecordDouble(*r, 248, threadDepth);
    SetHoleRecordDouble(*r, 256, tipAngle);
    SetHoleRecordDouble(*r, 264, major);
  }
  bool LoadRecord(const HoleRecord& r) override {
    if (!LoadCommon(r)) return false;
    GetName(r, 216, name);
    pitch = HoleRecordDouble(r, 232);
    rigid = HoleRecordInt(r, 240);
    threadDepth = HoleRecordDouble(r, 248);
    tipAngle = HoleRecordDouble(r, 256);
    major = HoleRecordDouble(r, 264);
    return true;
  }
  int32_t CheckSteps() override;
  char name[kNameMax + 1] = {};
  double pitch = -1.0;
  int32_t rigid = 0;
  double threadDepth = -1.0, tipAngle = -1.0, major = -1.0;
};

// For a reamed hole the second diameter is that of the hole drilled before reaming and the second
// depth is the reaming depth. DrillDiameter therefore takes the second diameter for this kind, not
// the finished one.
class CReam_HL : public CWizHole {
 public:
  CReam_HL() : CWizHole(kReamHole) {}
  double GetSecondDiameter() override { return preDrill; }
  void SetSecondDiameter(double v) override { preDrill = v; }
  double GetSecondDepth() override { return reamDepth; }
  void SetSecondDepth(double v) override { reamDepth = v; }
  double GetTipAngle() override { return tipAngle; }
  void SetTipAngle(double v) override { tipAngle = v; }
  double GetPreDrillLength() override { return preDrillLength; }
  void SetPreDrillLength(double v) override { preDrillLength = v; }
  void DefaultSteps() override;
  void SaveRecord(HoleRecord* r) override {
    SaveCommon(r);
    if (!r) return;
    SetHoleRecordDouble(*r, 216, preDrill);
    SetHoleRecordDouble(*r, 224, reamDepth);
    SetHoleRecordDouble(*r, 232, tipAngle);
    SetHoleRecordDouble(*r, 240, preDrillLength);
  }
  bool LoadRecord(const HoleRecord& r) override {
    if (!LoadCommon(r)) return false;
    preDrill = HoleRecordDouble(r, 216);
    reamDepth = HoleRecordDouble(r, 224);
    tipAngle = HoleRecordDouble(r, 232);
    preDrillLength = HoleRecordDouble(r, 240);
    return true;
  }
  int32_t CheckSteps() override;
  double preDrill = -1.0, reamDepth = -1.0, tipAngle = -1.0, preDrillLength = -1.0;
};

// For a bolt hole the second diameter and depth are those of the counterbore, which is wanted only
// if it is wider than the drilled hole.
class CBolt_HL : public CWizHole {
 public:
  CBolt_HL() : CWizHole(kBoltHole) {}
  double GetTipAngle() override { return tipAngle; }
  void SetTipAngle(double v) override { tipAngle = v; }
  char* GetSizeName(char* b) override {
    if (b) CopyName(b, name);
    return b;
  }
  void SetSizeName(const char* n) override { CopyName(name, n); }
  double GetSecondDiameter() override { return cbDiameter; }
  void SetSecondDiameter(double v) override { cbDiameter = v; }
  double GetSecondDepth() override { return cbDepth; }
  void SetSecondDepth(double v) override { cbDepth = v; }
  int32_t GetHeadStyle() override { return headStyle; }
  void SetHeadStyle(int32_t v) override { headStyle = v; }
  void DefaultSteps() override;
  void SaveRecord(HoleRecord* r) override {
    SaveCommon(r);
    if (!r) return;
    PutName(*r, 216, name);
    // These offsets mean other things in other kinds: 232 is the counterbore diameter here but the
    // pitch of a tapped hole, and 248 is the tip angle here but the thread depth there. The kind
    // test in LoadCommon keeps them apart.
    SetHoleRecordDouble(*r, 232, cbDiameter);
    SetHoleRecordDouble(*r, 240, cbDepth);
    SetHoleRecordDouble(*r, 248, tipAngle);
    SetHoleRecordInt(*r, 256, headStyle);
  }
  bool LoadRecord(const HoleRecord& r) override {
    if (!LoadCommon(r)) return false;
    GetName(r, 216, name);
    cbDiameter = HoleRecordDouble(r, 232);
    cbDepth = HoleRecordDouble(r, 240);
    tipAngle = HoleRecordDouble(r, 248);
    headStyle = HoleRecordInt(r, 256);
    return true;
  }
  int32_t CheckSteps() override;
  double tipAngle = -1.0;
  char name[kNameMax + 1] = {};
  double cbDiameter = -1.0, cbDepth = -1.0;
  int32_t headStyle = 0;
};

class CSpotFace_HL : public CWizHole {
 public:
  CSpotFace_HL() : CWizHole(kSpotFaceHole) {}
  void DefaultSteps() override;
  int32_t CheckSteps() override;
};

// Shares the step logic of all three bore kinds. It reaches the values through the virtual getters
// and asks Kind() only where back bores differ.
class CBoreHole : public CWizHole {
 public:
  using CWizHole::CWizHole;
  void DefaultSteps() override;
  int32_t CheckSteps() override;
};

// This bore carries a drilling depth of its own, which DrillDepth returns; the other two bore
// kinds are drilled to the through depth instead.
class CBore_HL : public CBoreHole {
 public:
  CBore_HL() : CBoreHole(kBoreHole) {}
  double GetSecondDiameter() override { return preHole; }
  void SetSecondDiameter(double v) override { preHole = v; }
  double GetSecondDepth() override { return preDrillDepth; }
  void SetSecondDepth(double v) override { preDrillDepth = v; }
  int16_t GetBorePasses() override { return passes; }
  void SetBorePasses(int16_t v) override { passes = v; }
  double GetTipAngle() override { return tipAngle; }
  void SetTipAngle(double v) override { tipAngle = v; }
  void SaveRecord(HoleRecord* r) override {
    SaveCommon(r);
    if (!r) return;
    SetHoleRecordDouble(*r, 216, preHole);
    SetHoleRecordDouble(*r, 224, preDrillDepth);
    // The 16-bit count is widened to 32 bits with its sign, so the unset -1 survives the narrowing
    // in LoadRecord.
    SetHoleRecordInt(*r, 232, passes);
    SetHoleRecordDouble(*r, 240, tipAngle);
  }
  bool LoadRecord(const HoleRecord& r) override {
    if (!LoadCommon(r)) return false;
    preHole = HoleRecordDouble(r, 216);
    preDrillDepth = HoleRecordDouble(r, 224);
    passes = int16_t(HoleRecordInt(r, 232) & 0xFFFF);
    tipAngle = HoleRecordDouble(r, 240);
    return true;
  }
  double preHole = -1.0, preDrillDepth = -1.0;
  int16_t passes = -1;
  double tipAngle = -1.0;
};

// Through bores and back bores share their data.
class CThroughBore : public CBoreHole {
 public:
  using CBoreHole::CBoreHole;
  double GetSecondDiameter() override { return preHole; }
  void SetSecondDiameter(double v) override { preHole = v; }
  int16_t GetBorePasses() override { return passes; }
  void SetBorePasses(int16_t v) override { passes = v; }
  double GetBottomClearance() override { return bottomClearance; }
  void SetBottomClearance(double v) override { bottomClearance = v; }
  void SaveRecord(HoleRecord* r) override {
    SaveCommon(r);
    if (!r) return;
    SetHoleRecordDouble(*r, 216, preHole);
    // With no drilling depth to store, the passes sit at 224 here and not at 232 as in CBore_HL.
    SetHoleRecordInt(*r, 224, passes);
    SetHoleRecordDouble(*r, 232, bottomClearance);
  }
  bool LoadRecord(const HoleRecord& r) override {
    if (!LoadCommon(r)) return false;
    preHole = HoleRecordDouble(r, 216);
    passes = int16_t(HoleRecordInt(r, 224) & 0xFFFF);
    bottomClearance = HoleRecordDouble(r, 232);
    return true;
  }
  double preHole = -1.0;
  int16_t passes = -1;
  double bottomClearance = -1.0;
};

class CBoreThru_HL : public CThroughBore {
 public:
  CBoreThru_HL() : CThroughBore(kBoreThruHole) {}
};

class CBackBore_HL : public CThroughBore {
 public:
  CBackBore_HL() : CThroughBore(kBackBoreHole) {}
};

// ---- Default steps ------------------------------------------------------------------------------

void Want(CWizHole& h, std::initializer_list<int32_t> steps) {
  // Only adds flags and never clears one, so callers run ClearSteps first and may then call this
  // several times to build up a set.
  for (int32_t s : steps) h.stepWanted[s] = 1;
}

// True when the chamfer takes up the whole depth, within the tolerance: a chamfer of 2 in a hole 2
// deep leaves nothing to drill.
bool ChamferOnly(CWizHole& h) { return h.chamferSize > h.depth - kHoleTol; }
// True when both the chamfer and the hole before reaming are zero within the tolerance, so that
// the reamer works alone.
bool ReamOnly(CWizHole& h) { return std::fabs(h.chamferSize) <= kHoleTol && std::fabs(h.GetSecondDiameter()) <= kHoleTol; }
// Both values start at -1, so a bolt hole whose counterbore was never filled in does not ask for
// one.
bool CounterboreWanted(CWizHole& h) { return h.GetSecondDiameter() > DrillDiameter(h) && h.GetSecondDepth() > 0; }
bool LargeSpotFace(CWizHole& h) { return h.diameter > HolePrefs::SpotFaceLimit(); }

// Step 0 starts a small hole, 1 drills and 3 chamfers. For a small hole with a chamfer, step 3 is
// dropped when a centre drill or a spot drill of the part is wide enough to cut the chamfer in
// step 0. The chamfer-only case counts just for holes that are not small, and leaves step 3 alone.
void CDrill_HL::DefaultSteps() {
  const bool c = ChamferWanted(*this), s = IsSmallHole(*this);
  const bool tc = CentreDrillCanChamfer(*this), ts = SpotDrillCanChamfer(*this);
  const bool only = ChamferOnly(*this);
  ClearSteps();
  if (!c && !s) Want(*this, {1});
  else if (!c) Want(*this, {0, 1});
  else if (s && (tc || ts)) Want(*this, {0, 1});
  else if (s) Want(*this, {0, 1, 3});
  else if (!only) Want(*this, {1, 3});
  else Want(*this, {3});
}

// The tap step 4 is always proposed. Only a centre drill can take over the chamfer here; a fitting
// spot drill does not remove step 3 as it does for a drilled hole.
void CTap_HL::DefaultSteps() {
  const bool c = ChamferWanted(*this), s = IsSmallHole(*this), tc = CentreDrillCanChamfer(*this);
  ClearSteps();
  Want(*this, {4});
  if (!c && !s) Want(*this, {1});
  else if (s && (!c || tc)) Want(*this, {0, 1});
  else if (s) Want(*this, {0, 1, 3});
  else Want(*this, {1, 3});
}

// The reamer step 6 is always proposed, and the drill joins it in each case but the ream-only one
// without a chamfer.
void CReam_HL::DefaultSteps() {
  const bool c = ChamferWanted(*this), s = IsSmallHole(*this), tc = CentreDrillCanChamfer(*this);
  const bool only = ReamOnly(*this);
  ClearSteps();
  Want(*this, {6});
  if (c && s && tc) Want(*this, {0, 1});
  else if (c && s) Want(*this, {0, 1, 3});
  else if (c) Want(*this, {1, 3});
  else if (s) Want(*this, {0, 1});
  else if (!only) Want(*this, {1});
}

// The conditions are independent, so the set is built by adding. With a small hole, a chamfer, a
// fitting centre drill and a counterbore the result is 0, 1 and 7.
void CBolt_HL::DefaultSteps() {
  const bool c = ChamferWanted(*this), s = IsSmallHole(*this), tc = CentreDrillCanChamfer(*this);
  const bool b = CounterboreWanted(*this);
  ClearSteps();
  Want(*this, {1});
  if (s) Want(*this, {0});
  if (c && !(s && tc)) Want(*this, {3});
  if (b) Want(*this, {7});
}

// Step 7 cuts the face itself. Up to the size limit it needs no drilling before it, and only a
// wanted chamfer adds step 3; above the limit the hole is drilled first, with steps 0 and 3 chosen
// as for the other drilled kinds.
void CSpotFace_HL::DefaultSteps() {
  const bool l = LargeSpotFace(*this), c = ChamferWanted(*this), s = IsSmallHole(*this);
  const bool tc = CentreDrillCanChamfer(*this);
  ClearSteps();
  Want(*this, {7});
  if (!l) {
    if (c) Want(*this, {3});
  } else if (!c) {
    Want(*this, s ? std::initializer_list<int32_t>{0, 1} : std::initializer_list<int32_t>{1});
  } else if (!s) {
    Want(*this, {1, 3});
  } else if (tc) {
    Want(*this, {0, 1});
  } else {
    Want(*this, {0, 1, 3});
  }
}

void CBoreHole::DefaultSteps() {
  // The material left on the diameter between the drilled hole and the finished bore. The
  // allowances below are on the diameter too, so the two can be compared directly.
  const double x = diameter - GetSecondDiameter();
  const int16_t n = GetBorePasses();
  const bool back = Kind() == kBackBoreHole;
  const double a = BoreAllowance(*this, 'A'), c = BoreAllowance(*this, 'C'), e = BoreAllowance(*this, 'E');
  int32_t r = 0, m = 0, f = 0;
  BoreStepSet(*this, &r, &m, &f);
  std::initializer_list<int32_t> none{};
  bool pattern = true;
  std::vector<int32_t> steps;
  auto take = [&](std::initializer_list<int32_t> s) { steps.assign(s.begin(), s.end()); };
  // The stock and the number of passes pick the steps. With three passes and a = 0.4, c = 1, e =
  // 3: 0.3 left gives f; 1.2 gives m and f; 3 gives r and f; 4 gives r, m and f; 5 is over the sum
  // 4.4 and gives the rough mill, m and f.
  if (n == 1) {
    // More stock than the passes can take needs milling out first. A back bore has no milling
    // step, so it gets no pattern at all in that case.
    if (x > e) back ? (void)(pattern = false) : take({8});
    else take({r});
  } else if (n == 2) {
    if (x > c + e) back ? (void)(pattern = false) : take({8, m});
    else if (x > -kHoleTol && x < c + kHoleTol) take({m});
    else if (x > c && x < c + e + kHoleTol) take({r, m});
    else pattern = false;
  } else if (n == 3) {
    if (x > a + c + e) back ? (void)(pattern = false) : take({8, m, f});
    else if (x > -kHoleTol && x < a + kHoleTol) take({f});
    else if (x > a && x < a + c + kHoleTol) take({m, f});
    else if (x > a + c && x < a + e + kHoleTol) take({r, f});
    else if (x > a + e && x < a + c + e + kHoleTol) take({r, m, f});
    else pattern = false;
  } else {
    pattern = false;
  }
  (void)none;
  const bool small = IsSmallHole(*this), chamfer = ChamferWanted(*this);
  ClearSteps();
  stepWanted[1] = 1;
  if (small) stepWanted[0] = 1;
  // When no pattern fits, such as an unset pass count or a drilled hole wider than the bore in two
  // or three passes, only the drill and, for a small hole, step 0 stay proposed. The chamfer is
  // left out as well.
  if (!pattern) return;
  for (int32_t s : steps) stepWanted[s] = 1;
  if (chamfer) stepWanted[CountersinkStep] = 1;
  // Matches the bore steps with the tools at hand. A bore step without a tool is dropped, and a
  // fitting mill is added whether the bore has a tool or not. If neither has one, the step
  // vanishes from the proposal and CheckSteps can report it.
  const int32_t order[3] = {r, m, f};
  for (int i = 0; i < 3; ++i) {
    const int32_t s = order[i];
    if (!stepWanted[s]) continue;
    if (!BoreStepHasTool(*this, s)) stepWanted[s] = 0;
    // A fitting end mill mills the pass; the bore of a pass both could make goes below.
    if (back) continue;
    // The rough and semi-finish passes share the rough mill; only the finish pass looks for the
    // finish mill.
    const int32_t mill = i < 2 ? RoughMillStep : FinishMillStep;
    if (MillStepHasTool(*this, mill)) stepWanted[mill] = 1;
  }
  if (back) return;
  if (Kind() == kBoreHole || Kind() == kBoreThruHole) {
    // Without a countersink the chamfer goes to a chamfer mill if one fits. Otherwise no chamfer
    // step stays, and CheckSteps reports the countersink as missing.
    if (stepWanted[CountersinkStep] && !BoreStepHasTool(*this, CountersinkStep)) {
      stepWanted[CountersinkStep] = 0;
      if (MillStepHasTool(*this, ChamferMillStep)) stepWanted[ChamferMillStep] = 1;
    }
    // Must come after the loop, when both flags are known. The mill wins over the rough and the
    // finish bore, while a semi-finish bore with a tool stays beside the mill.
    if (stepWanted[RoughBoreStep] && stepWanted[RoughMillStep]) stepWanted[RoughBoreStep] = 0;
    if (stepWanted[FinishBoreStep] && stepWanted[FinishMillStep]) stepWanted[FinishBoreStep] = 0;
  }
}

// ---- Step checks ----------------------------------------------------------------------------------

struct StepReporter {
  // One reporter serves one check. The count tells ReportMissingStep when to print the heading,
  // before the first line only, and is the result of the check; 0 means complete.
  int32_t count = 0;
  void Missing(int32_t step) {
    ReportMissingStep(step, count == 0);
    ++count;
  }
  int32_t Done() const {
    if (count > 0) AddCheckerLine(kWizardCheckerWindow, " ", 0);
    return count;
  }
};

// The checks the drilled kinds share: the drill, and a chamfer made by neither step.
void CheckDrilled(CWizHole& h, StepReporter& report) {
  // Looks at the wanted flags only, not at the tools: step 0 is accepted as the maker of the
  // chamfer just as step 3 is.
  if (!Set(h, 1)) report.Missing(1);
  if (ChamferWanted(h) && !Set(h, 3) && !Set(h, 0)) report.Missing(3);
}

int32_t CDrill_HL::CheckSteps() {
  StepReporter report;
  CheckDrilled(*this, report);
  return report.Done();
}

int32_t CTap_HL::CheckSteps() {
  StepReporter report;
  CheckDrilled(*this, report);
  if (!Set(*this, 4)) report.Missing(4);
  return report.Done();
}

int32_t CReam_HL::CheckSteps() {
  StepReporter report;
  CheckDrilled(*this, report);
  if (!Set(*this, 6)) report.Missing(6);
  return report.Done();
}

int32_t CBolt_HL::CheckSteps() {
  StepReporter report;
  CheckDrilled(*this, report);
  if (CounterboreWanted(*this) && !Set(*this, 7)) report.Missing(7);
  return report.Done();
}

int32_t CSpotFace_HL::CheckSteps() {
  // DefaultSteps writes into stepWanted, so the user's choice is set aside, the proposal is made
  // and copied, and the choice is put back before anything is reported.
  int32_t user[kHoleStepCount];
  std::memcpy(user, stepWanted, sizeof user);
  DefaultSteps();
  int32_t proposed[kHoleStepCount];
  std::memcpy(proposed, stepWanted, sizeof proposed);
  std::memcpy(stepWanted, user, sizeof user);
  StepReporter report;
  // Step 0 is not compared, so a spot face without its starting step still passes.
  for (int32_t s : {1, 3, 7})
    if (proposed[s] && !user[s]) report.Missing(s);
  return report.Done();
}

int32_t CBoreHole::CheckSteps() {
  StepReporter report;
  int32_t r = 0, m = 0, f = 0;
  BoreStepSet(*this, &r, &m, &f);
  if (!Set(*this, 1)) report.Missing(1);
  // Only the last pass is demanded, since it makes the final size. A mill can stand in for it with
  // one or three passes; with two passes the semi-finish bore itself is required. Another count
  // adds no demand here.
  switch (GetBorePasses()) {
    case 1:
      if (!Set(*this, r) && !Set(*this, RoughMillStep)) report.Missing(r);
      break;
    case 2:
      if (!Set(*this, m)) report.Missing(m);
      break;
    case 3:
      if (!Set(*this, f) && !Set(*this, FinishMillStep)) report.Missing(f);
      break;
    default: break;
  }
  if (ChamferWanted(*this) && !Set(*this, CountersinkStep) && !Set(*this, ChamferMillStep)) report.Missing(CountersinkStep);
  return report.Done();
}

// ---- The current hole ---------------------------------------------------------------------------

struct CurrentHoleRec {
  // The kind is kept beside the object because it outlives it: DeleteHole removes the hole but
  // leaves the kind. The record owns the hole and deletes it at program end.
  int32_t kind = kNoHole;
  CWizHole* hole = nullptr;
  ~CurrentHoleRec() { delete hole; }
};
CurrentHoleRec gCurrent;

// The entry for the free functions that need a hole: it alerts when there is none, so callers only
// have to test for null.
CWizHole* Need() { return HaveHole() ? gCurrent.hole : nullptr; }

// Guards the step arrays for the free step functions. Each caller passes its own alert number, so
// the message tells which call had the wrong step.
bool StepOk(int32_t step, int16_t alertIndex) {
  if (step >= 0 && step < kHoleStepCount) return true;
  Alert1(alertIndex);
  return false;
}

}  // namespace

// The caller owns the new hole. An unknown kind gives null.
CWizHole* MakeWizHole(int32_t kind) {
  switch (kind) {
    case kDrillHole: return new CDrill_HL;
    case kTapHole: return new CTap_HL;
    case kReamHole: return new CReam_HL;
    case kBoltHole: return new CBolt_HL;
    case kSpotFaceHole: return new CSpotFace_HL;
    case kBoreHole: return new CBore_HL;
    case kBoreThruHole: return new CBoreThru_HL;
    case kBackBoreHole: return new CBackBore_HL;
    default: return nullptr;
  }
}

void SetHoleKind(int32_t kind) {
  // Setting the same kind again keeps the hole and all its values. After DeleteHole the kind still
  // matches but the hole is null, so a kind from 1 to 8 goes on and gets a fresh hole.
  if (kind == gCurrent.kind && (gCurrent.hole || kind < 1 || kind > 8)) return;
  // Pointers obtained earlier from CurrentWizHole are dead from here on.
  delete gCurrent.hole;
  gCurrent.hole = MakeWizHole(kind);
  gCurrent.kind = kind;
}

int32_t GetHoleKind() { return gCurrent.kind; }

bool HaveHole() {
  if (gCurrent.hole) return true;
  Alert1(4);
  return false;
}

void DeleteHole() {
  delete gCurrent.hole;
  gCurrent.hole = nullptr;
}

// Gives null without an alert, for callers that only want to look. The hole stays owned by the
// current record.
CWizHole* CurrentWizHole() { return gCurrent.hole; }

// Accessor pairs for values that every kind has as plain fields. Without a hole the getter alerts
// and returns -1.0, and the setter alerts and stores nothing.
#define KV_HOLE_VALUE(Name, field)                        \
  double Get##Name() {                                    \
    CWizHole* h = Need();                                 \
    return h ? h->field : -1.0;                           \
  }                                                       \
  void Set##Name(double v) {                              \
    if (CWizHole* h = Need()) h->field = v;               \
  }
KV_HOLE_VALUE(Diameter, diameter)
KV_HOLE_VALUE(Depth, depth)
KV_HOLE_VALUE(ChamferSize, chamferSize)
KV_HOLE_VALUE(Clearance, clearance)
KV_HOLE_VALUE(TopZ, topZ)
KV_HOLE_VALUE(ChamferAngle, chamferAngle)
#undef KV_HOLE_VALUE

void SetThroughDepth(double v) {
  if (CWizHole* h = Need()) h->throughDepth = v;
}

// Only three kinds use the stored through depth. For the others it is measured from the top of the
// hole down to the lowest stock: a top at 0 over stock that ends at -20 gives 20, and a value set
// by SetThroughDepth has no effect on the result.
double GetThroughDepth(CWizHole& h) {
  const int32_t k = h.Kind();
  if (k == kBoltHole || k == kBoreThruHole || k == kBackBoreHole) return h.throughDepth;
  return h.topZ - GetWPStockMin(1, 2);
}

double GetThroughDepth() {
  CWizHole* h = Need();
  return h ? GetThroughDepth(*h) : -1.0;
}

int32_t GetDepthToFullDiameter() {
  CWizHole* h = Need();
  // Without a hole the answer is 1, not the -1 or 0 of the neighbouring getters.
  return h ? h->depthToFullDiameter : 1;
}
void SetDepthToFullDiameter(int32_t flag) {
  if (CWizHole* h = Need()) h->depthToFullDiameter = flag;
}
// Asks without an alert, unlike the setter below, so it can be called before a hole exists.
int32_t IsFromRecord() { return gCurrent.hole ? gCurrent.hole->fromRecord : 0; }
void SetFromRecord(int32_t flag) {
  if (CWizHole* h = Need()) h->fromRecord = flag;
}

char* GetSizeName(char* buffer) {
  CWizHole* h = Need();
  return h ? h->GetSizeName(buffer) : nullptr;
}
// Accessor pairs that go through the virtual methods. There are two levels of alert: Need speaks
// when there is no hole, and the base class speaks when the hole's kind lacks the value.
#define KV_HOLE_SLOT(Type, Name, neutral)            \
  Type Get##Name() {                                 \
    CWizHole* h = Need();                            \
    return h ? h->Get##Name() : Type(neutral);       \
  }                                                  \
  void Set##Name(Type v) {                           \
    if (CWizHole* h = Need()) h->Set##Name(v);       \
  }
KV_HOLE_SLOT(double, Pitch, -1.0)
KV_HOLE_SLOT(int32_t, RigidTap, 0)
KV_HOLE_SLOT(double, SecondDiameter, -1.0)
KV_HOLE_SLOT(double, SecondDepth, -1.0)
KV_HOLE_SLOT(int32_t, HeadStyle, 0)
KV_HOLE_SLOT(int16_t, BorePasses, -1)
KV_HOLE_SLOT(double, BottomClearance, -1.0)
KV_HOLE_SLOT(double, TipAngle, -1.0)
KV_HOLE_SLOT(double, PreDrillLength, -1.0)
KV_HOLE_SLOT(double, MajorDiameter, -1.0)
#undef KV_HOLE_SLOT
void SetSizeName(const char* name) {
  if (CWizHole* h = Need()) h->SetSizeName(name);
}

// Three outcomes: the flag, 0 for a step out of range and -1 without a hole. As -1 is not zero, a
// plain truth test would take a lacking hole for a wanted step.
int32_t GetStepWanted(int32_t step) {
  CWizHole* h = Need();
  if (!h) return -1;
  return StepOk(step, 2) ? h->stepWanted[step] : 0;
}
void SetStepWanted(int32_t step, int32_t flag) {
  CWizHole* h = Need();
  if (h && StepOk(step, 3)) h->stepWanted[step] = flag;
}
int32_t GetStepTool(int32_t step) {
  CWizHole* h = Need();
  if (!h) return -1;
  // A step out of range gives 0, while -1 can mean either no hole or no tool chosen for the step.
  return StepOk(step, 9) ? h->stepTool[step] : 0;
}
void SetStepTool(int32_t step, int32_t tool) {
  CWizHole* h = Need();
  if (h && StepOk(step, 10)) h->stepTool[step] = int16_t(tool);
}

void DefaultSteps() {
  if (CWizHole* h = Need()) h->DefaultSteps();
}
int32_t CheckSteps() {
  CWizHole* h = Need();
  // 0 is also the result for a complete hole; only the alert tells that there was no hole to
  // check.
  return h ? h->CheckSteps() : 0;
}
bool LoadCurrentHole(const HoleRecord& record) {
  CWizHole* h = Need();
  return h && h->LoadRecord(record);
}

void PurgeMissingStepTools() {
  CWizHole* h = gCurrent.hole;
  if (!h) return;
  // Only positive tool numbers are looked up. Tools whose status is not 2 are replaced by -1, and
  // the wanted flags stay as they are.
  for (int16_t& t : h->stepTool)
    if (t > 0 && GetToolStatus(t) != 2) t = -1;
}

// Reads the kind, not the hole, so it is also true when no kind has been set and still works after
// DeleteHole.
bool IsNotBackBore() { return GetHoleKind() != kBackBoreHole; }

// ---- Derived values -------------------------------------------------------------------------------

double DrillDiameter(CWizHole& h) {
  // Reamed and bored holes are drilled to the smaller second diameter: a reamed hole of 10 with a
  // second diameter of 9.8 gives 9.8. The other kinds are drilled at their own diameter.
  const int32_t k = h.Kind();
  return k == kReamHole || k == kBoreHole || k == kBoreThruHole || k == kBackBoreHole ? h.GetSecondDiameter() : h.diameter;
}
double DrillDepth(CWizHole& h) {
  const int32_t k = h.Kind();
  if (k == kBoreHole) return h.GetSecondDepth();
  if (k == kBoreThruHole || k == kBackBoreHole) return GetThroughDepth(h);
  return h.depth;
}
// The chamfer of a tapped hole must clear the thread, so its outer diameter counts there.
double ThreadOrHoleDiameter(CWizHole& h) { return h.Kind() == kTapHole ? h.GetMajorDiameter() : h.diameter; }
double CounterboreDiameter(CWizHole& h) { return h.Kind() == kBoltHole ? h.GetSecondDiameter() : h.diameter; }
double CounterboreDepth(CWizHole& h) { return h.Kind() == kBoltHole ? h.GetSecondDepth() : h.depth; }
// Can be true only for a bolt hole: for the other kinds CounterboreDiameter returns the hole's own
// diameter, which is not greater than itself.
bool HasCounterbore(CWizHole& h) { return CounterboreDepth(h) > 0 && CounterboreDiameter(h) > h.diameter; }
bool UsesFullDiameterDepth(CWizHole& h) {
  const int32_t k = h.Kind();
  return (k >= 1 && k <= 4) || k == kBoreHole ? h.depthToFullDiameter != 0 : false;
}
// Adds the length of the drill's point to a depth given at full diameter; DepthLessPoint takes the
// same length off again. The half angle is passed on, so a tip angle of 118 goes in as 59.
double PointDepth(double depth, double d, double tipAngle) { return depth + ConeLength(tipAngle / 2, d); }
// The angle goes to ConeLength unhalved, so callers give the half angle here, unlike in
// PointDepth. For a hole of 10, a chamfer of 1 and a tool tip of 2, the cone is measured over 10 +
// 2 - 2 = 10.
double ChamferDepth(CWizHole& h, double angle, double tipDiameter) {
  return ConeLength(angle, ThreadOrHoleDiameter(h) + 2 * h.chamferSize - tipDiameter);
}
void BoreStepSet(const CWizHole& h, int32_t* rough, int32_t* second, int32_t* finish) {
  // Any of the three pointers may be null when the caller does not need that step.
  const bool back = h.Kind() == kBackBoreHole;
  if (rough) *rough = back ? RoughBackBoreStep : RoughBoreStep;
  if (second) *second = back ? SemiBackBoreStep : SemiBoreStep;
  if (finish) *finish = back ? FinishBackBoreStep : FinishBoreStep;
}
// The opposite of OuterDiameter: diameters 20 and 10 give a width of 5, and 2 * 5 + 10 gives 20
// again.
double HalfDifference(double a, double b) { return (a - b) / 2; }
double DepthLessPoint(double depth, double d, double tipAngle) { return depth - ConeLength(tipAngle / 2, d); }
double OuterDiameter(double width, double d) { return 2 * width + d; }
double BoreAllowance(CWizHole& h, char which) {
  // The preference columns hold E, D, C, B, A in that order.
  const int32_t i = which == 'E' ? 0 : which == 'D' ? 1 : which == 'C' ? 2 : which == 'B' ? 3 : which == 'A' ? 4 : -1;
  if (i < 0) return 0;
  // A bore exactly at the limit uses the large column. The preference is doubled to be an amount
  // on the diameter, so 0.2 becomes 0.4; an unknown letter gave 0 above.
  const bool small = h.diameter < HolePrefs::BoreClassLimit();
  return 2 * (small ? HolePrefs::SmallBoreAllowance(i) : HolePrefs::LargeBoreAllowance(i));
}
bool ChamferWanted(const CWizHole& h) { return h.chamferSize > 0; }
bool IsSmallHole(CWizHole& h) {
  const double d = DrillDiameter(h);
  // The tolerance makes a diameter equal to the limit still small. The second test keeps a
  // diameter of practically zero, where nothing is drilled, from counting as a small hole.
  return d < HolePrefs::SmallHoleLimit() + kHoleTol && std::fabs(d) > rPart.info.tolerance[0];
}

namespace {
// FindTool's test gets only a tool number, so the hole and the wanted radius are handed over in
// these two variables. They must be set before each search, and two searches cannot run inside
// each other.
CWizHole* gScanHole = nullptr;
double gScanReach = 0;
// The tip must be narrower than the hole and the shank wide enough for the whole chamfer, so that
// the cone between them covers its edge.
bool CentreDrillChamfers(int32_t t) {
  return GetToolType(t) == 0 && GetMTlType(t) == 7 && GetMTlRad(t) < gScanHole->diameter / 2 &&
         GetMTlShankRad(t) >= gScanReach;
}
bool SpotDrillChamfers(int32_t t) { return GetToolType(t) == 0 && GetMTlType(t) == 8 && GetMTlRad(t) >= gScanReach; }
}  // namespace

bool CentreDrillCanChamfer(CWizHole& h) {
  gScanHole = &h;
  // The radius the tool must reach: a hole of 6 with a chamfer of 1 and a clearance of 0.2 needs 1
  // + 3 + 0.2 = 4.2.
  gScanReach = h.chamferSize + h.diameter / 2 + HolePrefs::ChamferClearance();
  return FindTool(CentreDrillChamfers, nullptr) != 0;
}
bool SpotDrillCanChamfer(CWizHole& h) {
  gScanHole = &h;
  gScanReach = h.chamferSize + h.diameter / 2 + HolePrefs::ChamferClearance();
  return FindTool(SpotDrillChamfers, nullptr) != 0;
}

// Makes the forms without a hole argument, which call the overload of the same name with the
// current hole. The neutral value comes back only when there is no hole.
#define KV_CURRENT(Type, Name, neutral)      \
  Type Name() {                              \
    CWizHole* h = Need();                    \
    return h ? Name(*h) : Type(neutral);     \
  }
KV_CURRENT(double, DrillDiameter, -1.0)
KV_CURRENT(double, DrillDepth, -1.0)
KV_CURRENT(double, ThreadOrHoleDiameter, -1.0)
KV_CURRENT(double, CounterboreDiameter, -1.0)
KV_CURRENT(double, CounterboreDepth, -1.0)
KV_CURRENT(bool, HasCounterbore, false)
KV_CURRENT(bool, UsesFullDiameterDepth, false)
KV_CURRENT(bool, IsSmallHole, false)
KV_CURRENT(bool, CentreDrillCanChamfer, false)
KV_CURRENT(bool, SpotDrillCanChamfer, false)
#undef KV_CURRENT
bool ChamferWanted() {
  CWizHole* h = Need();
  return h && ChamferWanted(*h);
}
double ChamferDepth(double angle, double tipDiameter) {
  CWizHole* h = Need();
  return h ? ChamferDepth(*h, angle, tipDiameter) : -1.0;
}
void BoreStepSet(int32_t* rough, int32_t* second, int32_t* finish) {
  CWizHole* h = Need();
  // Without a hole the three targets are left as they were, so the caller has to give them
  // starting values.
  if (h) BoreStepSet(*h, rough, second, finish);
}
double BoreAllowance(char which) {
  CWizHole* h = Need();
  // The neutral value is 0 here, the same as for an unknown letter.
  return h ? BoreAllowance(*h, which) : 0;
}

// ---- Checker lines ------------------------------------------------------------------------------

void ReportMissingStep(int32_t step, bool first) {
  // Steps 0, 2, 5, 8, 9 and 12 have no text and print no line of their own, though a first call
  // still prints the heading. The CheckSteps methods pass none of these steps.
  int16_t text = 0;
  switch (step) {
    case 1: text = 168; break;
    case 3: text = 169; break;
    case 4: text = 170; break;
    case 6: text = 171; break;
    case 7: text = 172; break;
    case 10: text = 173; break;
    case 11: text = 179; break;
    case 13: text = 174; break;
    case 14: text = 175; break;
    case 15: text = 176; break;
    case 16: text = 177; break;
    case 17: text = 178; break;
    default: break;
  }
  // The heading, an introduction and a blank line come once, before the first missing step. The
  // caller keeps the count, as this function holds no state between calls.
  if (first) {
    AddCheckerLine(kWizardCheckerWindow, GetWizardString0(181, nullptr), 1);
    AddCheckerLine(kWizardCheckerWindow, GetWizardString0(167, nullptr), 0);
    AddCheckerLine(kWizardCheckerWindow, " ", 0);
  }
  if (text) AddCheckerLine(kWizardCheckerWindow, GetWizardString0(text, nullptr), 0);
}
