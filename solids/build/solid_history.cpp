/*
 * Writes into a solid's table record how it was made, and keeps the state of an edit that redoes
 * such a step. A recorder fills an Op, calls Begin, puts its parameters at fixed byte offsets and
 * calls Finish, which passes scale state, facet tolerance and role on from the operands. Solids of
 * a family kind carry a stamp from gFamilyCounter, by which BuildEditFamily gathers the pieces of
 * one operation. While gEdit says an edit runs, CommitSolidResult puts new bodies into existing
 * solids; otherwise it declines and the caller adds a solid. The body must be in the record before
 * a recorder runs.
 */
#include "solids/build/solid_history.h"

#include <bit>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "solids/build/rebuild.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

// The record is packed and its stored image is little-endian; on a little-endian host the bytes
// of the record in memory are the stored bytes, so parameters are written at their offsets.
static_assert(std::endian::native == std::endian::little);

namespace {

SolidHistoryHooks gHooks;

struct FamilyEntry {
  int32_t solid;
  uint8_t wasDormant;
};

// The solid ids are -1 while no edit runs. hasFamily is kept apart from the list because a family
// can be built and come out empty; IsEditedBody then answers false instead of falling back on the
// edited solid.
struct EditState {
  bool editing = false;
  int32_t editSolid = -1;
  int32_t editSource = -1;
  std::vector<FamilyEntry> family;  // editFamily; empty stands for no list
  bool hasFamily = false;
  bool firstWasDormant = false, secondWasDormant = false;
};
EditState gEdit;
int32_t gFamilyCounter = 0;  // never reset while the program runs

// Where the scale state starts: its kind as a 4-byte integer at 121, then the uniform, x, y and z
// percentages as doubles at 125, 133, 141 and 149. Parameters of an operation have to end at or
// before 121.
constexpr int kScaleAt = 121;
// Used on two scales: as a fraction in ToFactor, and as a difference between percentages when
// states are compared.
constexpr double kScaleEps = 0.00005;

uint8_t* Bytes(SolidRec& r) { return reinterpret_cast<uint8_t*>(&r); }
const uint8_t* Bytes(const SolidRec& r) { return reinterpret_cast<const uint8_t*>(&r); }

// A write that does not fit is dropped whole, never clipped. The test for n == 0 lets RecordCopy
// pass a null pointer, which memcpy must not be given. The copy goes by bytes because many of the
// offsets are not aligned for a double.
void Put(SolidRec& r, int offset, const void* data, size_t n) {
  if (n == 0 || offset < 0 || size_t(offset) + n > kSolidRecSize) return;
  std::memcpy(Bytes(r) + offset, data, n);
}
void PutD(SolidRec& r, int offset, double v) { Put(r, offset, &v, 8); }
void PutD3(SolidRec& r, int offset, const double v[3]) {
  for (int i = 0; i < 3; ++i) PutD(r, offset + 8 * i, v[i]);
}
void PutB(SolidRec& r, int offset, uint8_t v) { Put(r, offset, &v, 1); }


// What a recorder passes on from its operands (step 4 of the recording).
enum class Prop { None, First, Boolean, Scale, Solidify, Stitch };

// One recording as data, filled before Begin and read again by Finish. first and second are the
// operands as the caller gave them; Finish takes them from the record instead, since a re-link may
// have swapped them. scale points at the caller's record, which must live until Finish returns.
struct Op {
  int32_t solid = 0;
  int32_t kind = 0;
  bool operands = false;
  int32_t first = -1, second = -1;
  Prop prop = Prop::None;
  bool setCS = false;
  int16_t cs = 0;
  bool piece = false;
  int16_t pieceIndex = 0;
  const ScaleRecord* scale = nullptr;
};

// Steps 1 to 3 up to the kind's own parameters: the link, the kind, the current workgroup and
// CS, the operands and the family fields.
SolidRec* Begin(const Op& op) {
  SolidRec* r = GetSolidRecPtr(op.solid);
  if (!r) return nullptr;
  bool firstLink = false;
  if (op.operands) {
    // Has to be read before LinkOperands, which fills in sourceRevision on a first link.
    firstLink = r->sourceRevision == -1;
    LinkOperands(op.solid, op.first, op.second);
  }
  r->opKind = op.kind;
  r->opWorkgroup = GetCurWG();
  r->opCS = op.setCS ? op.cs : GetCurCS();
  // A re-link has stored the operands in the order that keeps the first stored one first.
  if (op.operands && firstLink) {
    r->source = op.first;
    r->secondSource = op.second;
  }
  // Solids recorded with no NextFamilyStamp call between them share a stamp, so an operation needs
  // a new stamp before its first piece is recorded, not one for each piece.
  if (IsFamilyKind(op.kind)) r->familyStamp = gFamilyCounter;
  if (op.piece) r->pieceIndex = op.pieceIndex;
  return r;
}

// Steps 4 to 7: propagation, the revision, the lists and the display.
void Finish(const Op& op, Handle list1, Handle list2, bool twoLists, bool hasLists) {
  SolidRec* r = GetSolidRecPtr(op.solid);
  if (!r) return;
  // Read back from the record, so that a and b are the operands in their stored order.
  const int32_t a = op.operands ? r->source : -1;
  const int32_t b = op.operands ? r->secondSource : -1;
  switch (op.prop) {
    case Prop::None:
      break;
    case Prop::First:
      CopyScaleState(op.solid, a);
      CopyFacetTolerance(op.solid, a);
      InheritSolidRole(op.solid, a);
      break;
    // Scale and tolerance come from both operands, the role from the first one alone: in a
    // subtraction the result takes the target's role, not the tool's.
    case Prop::Boolean:
      MergeScaleState(op.solid, a, b);
      MinFacetTolerance(op.solid, a, b);
      InheritSolidRole(op.solid, a);
      break;
    case Prop::Scale:
      CombineScaleState(op.solid, a, *op.scale);
      CopyFacetTolerance(op.solid, a);
      InheritSolidRole(op.solid, a);
      break;
    // The source may be missing here, and the result then keeps what its record already holds.
    case Prop::Solidify:
      if (a > 0) {
        CopyScaleState(op.solid, a);
        CopyFacetTolerance(op.solid, a);
        InheritSolidRole(op.solid, a);
      }
      break;
    // A stitch with one known operand copies its scale state; with two, the states must agree or
    // the result's becomes undetermined. Tolerance and role are not passed on.
    case Prop::Stitch:
      if (a > 0) {
        if (b <= 0) CopyScaleState(op.solid, a);
        else MergeScaleState(op.solid, a, b);
      }
      break;
  }
  r = GetSolidRecPtr(op.solid);
  r->revision += 1;
  if (hasLists) {
    AppendSolidOpData(op.solid, list1, false, twoLists);
    if (twoLists) AppendSolidOpData(op.solid, list2, true, true);
  }
  MarkSolidGroupChanged(1);
  // Auxiliary solids are recorded without telling the toolbar and profiler hooks.
  if (op.kind != kOpAuxiliary) NoteSolidsRecorded();
}

Op NoOperands(int32_t solid, int32_t kind) {
  Op op;
  op.solid = solid;
  op.kind = kind;
  return op;
}
// The common start of the recorders with a source. Those with a second operand or another way of
// inheriting change the returned Op before Begin. A second of -1 stands for no second operand.
Op OneOperand(int32_t solid, int32_t kind, int32_t source) {
  Op op;
  op.solid = solid;
  op.kind = kind;
  op.operands = true;
  op.first = source;
  op.second = -1;
  op.prop = Prop::First;
  return op;
}

// A one-operand kind whose parameters are one record at 72.
void RecordWithBlock(int32_t solid, int32_t kind, const uint8_t* rec, size_t n, int32_t source) {
  const Op op = OneOperand(solid, kind, source);
  SolidRec* r = Begin(op);
  if (!r) return;
  Put(*r, 72, rec, n);
  Finish(op, nullptr, nullptr, false, false);
}

void RecordPiece(int32_t solid, int32_t kind, int32_t source, int16_t piece, Handle list) {
  Op op = OneOperand(solid, kind, source);
  op.piece = true;
  op.pieceIndex = piece;
  if (!Begin(op)) return;
  // An explode without a list appends no operation data. The other piece kinds append theirs even
  // when the handle is null.
  Finish(op, list, nullptr, false, list != nullptr || kind != kOpExplode);
}

// Turns a signed percentage into a scale factor. A shrink is measured against the old size and a
// growth against the new one: -50 gives 0.5, 0 gives 1 and 50 gives 1 / (1 - 0.5) = 2. Near 100
// the growth factor has no bound, so above about 99.995 the flag is set and the returned 1 means
// nothing. The flag is not cleared here, so one flag can serve several calls.
double ToFactor(double percent, bool* undetermined) {
  const double q = percent / 100.0;
  if (q < 0) return 1 + q;
  if (1 - q < kScaleEps) {
    *undetermined = true;
    return 1;
  }
  return 1 / (1 - q);
}

// Per-axis percentages of a state (kind 0 is none on every axis).
void AxisPercents(const ScaleState& s, double p[3]) {
  // Kind 3 also comes out as zeros, which would read as unscaled, so callers deal with it before
  // they ask for percentages.
  if (s.kind == 1) p[0] = p[1] = p[2] = s.uniform;
  else if (s.kind == 2) p[0] = s.x, p[1] = s.y, p[2] = s.z;
  else p[0] = p[1] = p[2] = 0;
}

}  // namespace

bool IsFamilyOp(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  return r && IsFamilyKind(r->opKind);
}

// The kinds that Begin stamps and BuildEditFamily gathers. Solids of a kind left out of this list
// are not found as pieces in an edit, even if they carry piece numbers.
bool IsFamilyKind(int32_t kind) {
  switch (kind) {
    case kOpUnion: case kOpSubtract: case kOpIntersect: case kOpExplode: case kOpPlaneSlice:
    case kOpUnstitch: case kOpBodySlice: case kOpTrimSheets: case kOpFacesToSheets:
    case kOpSeparateFaces:
      return true;
    default:
      return false;
  }
}

// ---- Bytes ----------------------------------------------------------------------------------

double SolidOpDouble(const SolidRec& r, int offset) {
  // An offset outside the record reads as 0, so the caller cannot tell it from a stored 0.
  double v = 0;
  if (offset >= 0 && size_t(offset) + 8 <= kSolidRecSize) std::memcpy(&v, Bytes(r) + offset, 8);
  return v;
}
int32_t SolidOpInt(const SolidRec& r, int offset) {
  int32_t v = 0;
  if (offset >= 0 && size_t(offset) + 4 <= kSolidRecSize) std::memcpy(&v, Bytes(r) + offset, 4);
  return v;
}
uint8_t SolidOpByte(const SolidRec& r, int offset) {
  return offset >= 0 && size_t(offset) < kSolidRecSize ? Bytes(r)[offset] : 0;
}
void SetSolidOpDouble(SolidRec& r, int offset, double v) { PutD(r, offset, v); }
void SetSolidOpByte(SolidRec& r, int offset, uint8_t v) { PutB(r, offset, v); }

ScaleState GetScaleState(const SolidRec& r) {
  ScaleState s;
  s.kind = SolidOpInt(r, kScaleAt);
  s.uniform = SolidOpDouble(r, kScaleAt + 4);
  s.x = SolidOpDouble(r, kScaleAt + 12);
  s.y = SolidOpDouble(r, kScaleAt + 20);
  s.z = SolidOpDouble(r, kScaleAt + 28);
  return s;
}
void SetScaleState(SolidRec& r, const ScaleState& s) {
  Put(r, kScaleAt, &s.kind, 4);
  PutD(r, kScaleAt + 4, s.uniform);
  PutD(r, kScaleAt + 12, s.x);
  PutD(r, kScaleAt + 20, s.y);
  PutD(r, kScaleAt + 28, s.z);
}
// Laid out byte for byte like the scale state in the solid record (mode, uniform, x, y, z), which
// lets CombineScaleState copy it there without converting.
ScaleRecord MakeScaleRecord(int32_t mode, double uniform, double x, double y, double z) {
  ScaleRecord rec{};
  std::memcpy(rec.data(), &mode, 4);
  const double v[4] = {uniform, x, y, z};
  std::memcpy(rec.data() + 4, v, sizeof v);
  return rec;
}

void SetSolidHistoryHooks(const SolidHistoryHooks& hooks) { gHooks = hooks; }
const SolidHistoryHooks& GetSolidHistoryHooks() { return gHooks; }

// ---- Recorders ------------------------------------------------------------------------------

void RecordSphere(int32_t solid, double cx, double cy, double cz, double radius) {
  // Recorders without operands put their parameters from 56 on, those with a source from 72 on.
  // ShiftSolidOpPoints reads the centre and the block corners at these same offsets, so both
  // places must change together.
  const Op op = NoOperands(solid, kOpSphere);
  SolidRec* r = Begin(op);
  if (!r) return;
  PutD(*r, 56, cx);
  PutD(*r, 64, cy);
  PutD(*r, 72, cz);
  PutD(*r, 80, radius);
  Finish(op, nullptr, nullptr, false, false);
}

void RecordBlock(int32_t solid, const double a[3], const double b[3]) {
  const Op op = NoOperands(solid, kOpBlock);
  SolidRec* r = Begin(op);
  if (!r) return;
  PutD3(*r, 56, a);
  PutD3(*r, 80, b);
  Finish(op, nullptr, nullptr, false, false);
}

void SetSolidBlockHistory(int32_t solid, int32_t kind, int16_t workgroup, int16_t cs, const double a[3],
                          const double b[3]) {
  Op op = NoOperands(solid, kind);
  op.setCS = true;
  op.cs = cs;
  SolidRec* r = Begin(op);
  if (!r) return;
  // Begin has stored the current workgroup, so the caller's can only be set after it. The CS goes
  // in through the Op instead.
  r->opWorkgroup = workgroup;
  PutD3(*r, 56, a);
  PutD3(*r, 80, b);
  Finish(op, nullptr, nullptr, false, false);
}

void RecordExtrude(int32_t solid, Handle profiles, double to, double from, double draftDegrees,
                   uint8_t option, uint8_t draftFlag) {
  const Op op = NoOperands(solid, kOpExtrude);
  SolidRec* r = Begin(op);
  if (!r) return;
  PutD(*r, 56, to);
  PutD(*r, 64, from);
  PutD(*r, 72, draftDegrees);
  PutB(*r, 80, option);
  PutB(*r, 81, draftFlag);
  Finish(op, profiles, nullptr, false, true);
}

static void RevolveKind(int32_t solid, int32_t kind, Handle profiles, uint8_t axisFlag,
                        double axisOffset, double angleDegrees) {
  const Op op = NoOperands(solid, kind);
  SolidRec* r = Begin(op);
  if (!r) return;
  // The flag takes one byte, so the two doubles follow unaligned at 57 and 65. ShiftSolidOpPoints
  // relies on the axis offset being at 57.
  PutB(*r, 56, axisFlag);
  PutD(*r, 57, axisOffset);
  PutD(*r, 65, angleDegrees);
  Finish(op, profiles, nullptr, false, true);
}
void RecordRevolve(int32_t solid, Handle profiles, uint8_t axisFlag, double axisOffset,
                   double angleDegrees) {
  RevolveKind(solid, kOpRevolve, profiles, axisFlag, axisOffset, angleDegrees);
}
void RecordRevolvedSheet(int32_t solid, Handle profiles, uint8_t axisFlag, double axisOffset,
                         double angleDegrees) {
  RevolveKind(solid, kOpRevolvedSheet, profiles, axisFlag, axisOffset, angleDegrees);
}

// The profiles become the first operation list and the path the second; whoever reads the data
// back has to keep that order.
static void SweepKind(int32_t solid, int32_t kind, const SweepOptionsRecord& options,
                      Handle profiles, Handle path) {
  const Op op = NoOperands(solid, kind);
  SolidRec* r = Begin(op);
  if (!r) return;
  Put(*r, 56, options.data(), options.size());
  Finish(op, profiles, path, true, true);
}
void RecordSweep(int32_t solid, const SweepOptionsRecord& options, Handle profiles, Handle path) {
  SweepKind(solid, kOpSweep, options, profiles, path);
}
void RecordSweptSheet(int32_t solid, const SweepOptionsRecord& options, Handle profiles,
                      Handle path) {
  SweepKind(solid, kOpSweptSheet, options, profiles, path);
}

static void LoftKind(int32_t solid, int32_t kind, uint8_t flag, Handle profiles) {
  const Op op = NoOperands(solid, kind);
  SolidRec* r = Begin(op);
  if (!r) return;
  PutB(*r, 56, flag);
  Finish(op, profiles, nullptr, false, true);
}
void RecordLoft(int32_t solid, uint8_t flag, Handle profiles) {
  LoftKind(solid, kOpLoft, flag, profiles);
}
void RecordLoftedSheet(int32_t solid, uint8_t flag, Handle profiles) {
  LoftKind(solid, kOpLoftedSheet, flag, profiles);
}

// The target must be passed first: role inheritance looks at the first operand only, and for a
// subtraction the order is the meaning.
void RecordBoolean(int32_t solid, int32_t kind, int32_t target, int32_t tool) {
  Op op = OneOperand(solid, kind, target);
  op.second = tool;
  op.prop = Prop::Boolean;
  if (!Begin(op)) return;
  Finish(op, nullptr, nullptr, false, false);
}

void RecordRound(int32_t solid, int32_t source, double radius, uint8_t option, Handle edges) {
  const Op op = OneOperand(solid, kOpRound, source);
  SolidRec* r = Begin(op);
  if (!r) return;
  PutD(*r, 72, radius);
  PutB(*r, 80, option);
  Finish(op, edges, nullptr, false, true);
}

void RecordChamfer(int32_t solid, int32_t source, double distance, Handle edges) {
  const Op op = OneOperand(solid, kOpChamfer, source);
  SolidRec* r = Begin(op);
  if (!r) return;
  PutD(*r, 72, distance);
  Finish(op, edges, nullptr, false, true);
}

void RecordMirror(int32_t solid, const MirrorRecord& rec, int32_t source) {
  RecordWithBlock(solid, kOpMirror, rec.data(), rec.size(), source);
}
void RecordRotate(int32_t solid, const RotateRecord& rec, int32_t source) {
  RecordWithBlock(solid, kOpRotate, rec.data(), rec.size(), source);
}
void RecordTranslate(int32_t solid, const TranslateRecord& rec, int32_t source) {
  RecordWithBlock(solid, kOpTranslate, rec.data(), rec.size(), source);
}
void RecordCopy(int32_t solid, int32_t source) {
  RecordWithBlock(solid, kOpCopy, nullptr, 0, source);
}
void RecordExplodePiece(int32_t solid, int32_t source, int16_t piece) {
  RecordPiece(solid, kOpExplode, source, piece, nullptr);
}

// Records the solid under the single-transform kind, then replaces that kind and adds the number
// of copies. The record comes as a bare pointer, so its length is fixed by the kind and the
// caller's buffer must hold that many bytes. The longest, 49 bytes from 72, ends at 121, exactly
// where the scale state begins. Another kind records nothing.
void RecordTransformCopies(int32_t solid, int32_t kind, const uint8_t* record, int16_t copies,
                           int32_t source) {
  switch (kind) {
    case kOpMirrorCopies: RecordWithBlock(solid, kOpMirror, record, 28, source); break;
    case kOpRotateCopies: RecordWithBlock(solid, kOpRotate, record, 37, source); break;
    case kOpTranslateCopies: RecordWithBlock(solid, kOpTranslate, record, 25, source); break;
    case kOpAbsRotateCopies: RecordWithBlock(solid, kOpAbsRotate, record, 33, source); break;
    case kOpAbsTranslateCopies: RecordWithBlock(solid, kOpAbsTranslate, record, 49, source); break;
    default: return;
  }
  if (SolidRec* r = GetSolidRecPtr(solid)) {
    r->opKind = kind;
    r->copyCount = copies;
  }
}

void RecordPlaneSlice(int32_t solid, int32_t source, int16_t planeCS, int16_t piece) {
  Op op = OneOperand(solid, kOpPlaneSlice, source);
  // The stored CS is that of the cutting plane, not the current one, so a replay can find the
  // plane.
  op.setCS = true;
  op.cs = planeCS;
  op.piece = true;
  op.pieceIndex = piece;
  if (!Begin(op)) return;
  Finish(op, nullptr, nullptr, false, false);
}

void MarkSolidImported(int32_t solid) {
  const Op op = NoOperands(solid, kOpImported);
  if (!Begin(op)) return;
  Finish(op, nullptr, nullptr, false, false);
}

void RecordSheetExtendHistory(int32_t solid) {
  SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return;
  // The new sheet's record is a copy of its source's: it keeps none of that solid's operands,
  // family or parameters, which nothing would replay and a history walk would follow.
  const SolidRec fresh = NewSolidRec();
  // Clears from source up to, but not including, the scale state, which stays as copied. Begin has
  // to come afterwards, or the fresh record could overwrite what it stores.
  const size_t from = offsetof(SolidRec, source), to = offsetof(SolidRec, scaleState);
  std::memcpy(reinterpret_cast<uint8_t*>(r) + from, reinterpret_cast<const uint8_t*>(&fresh) + from,
              to - from);
  const Op op = NoOperands(solid, kOpImported);
  if (!Begin(op)) return;
  Finish(op, nullptr, nullptr, false, false);
}

void RecordPlanarSheet(int32_t solid, const double point[3], const double triple[3],
                       Handle profiles) {
  const Op op = NoOperands(solid, kOpPlanarSheets);
  SolidRec* r = Begin(op);
  if (!r) return;
  PutD3(*r, 56, point);
  PutD3(*r, 80, triple);
  Finish(op, profiles, nullptr, false, true);
}

void RecordBoundarySurface(int32_t solid, Handle curves) {
  const Op op = NoOperands(solid, kOpBoundarySurface);
  if (!Begin(op)) return;
  Finish(op, curves, nullptr, false, true);
}

void RecordSolidify(int32_t solid, int32_t source, const SolidifyRecord& mode) {
  Op op = OneOperand(solid, kOpSolidify, source);
  op.prop = Prop::Solidify;
  SolidRec* r = Begin(op);
  if (!r) return;
  Put(*r, 72, mode.data(), mode.size());
  Finish(op, nullptr, nullptr, false, false);
}

void RecordStitch(int32_t solid, int32_t first, int32_t second) {
  Op op = OneOperand(solid, kOpStitch, first);
  op.second = second;
  op.prop = Prop::Stitch;
  if (!Begin(op)) return;
  Finish(op, nullptr, nullptr, false, false);
}

// The record is used twice: stored as this step's own parameters at 72, and combined with the
// source's state into the total scale of the result.
void RecordScale(int32_t solid, const ScaleRecord& rec, int32_t source) {
  Op op = OneOperand(solid, kOpScale, source);
  op.prop = Prop::Scale;
  op.scale = &rec;
  SolidRec* r = Begin(op);
  if (!r) return;
  Put(*r, 72, rec.data(), rec.size());
  Finish(op, nullptr, nullptr, false, false);
}

void RecordShell(int32_t solid, int32_t source, uint8_t option, double thickness, Handle faces) {
  const Op op = OneOperand(solid, kOpShell, source);
  SolidRec* r = Begin(op);
  if (!r) return;
  PutB(*r, 72, option);
  // Starts at 74; byte 73 is not written.
  PutD(*r, 74, thickness);
  Finish(op, faces, nullptr, false, true);
}

void RecordSplitPiece(int32_t solid, int32_t source, int16_t piece, Handle ids) {
  RecordPiece(solid, kOpUnstitch, source, piece, ids);
}

void RecordVariableRound(int32_t solid, int32_t source, uint8_t option, Handle edges,
                         Handle points) {
  const Op op = OneOperand(solid, kOpVariableRound, source);
  SolidRec* r = Begin(op);
  if (!r) return;
  // At 80, the same place RecordRound uses. The bytes at 72, where a constant round keeps its
  // radius, are not written, since this kind passes its points as a second list.
  PutB(*r, 80, option);
  Finish(op, edges, points, true, true);
}

void RecordBodySlice(int32_t solid, int32_t source, int32_t second, int16_t piece, int16_t sheetCS) {
  Op op = OneOperand(solid, kOpBodySlice, source);
  op.second = second;
  // A negative sheetCS means no CS was given, and Begin then stores the current one.
  op.setCS = sheetCS >= 0;
  op.cs = sheetCS;
  op.piece = true;
  op.pieceIndex = piece;
  if (!Begin(op)) return;
  Finish(op, nullptr, nullptr, false, false);
}

void RecordDraft(int32_t solid, int32_t source, double angle, Handle faces, Handle edges) {
  const Op op = OneOperand(solid, kOpDraft, source);
  SolidRec* r = Begin(op);
  if (!r) return;
  PutD(*r, 72, angle);
  Finish(op, faces, edges, true, true);
}

void RecordTrimPiece(int32_t solid, int32_t source, int16_t piece, uint8_t option,
                     Handle profiles) {
  Op op = OneOperand(solid, kOpTrimSheets, source);
  op.piece = true;
  op.pieceIndex = piece;
  SolidRec* r = Begin(op);
  if (!r) return;
  PutB(*r, 72, option);
  Finish(op, profiles, nullptr, false, true);
}

void RecordUntrim(int32_t solid, int32_t source) {
  RecordWithBlock(solid, kOpUntrimSheet, nullptr, 0, source);
}
void RecordFacesToSheets(int32_t solid, int32_t source, int16_t piece, Handle faces) {
  RecordPiece(solid, kOpFacesToSheets, source, piece, faces);
}
void RecordSeparateFaces(int32_t solid, int32_t source, int16_t piece, Handle faces) {
  RecordPiece(solid, kOpSeparateFaces, source, piece, faces);
}
void RecordAbsRotate(int32_t solid, const AbsRotateRecord& rec, int32_t source) {
  RecordWithBlock(solid, kOpAbsRotate, rec.data(), rec.size(), source);
}
void RecordAbsTranslate(int32_t solid, const AbsTranslateRecord& rec, int32_t source) {
  RecordWithBlock(solid, kOpAbsTranslate, rec.data(), rec.size(), source);
}

void RecordExtendToPoint(int32_t solid, int32_t source, const double point[3]) {
  const Op op = OneOperand(solid, kOpExtendToPoint, source);
  SolidRec* r = Begin(op);
  if (!r) return;
  PutD3(*r, 72, point);
  Finish(op, nullptr, nullptr, false, false);
}

void RecordExtendToBox(int32_t solid, int32_t source, const double a[3], const double b[3]) {
  const Op op = OneOperand(solid, kOpExtendToBox, source);
  SolidRec* r = Begin(op);
  if (!r) return;
  PutD3(*r, 72, a);
  // The second corner ends at 96 + 24 = 120, just short of the scale state at 121.
  PutD3(*r, 96, b);
  Finish(op, nullptr, nullptr, false, false);
}

void RecordFacetImport(int32_t solid, const double triple[3], const double point[3]) {
  const Op op = NoOperands(solid, kOpFacetImport);
  SolidRec* r = Begin(op);
  if (!r) return;
  PutD3(*r, 56, triple);
  PutD3(*r, 80, point);
  Finish(op, nullptr, nullptr, false, false);
}

static void PlainKind(int32_t solid, int32_t kind) {
  const Op op = NoOperands(solid, kind);
  if (!Begin(op)) return;
  Finish(op, nullptr, nullptr, false, false);
}
void RecordFileImport(int32_t solid) { PlainKind(solid, kOpFileImport); }
void RecordApiTransform(int32_t solid) { PlainKind(solid, kOpApiTransform); }
void RecordAuxiliarySolid(int32_t solid) { PlainKind(solid, kOpAuxiliary); }

// ---- Links and propagation ------------------------------------------------------------------

void LinkOperands(int32_t solid, int32_t first, int32_t second) {
  SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return;
  // A sourceRevision of -1 marks a record that has no link yet. Use counts and revisions are set
  // here, while the operand numbers themselves are stored by Begin.
  if (r->sourceRevision == -1) {
    AddUse(first);
    AddUse(second);
    // The revisions are read before the solid's own record can move (it does not: records
    // live in one list that does not grow here).
    r->sourceRevision = SolidRevision(first);
    if (second != -1) r->secondRevision = SolidRevision(second);
    return;
  }
  const int32_t old1 = r->source, old2 = r->secondSource;
  // An operand that was linked before keeps its slot even if the caller names it in the other one.
  // With 5 and 7 stored, linking 7 and 9 gives source 9 and second 7, so only 5 loses a use and
  // only 9 gains one.
  if (second == old1 || first == old2) {
    r->source = second;
    r->secondSource = first;
  } else {
    r->source = first;
    r->secondSource = second;
  }
  const int32_t new1 = r->source, new2 = r->secondSource;
  if (new1 != old1) {
    DropUse(old1);
    AddUse(new1);
  }
  if (second == -1) return;
  if (new2 != old2) {
    DropUse(old2);
    AddUse(new2);
  }
}

int32_t NextFamilyStamp() { return ++gFamilyCounter; }
int32_t FamilyCounter() { return gFamilyCounter; }

bool IsFamilyMember(int32_t solid, int32_t source) {
  const SolidRec* r = GetSolidRecPtr(solid);
  // A freed slot keeps its old source number, so without the status test it would still pass as a
  // member.
  if (!r || r->status == 1) return false;
  return r->source == source;
}

int32_t SolidOpSource(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  return r ? r->source : -1;
}

void CopyScaleState(int32_t result, int32_t source) {
  SolidRec* r = GetSolidRecPtr(result);
  const SolidRec* s = GetSolidRecPtr(source);
  // Copying a record onto itself would hand memcpy overlapping memory.
  if (!r || !s || r == s) return;
  std::memcpy(r->scaleState, s->scaleState, sizeof r->scaleState);
}

// Works out the total scale of a solid made by scaling another. An undetermined source stays
// undetermined, an unscaled one takes the new record as it is, and a record of mode 0 leaves the
// source's state. Otherwise the two are multiplied axis by axis as factors, because percentages
// cannot be added: 50 followed by 50 is 2 * 2 = 4, which is 75, not 100.
void CombineScaleState(int32_t result, int32_t source, const ScaleRecord& rec) {
  SolidRec* r = GetSolidRecPtr(result);
  const SolidRec* s = GetSolidRecPtr(source);
  if (!r || !s) return;
  const ScaleState src = GetScaleState(*s);
  ScaleState out = GetScaleState(*r);
  int32_t mode = 0;
  std::memcpy(&mode, rec.data(), 4);
  if (src.kind == 3) {
    out.kind = 3;
    SetScaleState(*r, out);
    return;
  }
  if (src.kind == 0) {
    std::memcpy(r->scaleState, rec.data(), rec.size());
    return;
  }
  if (mode == 0) {
    std::memcpy(r->scaleState, s->scaleState, sizeof r->scaleState);
    return;
  }
  double recP[4];
  std::memcpy(recP, rec.data() + 4, sizeof recP);
  double ps[3], pr[3];
  AxisPercents(src, ps);
  if (mode == 1) pr[0] = pr[1] = pr[2] = recP[0];
  else pr[0] = recP[1], pr[1] = recP[2], pr[2] = recP[3];
  double p[3];
  // One axis beyond the limit makes the whole state undetermined; x, y and z are not written in
  // that case.
  for (int i = 0; i < 3; ++i) {
    bool undetermined = false;
    const double f = ToFactor(ps[i], &undetermined) * ToFactor(pr[i], &undetermined);
    if (undetermined) {
      out.kind = 3;
      SetScaleState(*r, out);
      return;
    }
    // The inverse of ToFactor. For f = 4 it gives 300, then 300 / 4 = 75; for f = 0.5 it gives -50
    // and stops there. A scale of 50 followed by -50 gives f = 1 and so 0.
    p[i] = (f - 1) * 100;
    if (f > 1) p[i] /= f;
  }
  out.x = p[0];
  out.y = p[1];
  out.z = p[2];
  // The simplest kind that fits is chosen: per axis when two axes differ, none when all agree on
  // zero, else uniform. uniform is written in the last case only, so in the others it keeps an
  // earlier value that must not be read.
  if (std::fabs(p[0] - p[1]) > kScaleEps || std::fabs(p[0] - p[2]) > kScaleEps ||
      std::fabs(p[1] - p[2]) > kScaleEps) {
    out.kind = 2;
  } else if (std::fabs(p[0]) <= kScaleEps) {
    out.kind = 0;
  } else {
    out.uniform = p[0];
    out.kind = 1;
  }
  SetScaleState(*r, out);
}

// A result made from two solids has a known scale only if both were scaled alike. Joining a solid
// at 50 to an unscaled one compares 50 with 0 and gives kind 3.
void MergeScaleState(int32_t result, int32_t first, int32_t second) {
  SolidRec* r = GetSolidRecPtr(result);
  const SolidRec* a = GetSolidRecPtr(first);
  const SolidRec* b = GetSolidRecPtr(second);
  if (!r || !a || !b) return;
  const ScaleState sa = GetScaleState(*a), sb = GetScaleState(*b);
  ScaleState out = GetScaleState(*r);
  if (sa.kind == 3 || sb.kind == 3) {
    out.kind = 3;
    SetScaleState(*r, out);
    return;
  }
  if (sa.kind == 0 && sb.kind == 0) {
    out.kind = 0;
    SetScaleState(*r, out);
    return;
  }
  // Compared by axis and not by kind, so a uniform 50 matches a per-axis 50, 50, 50. The first
  // operand's state is then the one copied.
  double pa[3], pb[3];
  AxisPercents(sa, pa);
  AxisPercents(sb, pb);
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(pa[i] - pb[i]) > kScaleEps) {
      out.kind = 3;
      SetScaleState(*r, out);
      return;
    }
  }
  if (r != a) std::memcpy(r->scaleState, a->scaleState, sizeof r->scaleState);
}

void CopyFacetTolerance(int32_t result, int32_t source) {
  const SolidRec* r = GetSolidRecPtr(result);
  const SolidRec* s = GetSolidRecPtr(source);
  if (!r || !s) return;
  // The tolerance is kept with the body, not in the record, so the result's new body must already
  // be stored when this runs. It starts at 0 in case the source has none to give.
  double tol = 0;
  GetBodyFacetTolerance(CBiId(s->bodyId), &tol);
  SetBodyFacetTolerance(CBiId(r->bodyId), tol);
}

void MinFacetTolerance(int32_t result, int32_t first, int32_t second) {
  const SolidRec* r = GetSolidRecPtr(result);
  const SolidRec* a = GetSolidRecPtr(first);
  const SolidRec* b = GetSolidRecPtr(second);
  if (!r || !a || !b) return;
  double ta = 0, tb = 0;
  GetBodyFacetTolerance(CBiId(a->bodyId), &ta);
  GetBodyFacetTolerance(CBiId(b->bodyId), &tb);
  // The finer tolerance wins: 0.1 and 0.02 give 0.02.
  SetBodyFacetTolerance(CBiId(r->bodyId), std::min(ta, tb));
}

void InheritSolidRole(int32_t result, int32_t source) {
  SolidRec* r = GetSolidRecPtr(result);
  const SolidRec* s = GetSolidRecPtr(source);
  if (!r || !s) return;
  r->type = s->type;
  // A solid made from a facet import is itself marked as one, replacing the kind Begin has just
  // stored. This has to run after Begin for that reason.
  if (s->opKind == kOpFacetImport) r->opKind = kOpFacetImport;
}

// Moves stored coordinates along with the solid. Only kinds listed here hold positions that it
// adjusts; for the others it returns before marking the group changed.
void ShiftSolidOpPoints(int32_t solid, const double v[3]) {
  SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return;
  switch (r->opKind) {
    case kOpSphere:
      for (int i = 0; i < 3; ++i) PutD(*r, 56 + 8 * i, SolidOpDouble(*r, 56 + 8 * i) + v[i]);
      break;
    case kOpBlock:
      for (int i = 0; i < 3; ++i) {
        PutD(*r, 56 + 8 * i, SolidOpDouble(*r, 56 + 8 * i) + v[i]);
        PutD(*r, 80 + 8 * i, SolidOpDouble(*r, 80 + 8 * i) + v[i]);
      }
      break;
    case kOpRevolve:
    case kOpRevolvedSheet:
      // With the flag set the axis runs along x at y = offset, so only a move in y moves it;
      // with the flag clear it runs along y at x = offset.
      PutD(*r, 57, SolidOpDouble(*r, 57) + (SolidOpByte(*r, 56) ? v[1] : v[0]));
      break;
    default:
      return;
  }
  MarkSolidGroupChanged(1);
}

void NoteSolidsRecorded() {
  if (gHooks.showSolidsInToolbar) gHooks.showSolidsInToolbar();
  if (gHooks.installProfilerDraw) gHooks.installProfilerDraw();
}

// ---- Edit state ---------------------------------------------------------------------------

bool IsEditing() { return gEdit.editing; }
// Switches the flag alone. The solid ids, the family and the dormancy notes stay as they are,
// unlike with SetEditSolid.
void SetEditingFlag(bool on) { gEdit.editing = on; }
int32_t GetEditSolid() { return gEdit.editSolid; }
int32_t GetEditSource() { return gEdit.editSource; }

void SetEditSolid(bool on, int32_t solid) {
  gEdit.editing = on;
  if (on) {
    gEdit.editSolid = solid;
    gEdit.editSource = SolidOpSource(solid);
    // Starting an edit forgets the dormancy notes, so SetEditOperandDormant has to be called after
    // this, not before.
    gEdit.firstWasDormant = gEdit.secondWasDormant = false;
  } else {
    gEdit.editSolid = gEdit.editSource = -1;
  }
  if (gHooks.invalEditMarks) gHooks.invalEditMarks();
}

// Lists the solids that came out of the same run: a family kind, the same source and the same
// stamp. They are listed by rising solid number, and each one's dormancy is noted for later.
// Entries are appended, so an earlier list must have been freed first.
void BuildEditFamily(int32_t solid) {
  gEdit.hasFamily = true;
  const SolidRec* s = GetSolidRecPtr(solid);
  if (!s) return;
  const int32_t source = s->source, stamp = s->familyStamp;
  for (int32_t i = 1; i <= SolidCount(); ++i) {
    const SolidRec* r = GetSolidRecPtr(i);
    if (!r || !IsFamilyOp(i) || !IsFamilyMember(i, source) || r->familyStamp != stamp)
      continue;
    gEdit.family.push_back(FamilyEntry{i, uint8_t(r->status == 3 ? 1 : 0)});
  }
}

int16_t EditFamilyCount() { return int16_t(gEdit.family.size()); }
bool EditFamilyWasDormant(int16_t i) {
  return i >= 0 && size_t(i) < gEdit.family.size() && gEdit.family[size_t(i)].wasDormant != 0;
}
void SetEditOperandDormant(bool first, bool dormant) {
  (first ? gEdit.firstWasDormant : gEdit.secondWasDormant) = dormant;
}
bool EditOperandWasDormant(bool first) { return first ? gEdit.firstWasDormant : gEdit.secondWasDormant; }
int32_t EditFamilySolid(int16_t i) {
  return i >= 0 && size_t(i) < gEdit.family.size() ? gEdit.family[size_t(i)].solid : -1;
}

// Without a family only the edited solid's body counts. With one, it is the body of any listed
// piece that still has the edited solid's source, so a slot freed or relinked during the edit no
// longer matches.
bool IsEditedBody(CBiId body) {
  if (!gEdit.editing) return false;
  if (!gEdit.hasFamily) {
    const SolidRec* r = GetSolidRecPtr(gEdit.editSolid);
    return r && CBiId(r->bodyId) == body;
  }
  const int32_t source = SolidOpSource(gEdit.editSolid);
  for (const FamilyEntry& e : gEdit.family) {
    const SolidRec* r = GetSolidRecPtr(e.solid);
    if (r && CBiId(r->bodyId) == body && IsFamilyMember(e.solid, source)) return true;
  }
  return false;
}

// The first entry with this piece number decides. If that solid has since left the family the
// search ends with -1 and false, without trying later entries.
bool FindFamilyPiece(int16_t piece, int32_t source, int32_t* solid) {
  for (const FamilyEntry& e : gEdit.family) {
    const SolidRec* r = GetSolidRecPtr(e.solid);
    if (!r || r->pieceIndex != piece) continue;
    const bool member = IsFamilyMember(e.solid, source);
    if (solid) *solid = member ? e.solid : -1;
    return member;
  }
  if (solid) *solid = -1;
  return false;
}

void FreeEditFamily() {
  gEdit.family.clear();
  gEdit.family.shrink_to_fit();
  gEdit.hasFamily = false;
}

namespace {
// Kinds whose operands the edit made active: they go back to how they were.
bool KeepsOperandsDormant(int32_t kind) {
  // Kind numbers 6 to 44 without those that consume no operand or leave it live: a copy does not
  // put its source aside, and 20 to 25 have no inputs.
  return kind >= 6 && kind <= 44 && kind != kOpCopy && !(kind >= 20 && kind <= 25) && kind != kOpUnused38;
}
void MakeDormantAgain(int32_t solid) {
  if (solid <= 0 || !GetSolidRecPtr(solid)) return;
  SetSolidStatus(solid, 3);
  const SolidRec* r = GetSolidRecPtr(solid);
  // A stashed solid is shown in the body bag, so that is redrawn instead of the geometry window.
  if (r && r->stashed) {
    if (gHooks.redrawStashed) gHooks.redrawStashed(solid);
  } else if (const SolidViewHooks& v = GetSolidViewHooks(); v.refreshGeoWindow) {
    v.refreshGeoWindow(true, nullptr);
  }
}
}  // namespace

// Closes the edit whether it succeeded or not. Operands that were woken for it go dormant again,
// but only those noted as dormant at its start. With no edit running it does nothing, so a second
// call is harmless.
void EndSolidEdit() {
  if (!gEdit.editing) return;
  // Kept in a local, since SetEditSolid below resets the id that the restore hook still needs.
  const int32_t solid = gEdit.editSolid;
  if (const SolidRec* r = GetSolidRecPtr(solid); r && KeepsOperandsDormant(r->opKind)) {
    const int32_t first = r->source, second = r->secondSource, kind = r->opKind;
    if (gEdit.firstWasDormant) MakeDormantAgain(first);
    // Only these kinds use a second operand; for the others secondSource is not consulted.
    if ((kind == kOpUnion || kind == kOpSubtract || kind == kOpIntersect || kind == kOpStitch ||
         kind == kOpBodySlice) && gEdit.secondWasDormant)
      MakeDormantAgain(second);
  }
  gEdit.firstWasDormant = gEdit.secondWasDormant = false;
  SetEditSolid(false, -1);
  if (gHooks.retitleOpDialogs) gHooks.retitleOpDialogs(false);
  if (gHooks.restoreEditedSolids) gHooks.restoreEditedSolids(solid);
  // Freed last, so the restore hook can still ask which pieces there were and which were dormant.
  FreeEditFamily();
}

// gFamilyCounter is left out on purpose of the reset: a stamp already given in this run must not
// be given to another operation.
void ResetSolidHistoryState() {
  FreeEditFamily();
  gEdit = EditState{};
}

// ---- Results ------------------------------------------------------------------------------

bool CommitSolidResult(const SolidRec& record, int32_t* solid, int16_t piece, int16_t pieceCount,
                       int32_t familySource, int16_t* noTarget) {
  // False tells the caller that no edit took the body and that it has to add a solid itself.
  if (!gEdit.editing) return false;
  int32_t target = gEdit.editSolid;
  const SolidRec* edited = GetSolidRecPtr(target);
  const CBiId oldBody = edited ? CBiId(edited->bodyId) : CBiId(0);
  if (piece >= 0) {
    int32_t member = -1;
    // The edit now yields a piece that no solid stands for. True is still returned, since the edit
    // has dealt with the call, but the new body is in no solid; the caller learns that from
    // noTarget. If this was the last piece the edit still has to end.
    if (!FindFamilyPiece(piece, familySource, &member)) {
      if (noTarget) *noTarget = 1;
      if (piece == pieceCount - 1) EndSolidEdit();
      return true;
    }
    if (noTarget) *noTarget = 0;
    target = member;
    SolidRec* m = GetSolidRecPtr(target);
    // A piece orphaned by an earlier edit comes back to life when the operation yields it again.
    m->orphaned = 0;
    m->rebuildStamp = GetRebuildPass();
  }
  if (!GetSolidRecPtr(target)) {
    EndSolidEdit();
    return false;
  }
  // The box, the ties and the picture are dealt with while the record still names the old body.
  InvalSolidBox(target);
  if (gHooks.releaseBodyTies) gHooks.releaseBodyTies(target);
  ClearSolidPicture(target);

  // The name, comment, mask and operation data follow the solid to its new body; the old
  // body's entry stays.
  const CBiId newBody(record.bodyId);
  SolidInfoEntry copy;
  if (const int32_t at = FindSolidInfo(oldBody); at >= 0) {
    CopySolidInfoEntry(copy, OpenSolidInfo().entries[size_t(at)]);
  } else {
    // With no entry to copy, the old body gets one and the new body starts from an empty one.
    NewSolidInfo(oldBody);
  }
  copy.bodyId = newBody;
  OpenSolidInfo().entries.push_back(std::move(copy));

  // Fetched only now, after the hooks have run. The old body is replaced in the record but not
  // destroyed.
  SolidRec* t = GetSolidRecPtr(target);
  t->bodyId = record.bodyId;
  t->cs = record.cs;
  t->multiRegion = IsMultiRegionBody(newBody) ? 1 : 0;
  MarkSolidGroupChanged(1);
  double tol = 0;
  GetBodyFacetTolerance(oldBody, &tol);
  SetBodyFacetTolerance(newBody, tol);

  if (solid) *solid = target;
  if (gHooks.restoreFromBag) gHooks.restoreFromBag(target);

  if (piece < 0) {
    EndSolidEdit();
    return true;
  }
  // The edit stays open until the last piece: with a pieceCount of 3, pieces 0 and 1 return here
  // and piece 2 goes on to close it.
  if (piece < pieceCount - 1) return true;
  // Handles an edit that yields fewer pieces than before. With five in the family and three now
  // made, entries 3 and 4 are marked orphaned.
  for (size_t i = size_t(std::max<int16_t>(pieceCount, 0)); i < gEdit.family.size(); ++i) {
    const int32_t s = gEdit.family[i].solid;
    if (!IsFamilyMember(s, familySource)) continue;
    SolidRec* r = GetSolidRecPtr(s);
    r->orphaned = 1;
    // Recorded pieces are given the current counter, so the orphans take it too; otherwise the
    // next BuildEditFamily would not gather them with the rest.
    r->familyStamp = gFamilyCounter;
  }
  EndSolidEdit();
  return true;
}

// Stores the body of a one-source operation, in the edited solid or in a new one named and
// commented like the source. Writing the history is left to a recorder called afterwards.
int32_t StoreOperationResult(SolidRec& record, int32_t source, bool hideSource) {
  int32_t solid = 0;
  if (!CommitSolidResult(record, &solid, -1, -1, -1, nullptr)) {
    solid = AddSolidNamedLike(source, record);
    // Returned before the source is hidden or the selection touched. The body then belongs to no
    // solid and is the caller's to dispose of.
    if (solid <= 0) return 0;
    char comment[256];
    SetSolidComment(solid, GetSolidComment(source, comment));
  }
  if (hideSource) {
    SetSolidStatus(source, 3);
    const SolidRec* s = GetSolidRecPtr(source);
    if (s && s->stashed && gHooks.redrawStashed) gHooks.redrawStashed(source);
  }
  GetSolidSelectList().ReplaceSolid(source, solid);
  // Hands the record as stored back to the caller, whose own copy lacks what was set on the way
  // in.
  GetSolidRec(record, solid);
  return solid;
}
