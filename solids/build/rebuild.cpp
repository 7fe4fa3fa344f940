#include "solids/build/rebuild.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/select_list.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "services/ticks.h"
#include "services/user_abort.h"
#include "solids/bi/body_interface.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/build/history_tree.h"
#include "solids/build/operation_edit.h"
#include "solids/build/sheets.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/operations/blend_ops.h"
#include "solids/operations/sheet_ops.h"
#include "solids/operations/shell_ops.h"
#include "solids/operations/split_ops.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_step.h"
#include "solids/windows/rebuild_window.h"
#include "toolkit/debug_report.h"

namespace {

HistoryTree gTree;
std::vector<int32_t> gFailures;

constexpr int16_t kSolidMessages = 56;
constexpr int16_t kRebuildProgressKey = 32;

// Makes the operation's CS current for the replay when it is another valid CS; the previous
// one comes back when the scope ends, also after a failure.
class ReplayCS {
 public:
  explicit ReplayCS(int16_t cs) : previous_(GetCurCS()) {
    if (cs != previous_ && IsValidCS(cs)) changed_ = SetCurCS(cs, false);
  }
  ~ReplayCS() {
    if (changed_) SetCurCS(previous_, false);
  }
  ReplayCS(const ReplayCS&) = delete;
  ReplayCS& operator=(const ReplayCS&) = delete;

 private:
  int16_t previous_;
  bool changed_ = false;
};

// Builds the edit family of the solid for the replay and frees it afterwards.
class ReplayFamily {
 public:
  explicit ReplayFamily(int32_t solid) { BuildEditFamily(solid); }
  ~ReplayFamily() { FreeEditFamily(); }
  ReplayFamily(const ReplayFamily&) = delete;
  ReplayFamily& operator=(const ReplayFamily&) = delete;
};

std::vector<uint64_t> Ids(Handle h) {
  std::vector<uint64_t> ids;
  if (!h) return ids;
  const size_t n = size_t(GetHandleSize(h)) / 8;
  ids.resize(n);
  if (n) std::memcpy(ids.data(), *h, n * 8);
  return ids;
}

// Each id of the list that is still an entity of the solid's body of the geometry type goes
// into the face-and-edge list as that kind. The number listed.
int ListIds(int32_t solid, const std::vector<uint64_t>& ids, int geometryType, int32_t kind) {
  const CBiId body = GetSolidBiId(solid);
  int listed = 0;
  for (uint64_t id : ids) {
    const CBiEntity e(body, CBiId(id));
    if (!e.valid() || e.geometry_type() != geometryType) continue;
    GetSolidSelectList().Add(solid, e.entity(), kind, false);
    ++listed;
  }
  return listed;
}

// A list recorded on the result t whose ids name entities of the operand's body. A recorded
// edge list that is not empty turns the display of listed edges on.
int ListRecorded(int32_t t, int which, bool twoLists, int32_t operand, int geometryType, int32_t kind) {
  Handle h = ReadRecordedOpList(t, which, twoLists);
  const std::vector<uint64_t> ids = Ids(h);
  const int listed = ListIds(operand, ids, geometryType, kind);
  if (h) DisposeHandle(h);
  if (kind == kSolidListEdge && !ids.empty())
    if (const OperationEditHooks& e = GetOperationEditHooks(); e.turnOnDisplayBarItem11) e.turnOnDisplayBarItem11();
  return listed;
}

// The usual start of a replay: no geometry selected, the face-and-edge list holding every
// face of the operand.
void ListSourceFaces(int32_t source, bool clearGeometry = true) {
  if (clearGeometry) GetGeoSelectList().Clear(true);
  GetSolidSelectList().Clear(true);
  GetSolidSelectList().AddBody(source, false);
}

template <size_t N>
std::array<uint8_t, N> BlockAt72(const SolidRec& r) {
  std::array<uint8_t, N> a{};
  std::memcpy(a.data(), reinterpret_cast<const uint8_t*>(&r) + 72, N);
  return a;
}

// Runs the recorded operation of t again; the result commits into t through its open edit.
void Replay(int32_t t) {
  SolidRec r;
  if (!GetSolidRec(r, t)) return;
  CSolidList& list = GetSolidSelectList();
  const int32_t s = r.source;
  switch (r.opKind) {
    case kOpUnion: case kOpSubtract: case kOpIntersect: {
      ListSourceFaces(s);
      list.AddBody(r.secondSource, false);
      ReplayFamily family(t);
      const int32_t mode = r.opKind == kOpUnion ? kBoolOpUnion
                           : r.opKind == kOpSubtract ? kBoolOpSubtract : kBoolOpIntersect;
      BooleanListedSolids(mode, true, true);
      break;
    }
    case kOpRound: case kOpChamfer: {
      ListSourceFaces(s);
      ListRecorded(t, 0, false, s, 1, kSolidListEdge);
      if (r.opKind == kOpRound) RoundEdges(SolidOpByte(r, 80) != 0, SolidOpDouble(r, 72), true);
      else ChamferEdges(SolidOpDouble(r, 72), true);
      break;
    }
    case kOpMirror: case kOpRotate: case kOpTranslate: {
      ListSourceFaces(s);
      ReplayCS cs(r.opCS);
      // The plain transforms open no undo step of their own.
      PushUndoState(r.opKind == kOpTranslate ? 10 : 17);
      if (r.opKind == kOpMirror) MirrorSelection(BlockAt72<28>(r), true);
      else if (r.opKind == kOpRotate) RotateSelection(BlockAt72<37>(r), true, nullptr);
      else TranslateSelection(BlockAt72<25>(r), true, nullptr);
      break;
    }
    case kOpAbsRotate: case kOpAbsTranslate: {
      // As their dialogs run them: one step of kind 10, the plain move the record makes.
      ListSourceFaces(s);
      ReplayCS cs(r.opCS);
      PushUndoState(10);
      if (r.opKind == kOpAbsRotate) {
        const AbsRotateRecord rec = BlockAt72<33>(r);
        RotateSelection(AbsRotateAsRotate(rec), true, &rec);
      } else {
        const AbsTranslateRecord rec = BlockAt72<49>(r);
        TranslateSelection(AbsTranslateAsTranslate(rec), true, &rec);
      }
      break;
    }
    case kOpExplode: {
      ListSourceFaces(s);
      ReplayFamily family(t);
      SeparateSolidLumps(false);
      break;
    }
    case kOpMirrorCopies: case kOpRotateCopies: case kOpTranslateCopies:
    case kOpAbsRotateCopies: case kOpAbsTranslateCopies: {
      ListSourceFaces(s);
      ReplayCS cs(r.opCS);
      const int16_t command = r.opKind == kOpMirrorCopies ? 33
                              : r.opKind == kOpRotateCopies ? 34
                              : r.opKind == kOpTranslateCopies ? 36
                              : r.opKind == kOpAbsRotateCopies ? 221 : 220;
      const uint8_t* rec = reinterpret_cast<const uint8_t*>(&r) + 72;
      RunTransformWithCopies(command, r.copyCount, true, rec);
      break;
    }
    case kOpPlaneSlice: {
      ListSourceFaces(s);
      ReplayFamily family(t);
      SliceSelectedSolids(r.opCS, false);
      list.Clear(true);
      break;
    }
    case kOpScale: {
      ListSourceFaces(s);
      ReplayCS cs(r.opCS);
      PushUndoState(10);
      ShrinkSelection(BlockAt72<36>(r), true);
      break;
    }
    case kOpShell: {
      // The recorded faces are the open ones: every other face stays listed.
      ListSourceFaces(s);
      Handle h = ReadRecordedOpList(t, 0, false);
      const CBiId body = GetSolidBiId(s);
      for (uint64_t id : Ids(h)) {
        const CBiEntity e(body, CBiId(id));
        if (e.valid()) list.RemoveEntity(s, e.entity(), false);
      }
      if (h) DisposeHandle(h);
      ReplayCS cs(r.opCS);
      OffsetSolids(SolidOpByte(r, 72) != 0, SolidOpDouble(r, 74), true);
      break;
    }
    case kOpVariableRound: {
      ListSourceFaces(s);
      ListRecorded(t, 0, true, s, 1, kSolidListEdge);
      // The radius points whose entity is gone are dropped, last to first.
      Handle points = ReadRecordedOpList(t, 1, true);
      if (points) {
        const size_t n = size_t(GetHandleSize(points)) / sizeof(VRMark);
        std::vector<VRMark> marks(n);
        if (n) std::memcpy(marks.data(), *points, n * sizeof(VRMark));
        for (size_t i = n; i-- > 0;) {
          const CBiEntity e(GetSolidBiId(marks[i].solid), CBiId(marks[i].id));
          if (!e.valid()) marks.erase(marks.begin() + std::ptrdiff_t(i));
        }
        SetHandleSize(points, Size(marks.size() * sizeof(VRMark)));
        if (!marks.empty()) std::memcpy(*points, marks.data(), marks.size() * sizeof(VRMark));
        RoundEdgesVariable(points, SolidOpByte(r, 80) != 0, true);
        DisposeHandle(points);
      }
      break;
    }
    case kOpBodySlice: {
      ListSourceFaces(s);
      list.AddBody(r.secondSource, false);
      ReplayFamily family(t);
      SliceSelectedSolids(r.opCS, false);
      list.Clear(true);
      break;
    }
    case kOpDraft: {
      list.Clear(false);
      ListRecorded(t, 0, true, s, 2, kSolidListFace);
      ListRecorded(t, 1, true, s, 1, kSolidListEdge);
      ReplayCS cs(r.opCS);
      DraftFaces(SolidOpDouble(r, 72), true);
      break;
    }
    case kOpFacesToSheets: case kOpSeparateFaces: {
      GetGeoSelectList().Clear(true);
      list.Clear(true);
      ListRecorded(t, 0, false, s, 2, kSolidListFace);
      ReplayFamily family(t);
      if (r.opKind == kOpFacesToSheets) ExtractFacesToSheets();
      else SeparateFacesToSheets(false, nullptr, nullptr);
      list.Clear(true);
      break;
    }
    // ---- Splits and the sheet commands ----
    case kOpUnstitch: {
      // The ids it was cut along: edges, or faces when it was cut along faces.
      GetGeoSelectList().Clear(true);
      list.Clear(true);
      if (ListRecorded(t, 0, false, s, 1, kSolidListEdge) == 0) ListRecorded(t, 0, false, s, 2, kSolidListFace);
      ReplayFamily family(t);
      SplitSelectedSolids(false);
      list.Clear(true);
      break;
    }
    case kOpTrimSheets: {
      // The recorded chain becomes the geometry selection again.
      ListSourceFaces(s);
      Handle refs = ReadRecordedOpList(t, 0, false);
      if (refs) {
        GetGeoSelectList().SetFromHandle(refs);
        DisposeHandle(refs);
      }
      ReplayFamily family(t);
      TrimSheetByCurve(SolidOpByte(r, 72) != 0, false);
      GetGeoSelectList().Clear(true);
      list.Clear(true);
      break;
    }
    case kOpUntrimSheet: case kOpExtendToPoint: case kOpExtendToBox: {
      ListSourceFaces(s);
      // The point and corners were given in the CS current then.
      ReplayCS cs(r.opCS);
      const TPt3d a{SolidOpDouble(r, 72), SolidOpDouble(r, 80), SolidOpDouble(r, 88)};
      const TPt3d b{SolidOpDouble(r, 96), SolidOpDouble(r, 104), SolidOpDouble(r, 112)};
      if (r.opKind == kOpUntrimSheet) UntrimSheetInStock(false);
      else if (r.opKind == kOpExtendToPoint) ExtendSheetToPoint(false, a);
      else ExtendSheetToBox(false, a, b);
      break;
    }
    default:
      // Kinds without a replay here (those that make solids from profiles or files, and the
      // operations whose commands are not in the program yet) remake nothing.
      break;
  }
}

bool StopAsked(uint32_t* nextLook) {
  const SolidOpViewHooks& v = GetSolidOpViewHooks();
  if (!v.userInterruptEnabled || !v.userInterruptEnabled()) return false;
  const uint32_t now = CurrentTicks();
  if (int32_t(now - *nextLook) < 0) return false;
  *nextLook = now + 20;
  const SolidStartupHooks& h = GetSolidStartupHooks();
  return h.checkUserAbort ? h.checkUserAbort(0) : CheckUserAbort(0);
}

void AlertFailures() {
  if (gFailures.empty()) return;
  std::string names;
  for (int32_t s : gFailures) {
    char name[256];
    if (!names.empty()) names += ", ";
    names += GetSolidName(s, name);
  }
  char fmt[256] = "";
  getlocalresstr(fmt, kSolidMessages, kRebuildFailedText);
  char text[kAlertTextSize];
  FormatOneString(text, sizeof text, fmt, names.c_str());
  OK_Alert(text);
}

}  // namespace

HistoryTree& RebuildTree() { return gTree; }

bool CheckRebuildTree() {
  for (int16_t i = 0; i < gTree.RowCount(); ++i) {
    const int32_t s = gTree.RowSolid(i);
    const SolidRec* r = GetSolidRecPtr(s);
    int16_t text = 0;
    if (r && r->orphaned) {
      text = kRebuildOrphanText;
    } else if (r && (r->opKind == kOpRound || r->opKind == kOpChamfer)) {
      Handle h = ReadSolidOpData(s, nullptr, false);
      if (!h || GetHandleSize(h) < 8) text = kRebuildNoEdgesText;
      if (h) DisposeHandle(h);
    }
    if (!text && gTree.RowRepeat(i)) text = kRebuildCycleText;
    if (text) {
      char buf[256] = "";
      getlocalresstr(buf, kSolidMessages, text);
      OK_Alert(buf);
      return false;
    }
  }
  return true;
}

const std::vector<int32_t>& LastRebuildFailures() { return gFailures; }

void RebuildSelectedSolids() {
  ProgressScope progress = ProgressScope::ByKey(kRebuildProgressKey, 1);
  BeginRebuildPass();
  gFailures.clear();
  CSolidList& list = GetSolidSelectList();
  // A stop leaves the selection as the user made it; the replays list their own operands.
  const CSolidList chosen(list);
  std::vector<int32_t> solids;
  for (int n = 0; list.NthSolid(n) > 0; ++n) solids.push_back(list.NthSolid(n));

  uint32_t nextLook = CurrentTicks() + 20;
  bool stopped = false;
  for (int32_t s : solids) {
    const SolidRec* rec = GetSolidRecPtr(s);
    if (!rec || rec->status != 0 || rec->orphaned) continue;
    gTree.Free();
    gTree.Reset();
    gTree.Build(s);
    if (!CheckRebuildTree()) {
      gTree.Free();
      continue;
    }
    OpenRebuildWindow();
    for (int16_t row = int16_t(gTree.RowCount() - 1); row >= 0; --row) {
      if (StopAsked(&nextLook)) {
        stopped = true;
        break;
      }
      const int32_t t = gTree.RowSolid(row);
      const SolidRec* tr = GetSolidRecPtr(t);
      if (!tr) continue;
      const int32_t e = tr->source, f = tr->secondSource;
      const int32_t kind = tr->opKind;
      DrawAtRow(row);
      if (!NeedsRebuild(t)) continue;
      DeleteSolidHoleFeatures(t, 1, 0);
      SetEditSolid(true, t);
      Replay(t);
      if (IsEditing()) {
        // Nothing was committed: the solid keeps its old body and its old revisions, so that
        // the next Rebuild tries it again, and its edit is closed so that the user's next
        // operation does not land in it.
        DebugReport("Rebuild failed!");
        SetEditSolid(false, t);
        FreeEditFamily();
        if (std::find(gFailures.begin(), gFailures.end(), t) == gFailures.end()) gFailures.push_back(t);
        continue;
      }
      SolidRec* done = GetSolidRecPtr(t);
      if (!done) continue;
      done->sourceRevision = SolidRevision(e);
      if (kind == kOpUnion || kind == kOpSubtract || kind == kOpIntersect || kind == kOpBodySlice)
        done->secondRevision = SolidRevision(f);
      MarkSolidGroupChanged(1);
    }
    CloseRebuildWindow();
    gTree.Free();
    if (stopped) break;
  }
  if (stopped) GetSolidSelectList() = chosen;
  else list.Clear(true);
  EndRebuildPass();
  AlertFailures();
}

void RebuildSolidsCommand() {
  char question[256] = "";
  getlocalresstr(question, 25, 13);
  if (!OK_Cancel_Alert(question)) return;
  RebuildSelectedSolids();
}
