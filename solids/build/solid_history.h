#pragma once
// The history of solid operations. Every solid remembers the operation that made it in the
// history fields of its record (kind, operands, parameters, revisions) and in the operation
// data of its info entry (the input lists); the part's history is the graph of operand links.
//
// Parameter bytes live at fixed offsets of the 165-byte solid record, which is stored whole in
// the part, so the offsets are part of the file format. Kinds without operands keep their
// parameters from offset 56, over the operand fields.
#include <array>
#include <cstdint>

#include "platform/types.h"
#include "solids/bi/body_interface.h"
#include "solids/table/solid_records.h"

// ---- Operation kinds (the values of opKind) ------------------------------------------------

enum SolidOpKind : int32_t {
  kOpSphere = 0,
  kOpBlock = 1,
  kOpExtrude = 2,
  kOpRevolve = 3,
  kOpSweep = 4,
  kOpLoft = 5,
  kOpUnion = 6,
  kOpSubtract = 7,
  kOpIntersect = 8,
  kOpRound = 9,
  kOpChamfer = 10,
  kOpMirror = 11,
  kOpRotate = 12,
  kOpTranslate = 13,
  kOpCopy = 14,
  kOpExplode = 15,
  kOpMirrorCopies = 16,
  kOpRotateCopies = 17,
  kOpTranslateCopies = 18,
  kOpPlaneSlice = 19,
  kOpImported = 20,
  kOpPlanarSheets = 21,
  kOpRevolvedSheet = 22,
  kOpLoftedSheet = 23,
  kOpSweptSheet = 24,
  kOpBoundarySurface = 25,
  kOpSolidify = 26,
  kOpStitch = 27,
  kOpScale = 28,
  kOpShell = 29,
  kOpUnstitch = 30,
  kOpVariableRound = 31,
  kOpBodySlice = 32,
  kOpDraft = 33,
  kOpTrimSheets = 34,
  kOpUntrimSheet = 35,
  kOpFacesToSheets = 36,
  kOpSeparateFaces = 37,
  kOpUnused38 = 38,
  kOpAbsRotate = 39,
  kOpAbsTranslate = 40,
  kOpAbsRotateCopies = 41,
  kOpAbsTranslateCopies = 42,
  kOpExtendToPoint = 43,
  kOpExtendToBox = 44,
  kOpFacetImport = 45,
  kOpFileImport = 46,
  kOpApiTransform = 47,
  kOpAuxiliary = 48,
};

// Kinds whose runs make several solids that form one family, and whether a solid was made so.
bool IsFamilyKind(int32_t kind);
bool IsFamilyOp(int32_t solid);

// Fixed-size records of the transform windows and dialogs, kept byte for byte.
using SweepOptionsRecord = std::array<uint8_t, 33>;
using MirrorRecord = std::array<uint8_t, 28>;
using RotateRecord = std::array<uint8_t, 37>;
using TranslateRecord = std::array<uint8_t, 25>;
using SolidifyRecord = std::array<uint8_t, 28>;  // 32-bit mode, then three doubles
using ScaleRecord = std::array<uint8_t, 36>;     // 32-bit mode, then uniform, x, y, z percentages
using AbsRotateRecord = std::array<uint8_t, 33>;
using AbsTranslateRecord = std::array<uint8_t, 49>;

// ---- The record's bytes by offset ---------------------------------------------------------

// Offsets 0..164 of the stored image; reads outside give 0, writes outside do nothing.
double SolidOpDouble(const SolidRec& r, int offset);
int32_t SolidOpInt(const SolidRec& r, int offset);
uint8_t SolidOpByte(const SolidRec& r, int offset);
void SetSolidOpDouble(SolidRec& r, int offset, double v);
void SetSolidOpByte(SolidRec& r, int offset, uint8_t v);

// The scale state (36 bytes from 121): 0 none, 1 uniform, 2 per axis, 3 undetermined.
struct ScaleState {
  int32_t kind = 0;
  double uniform = 0, x = 0, y = 0, z = 0;
};
ScaleState GetScaleState(const SolidRec& r);
void SetScaleState(SolidRec& r, const ScaleState& s);
ScaleRecord MakeScaleRecord(int32_t mode, double uniform, double x, double y, double z);

// ---- Neighbours that come later (each empty hook gives the neutral answer) -----------------

struct SolidHistoryHooks {
  // Releases the ties of a solid's old body before it is replaced (the properties window).
  void (*releaseBodyTies)(int32_t solid) = nullptr;
  // Gives a solid's body bag row back to the part and refreshes the windows.
  void (*restoreFromBag)(int32_t solid) = nullptr;
  // Redraws a solid that lies in the body bag after it became dormant.
  void (*redrawStashed)(int32_t solid) = nullptr;
  // Turns on the drawing of solids in the display toolbar (display mode preference 2).
  void (*showSolidsInToolbar)() = nullptr;
  // Installs the profiler's draw callback.
  void (*installProfilerDraw)() = nullptr;
  // Invalidates the solid windows whose item marks show the edited solid.
  void (*invalEditMarks)() = nullptr;
  // The end of an edit seen in the windows: the action buttons retitled, the edited solid (and
  // its family) back from the bag or left there.
  void (*retitleOpDialogs)(bool on) = nullptr;
  void (*restoreEditedSolids)(int32_t solid) = nullptr;
};
void SetSolidHistoryHooks(const SolidHistoryHooks& hooks);
const SolidHistoryHooks& GetSolidHistoryHooks();

// ---- Recorders: the result's solid number first; lists are the caller's handles -------------

void RecordSphere(int32_t solid, double cx, double cy, double cz, double radius);
void RecordBlock(int32_t solid, const double a[3], const double b[3]);
// A block-shaped history record of any kind (the facet import's 45): the given workgroup and
// CS, the two corners (part units) where a block keeps them.
void SetSolidBlockHistory(int32_t solid, int32_t kind, int16_t workgroup, int16_t cs, const double a[3],
                          const double b[3]);
void RecordExtrude(int32_t solid, Handle profiles, double to, double from, double draftDegrees,
                   uint8_t option, uint8_t draftFlag);
void RecordRevolve(int32_t solid, Handle profiles, uint8_t axisFlag, double axisOffset,
                   double angleDegrees);
void RecordRevolvedSheet(int32_t solid, Handle profiles, uint8_t axisFlag, double axisOffset,
                         double angleDegrees);
void RecordSweep(int32_t solid, const SweepOptionsRecord& options, Handle profiles, Handle path);
void RecordSweptSheet(int32_t solid, const SweepOptionsRecord& options, Handle profiles,
                      Handle path);
void RecordLoft(int32_t solid, uint8_t flag, Handle profiles);
void RecordLoftedSheet(int32_t solid, uint8_t flag, Handle profiles);
void RecordBoolean(int32_t solid, int32_t kind, int32_t target, int32_t tool);
void RecordRound(int32_t solid, int32_t source, double radius, uint8_t option, Handle edges);
void RecordChamfer(int32_t solid, int32_t source, double distance, Handle edges);
void RecordMirror(int32_t solid, const MirrorRecord& rec, int32_t source);
void RecordRotate(int32_t solid, const RotateRecord& rec, int32_t source);
void RecordTranslate(int32_t solid, const TranslateRecord& rec, int32_t source);
void RecordCopy(int32_t solid, int32_t source);
void RecordExplodePiece(int32_t solid, int32_t source, int16_t piece);
// kind 16, 17, 18, 41 or 42; record holds the bytes of the plain transform's record.
void RecordTransformCopies(int32_t solid, int32_t kind, const uint8_t* record, int16_t copies,
                           int32_t source);
void RecordPlaneSlice(int32_t solid, int32_t source, int16_t planeCS, int16_t piece);
void MarkSolidImported(int32_t solid);
// A sheet a plug-in lengthened to a box or a point: kept as an imported body (kind 20), since
// its step cannot be replayed, with the current workgroup and CS.
void RecordSheetExtendHistory(int32_t solid);
void RecordPlanarSheet(int32_t solid, const double point[3], const double triple[3],
                       Handle profiles);
void RecordBoundarySurface(int32_t solid, Handle curves);
void RecordSolidify(int32_t solid, int32_t source, const SolidifyRecord& mode);
void RecordStitch(int32_t solid, int32_t first, int32_t second);
void RecordScale(int32_t solid, const ScaleRecord& rec, int32_t source);
void RecordShell(int32_t solid, int32_t source, uint8_t option, double thickness, Handle faces);
void RecordSplitPiece(int32_t solid, int32_t source, int16_t piece, Handle ids);
void RecordVariableRound(int32_t solid, int32_t source, uint8_t option, Handle edges,
                         Handle points);
// The CS of the sheet that cut (sheetCS) is kept as the record's CS; -1 keeps the current CS.
void RecordBodySlice(int32_t solid, int32_t source, int32_t second, int16_t piece, int16_t sheetCS = -1);
void RecordDraft(int32_t solid, int32_t source, double angle, Handle faces, Handle edges);
void RecordTrimPiece(int32_t solid, int32_t source, int16_t piece, uint8_t option,
                     Handle profiles);
void RecordUntrim(int32_t solid, int32_t source);
void RecordFacesToSheets(int32_t solid, int32_t source, int16_t piece, Handle faces);
void RecordSeparateFaces(int32_t solid, int32_t source, int16_t piece, Handle faces);
void RecordAbsRotate(int32_t solid, const AbsRotateRecord& rec, int32_t source);
void RecordAbsTranslate(int32_t solid, const AbsTranslateRecord& rec, int32_t source);
void RecordExtendToPoint(int32_t solid, int32_t source, const double point[3]);
void RecordExtendToBox(int32_t solid, int32_t source, const double a[3], const double b[3]);
void RecordFacetImport(int32_t solid, const double triple[3], const double point[3]);
void RecordFileImport(int32_t solid);
void RecordApiTransform(int32_t solid);
void RecordAuxiliarySolid(int32_t solid);

// ---- Links and propagation ------------------------------------------------------------------

void LinkOperands(int32_t solid, int32_t first, int32_t second);
int32_t NextFamilyStamp();
int32_t FamilyCounter();
bool IsFamilyMember(int32_t solid, int32_t source);
int32_t SolidOpSource(int32_t solid);
void CopyScaleState(int32_t result, int32_t source);
void CombineScaleState(int32_t result, int32_t source, const ScaleRecord& rec);
void MergeScaleState(int32_t result, int32_t first, int32_t second);
void CopyFacetTolerance(int32_t result, int32_t source);
void MinFacetTolerance(int32_t result, int32_t first, int32_t second);
void InheritSolidRole(int32_t result, int32_t source);
// Keeps stored positions in step when a solid moves without a new record.
void ShiftSolidOpPoints(int32_t solid, const double v[3]);
void NoteSolidsRecorded();

// ---- Edit state and results --------------------------------------------------------------

bool IsEditing();
void SetEditingFlag(bool on);
int32_t GetEditSolid();
int32_t GetEditSource();
// on: editing the solid, editSource its source; off: both -1.
void SetEditSolid(bool on, int32_t solid);
// Makes the family list of the solid: every family-kind member for its source with its
// familyStamp, with whether it was dormant.
void BuildEditFamily(int32_t solid);
int16_t EditFamilyCount();
int32_t EditFamilySolid(int16_t i);  // -1 outside the list
bool EditFamilyWasDormant(int16_t i);
// Whether the edit's first or second operand was dormant when the edit made it active.
void SetEditOperandDormant(bool first, bool dormant);
bool EditOperandWasDormant(bool first);
bool IsEditedBody(CBiId body);
bool FindFamilyPiece(int16_t piece, int32_t source, int32_t* solid);
void FreeEditFamily();
// Ends the edit: operands that were dormant before it become dormant again, the edited solid
// (and its family) leave the bag or stay there, then no edit, no edited solid, no family list.
void EndSolidEdit();
// The history state at program start (the part closes with no edit open).
void ResetSolidHistoryState();

// Puts an operation's result body into the solid being edited; false when not editing, and the
// caller then adds the result as a new solid.
bool CommitSolidResult(const SolidRec& record, int32_t* solid, int16_t piece, int16_t pieceCount,
                       int32_t familySource, int16_t* noTarget);
// Commits into the edited solid or adds a new solid named like the source; the solid number,
// with its record copied back into record.
int32_t StoreOperationResult(SolidRec& record, int32_t source, bool hideSource);
