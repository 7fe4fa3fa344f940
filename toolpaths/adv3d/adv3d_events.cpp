/*
 * Ties the engine's process type to the program's events. RegisterAdv3DProcess installs the
 * handlers, which mostly translate an event into an engine command and keep what later events need
 * in one shared state, g. Creation runs from event 8, which counts what is expected, through event
 * 9, which gathers the operations, to GenerateAdv3DBatch once the count is down to zero. The
 * geometry check judges the selections against the engine's answer, and the palette and drawing
 * functions serve the same process type.
 */
#include "toolpaths/adv3d/adv3d_events.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/operations.h"
#include "document/partio/process_defaults.h"
#include "document/processes.h"
#include "document/processes/task_manager.h"
#include "document/opcreate/proc_geo_sources.h"
#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/solid_roles.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "tools/part/tool_dlg_bridge.h"
#include "tools/part/tool_events.h"
#include "toolpaths/adv3d/adv3d_batch.h"
#include "toolpaths/adv3d/adv3d_chains.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_input_boundaries.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/adv3d/adv3d_module.h"

// Each number listed here needs a case in ProcOf; without one, a null procedure would be
// registered for it.
const int32_t kAdv3DCustomEvents[21] = {27, 24, 25, 26, 7,  8,  39, 11, 9,  13, 14,
                                        28, 30, 12, 29, 40, 32, 35, 33, 34, 36};

namespace {

Adv3DEventState g;

// The geometry window's slot in the shell's window table.
constexpr int16_t kGeoWindowSlot = 9;

// Commands with a process or operation number as a 32-bit argument.
int32_t SendNumber(int32_t command, int32_t number) {
  // The engine gets the address of this local copy, which is good only during the call.
  int32_t arg = number;
  return SendAdv3DCommand(command, Adv3DHostCallback, &arg);
}
// Both values send the dialog command: true passes the address of a flag of 1, false passes a null
// argument.
int32_t SendClose(bool close) {
  uint8_t flag = 1;
  return SendAdv3DCommand(kAdv3DDialog, Adv3DHostCallback, close ? &flag : nullptr);
}

// Event 7: a process was changed or made.
int32_t OnProcessChange(int32_t a, int64_t) {
  // Event 24 leaves these marks and the next event 7 uses them up. If event 24 found a tool, it
  // has already sent the change, so the process check follows at once. If not, the change is sent
  // here and the check is left out, with opsValid unchanged.
  if (g.changeSeen) {
    const bool tool = g.toolSeen;
    g.changeSeen = g.toolSeen = false;
    if (!tool) {
      SendNumber(kAdv3DProcessChanged, a);
      return 1;
    }
  }
  // While the engine is checking, event 35 answers 0, because the process does not count as known
  // until the check returns.
  g.processKnown = false;
  g.opsValid = SendNumber(kAdv3DCheckProcess, a) != -1;
  g.processKnown = true;
  return 1;
}

// Events 8 and 39: the engine is asked to create the process's operations.
int32_t OnCreate(int32_t a, int64_t) {
  // An answer of 0 means nothing was started, so no event 9 is waited for.
  if (SendNumber(kAdv3DCreateOps, a) == 0) return 2;
  ++g.pendingCreations;
  return 1;
}
// Event 39 asks the same of the engine; its answer is not a creation to wait for.
int32_t OnCreateOther(int32_t a, int64_t) {
  SendNumber(kAdv3DCreateOps, a);
  return 0;
}

// Event 9: one operation the engine created. The last one of a creation starts the batch.
int32_t OnOpCreated(int32_t a, int64_t) {
  const int16_t op = int16_t(a);
  const int16_t slot = GetOpDataIndex(op);
  if (slot >= 0) DeleteStoredPath(0, slot);
  SetOpStatus(op, 1);
  g.newOps.push_back(op);
  SetOpCustomName(op, g.name.c_str());
  RebuildOpPath(op);
  // With two creations pending, the first event 9 leaves 1 and just stores its operation; the
  // second leaves 0 and starts a batch of both. The test keeps the count from going negative when
  // an operation arrives that no event 8 counted; it then starts a batch at once.
  if (g.pendingCreations > 0) --g.pendingCreations;
  if (g.pendingCreations == 0) {
    // A copy, so the batch stays the same even if an event handled during the engine calls changes
    // newOps.
    const std::vector<int16_t> batch = g.newOps;
    InitOpNumberMaps(batch);
    GenerateAdv3DBatch(batch);
    ResetAdv3DEventBatch();
  }
  return 0;
}

int32_t OnGeometryCheck(int32_t a, int64_t) { return Adv3DGeometryCheck(int16_t(a)); }
int32_t Nothing0(int32_t, int64_t) { return 0; }
int32_t Nothing1(int32_t, int64_t) { return 1; }
int32_t OnOpenChange(int32_t, int64_t) {
  ++g.openChanges;
  return 0;
}
int32_t OnCloseChange(int32_t a, int64_t) {
  // Events 13 and 14 nest: after 13, 13, 14, 14 only the last one reaches the engine.
  if (--g.openChanges != 0) return 0;
  const int32_t answer = SendNumber(kAdv3DProcessEvent14, a);
  ResetAdv3DEventBatch();
  // Must come after the reset, which sets opsValid to true and would wipe out a refusal.
  g.opsValid = answer != -1;
  return 0;
}
int32_t OnProcessEdit(int32_t a, int64_t) {
  SendClose(false);
  // With a tool present the change is sent now and toolSeen tells event 7 not to send it again.
  if (GetProcessTool(int16_t(a)) > 0) {
    SendNumber(kAdv3DProcessChanged, a);
    g.toolSeen = true;
  }
  g.changeSeen = true;
  return 1;
}
int32_t OnEvent25(int32_t a, int64_t) {
  SendClose(true);
  SendNumber(kAdv3DProcessEvent25, a);
  return 0;
}
int32_t OnEvent26(int32_t a, int64_t b) {
  Adv3DProcessFlagArg arg;
  arg.process = int16_t(a);
  arg.flag = int16_t(b);
  SendAdv3DCommand(kAdv3DProcessEvent26, Adv3DHostCallback, &arg);
  return 0;
}
int32_t OnProcessGone(int32_t, int64_t) {
  SendClose(false);
  g.processKnown = false;
  return 0;
}
int32_t OnRenumber(int32_t a, int64_t b) {
  RenumberOp(int16_t(a), int16_t(b));
  return 0;
}
int32_t OnOpDeleted(int32_t a, int64_t) { return AskTaskOpDelete(int16_t(a)); }
// Events 33 and 34 pass a double by address.
int32_t OnValue(int32_t command, int64_t b) {
  double v = 0;
  // Without an address the engine receives 0.0.
  if (b) std::memcpy(&v, reinterpret_cast<const void*>(b), sizeof v);
  SendAdv3DCommand(command, Adv3DHostCallback, &v);
  return 0;
}
int32_t OnEvent33(int32_t, int64_t b) { return OnValue(kAdv3DValue33, b); }
int32_t OnEvent34(int32_t, int64_t b) { return OnValue(kAdv3DValue34, b); }
int32_t OnEvent35(int32_t, int64_t) { return g.processKnown ? 1 : 0; }
// Event 36: the engine's text for the process, into the caller's 256-byte buffer; the
// engine's text is read within its own field and cut to the buffer.
int32_t OnText(int32_t a, int64_t b) {
  Adv3DNameArg arg;
  arg.process = int16_t(a);
  SendAdv3DCommand(kAdv3DProcessText, nullptr, &arg);
  // The engine has been asked by now even if the caller gave no buffer.
  if (!b) return 0;
  char* out = reinterpret_cast<char*>(b);
  const size_t n = strnlen(arg.text, std::min(sizeof arg.text, size_t(255)));
  std::memcpy(out, arg.text, n);
  out[n] = 0;
  return 0;
}

CustomOpEventProc ProcOf(int32_t event) {
  switch (event) {
    case 7: return OnProcessChange;
    case 8: return OnCreate;
    case 39: return OnCreateOther;
    case 9: return OnOpCreated;
    case 11: return OnGeometryCheck;
    case 12:
    case 30: return Nothing0;
    case 13: return OnOpenChange;
    case 14: return OnCloseChange;
    case 24: return OnProcessEdit;
    case 25: return OnEvent25;
    case 26: return OnEvent26;
    case 27: return OnProcessGone;
    case 28:
    case 40: return Nothing1;
    case 29: return OnRenumber;
    case 32: return OnOpDeleted;
    case 33: return OnEvent33;
    case 34: return OnEvent34;
    case 35: return OnEvent35;
    case 36: return OnText;
    default: return nullptr;
  }
}

// Operation event 7, tool events 5 and 7, file event 8.
int32_t OnOpEvent7(int32_t op, int64_t) { return SendNumber(kAdv3DOpEvent, op); }
int32_t OnToolDelete(int32_t tool, void*) { return AskTaskToolDelete(int16_t(tool)); }
int32_t OnToolChange(int32_t tool, void*) {
  // Between events 13 and 14 tool changes are held back from the engine, since event 14 reports
  // the process itself.
  if (g.openChanges != 0) return 0;
  SendNumber(kAdv3DToolEvent, tool);
  // An open engine dialog and an open tool dialog: the tool dialog hears of it as of an opened
  // tile.
  if (SendAdv3DCommand(kAdv3DDialogOpen, Adv3DHostCallback, nullptr) != 0 && ToolDialogOpen())
    SendToolDialogMessage(kToolDlgTileOpened, 0, nullptr);
  return 0;
}
void OnDocumentClosing(const char*) {
  // The dialog command goes out first, while the engine still has the document; the batch state is
  // cleared last, so that nothing gathered carries over into the next document.
  SendClose(true);
  SendAdv3DCommand(kAdv3DDocumentClosing, nullptr, nullptr);
  ResetAdv3DEventBatch();
}

}  // namespace

const Adv3DEventState& GetAdv3DEventState() { return g; }

// Clears just the batch and the change nesting. The registered texts and the marks changeSeen,
// toolSeen and processKnown survive, so a reset between events 24 and 7 does not break that pair.
void ResetAdv3DEventBatch() {
  g.newOps.clear();
  g.pendingCreations = 0;
  g.openChanges = 0;
  g.opsValid = true;
}

// Also drops the registered texts and bitmap; the installed callbacks are not withdrawn here.
void ForgetAdv3DEvents() { g = Adv3DEventState{}; }

void RegisterAdv3DProcess(const Adv3DRegistration& r) {
  // Texts from the engine are read within their fields.
  g.bitmap = r.bitmap;
  // The name has to be in place before the loop below, which registers every handler under it.
  g.name.assign(r.name, strnlen(r.name, sizeof r.name));
  g.textA.assign(r.textA, strnlen(r.textA, sizeof r.textA));
  g.textB.assign(r.textB, strnlen(r.textB, sizeof r.textB));
  for (const int32_t event : kAdv3DCustomEvents)
    qv_SetCustomOpEventCallBack(g.name.c_str(), event, ProcOf(event));
  // These four are registered without the process name, unlike the custom events above.
  qv_SetOpEventCallBack(7, OnOpEvent7);
  qv_SetToolCallBack(5, OnToolDelete);
  qv_SetToolCallBack(7, OnToolChange);
  qv_SetFileIOCallBack(8, OnDocumentClosing);
}

// The meaning of arg depends on the query: a text buffer for 0 and 1, a process number for 2, the
// address of a 32-bit integer for 5. The return value is 0 in every case.
int32_t Adv3DPaletteCallback(int32_t query, int64_t arg, int32_t index) {
  if (index < 0) return 0;
  const auto copyText = [arg](const std::string& text) {
    if (!arg) return;
    char* out = reinterpret_cast<char*>(arg);
    const size_t n = std::min(text.size(), size_t(kAdv3DNameMax - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
  };
  switch (query) {
    case 0: copyText(g.textA); break;
    case 1: copyText(g.textB); break;
    case 2: {
      const int16_t p = int16_t(arg);
      if (p < 1 || p > 99) break;
      // Read before the slot is made new, so that the process can be given its tool back below.
      const int16_t tool = GetProcessTool(p);
      NewProcessSlot(p);
      SetProcessStatus(p, tool > 0 ? 2 : 1);
      SetProcessTool(p, tool);
      trOpInfo info;
      GetProcessOpInfo(&info, p);
      // The defaults come before the machine type and kind, so these two settings win over
      // whatever was loaded. Nothing reaches the process until the record is written back.
      LoadProcessDefaults(info, kSurfaceProcessSection);
      info.setMachineType(0);
      info.setKind(4);
      SetProcessOpInfo(p, info);
      SetProcessCustomName(p, g.name.c_str());
      break;
    }
    case 5:
      if (arg) {
        const int32_t v = 1069000;
        std::memcpy(reinterpret_cast<void*>(arg), &v, sizeof v);
      }
      break;
    default: break;
  }
  return 0;
}

namespace {
Adv3DDrawHooks gDraw;
}  // namespace

void SetAdv3DDrawHooks(const Adv3DDrawHooks& hooks) { gDraw = hooks; }

// Kinds 5004 and 5005, the drive curves of the geometry check, share one colour; 5006, its trim
// curves, has its own, and kinds outside 5004 to 5011 give 0.
int32_t Adv3DSelectionColour(int32_t kind) {
  if (kind == 5004 || kind == 5005) return 65280;
  if (kind == 5006) return 16776960;
  if (kind >= 5007 && kind <= 5011) return 16711935;
  return 0;
}

void DrawAdv3DSelection() {
  // This is the one hook the drawing cannot do without. The others may be null: without a view
  // matrix no arrow is made, and without mapMV the start point is used as it stands.
  if (!gDraw.drawPath3d) return;
  const int32_t cs = int32_t(GetCurOpCS());
  for (int32_t kind = 5004; kind <= 5011; ++kind) {
    std::vector<CPath> paths;
    CollectSelectionChains(kind, cs, paths);
    for (CPath& path : paths) {
      gDraw.drawPath3d(cs, path, Adv3DSelectionColour(kind), 3);
      // The arrow: the start tangent as the view shows it, drawn when it does not point at the
      // viewer.
      CFeature f;
      bool found = false;
      // The loop stops at the first motion feature, so f still holds it afterwards.
      for (int32_t i = 0; i < path.count() && !found; ++i)
        found = path.get(i, f) && IsMotionFeature(f);
      TPt3d dir;
      if (!found || !f.tangent_at(0.0, dir)) continue;
      trMatrix view;
      // A non-zero answer from the hook counts as failure and leaves out the arrow, but the path
      // is already drawn.
      if (!gDraw.getViewMatrix || !gDraw.getViewMatrix(&view)) continue;
      ClassifyMatrix(view);
      TransformNorm(dir, view);
      const double xy = std::hypot(dir.x, dir.y);
      if (xy <= 1e-15) continue;
      // Dividing by the length in the view plane gives the arrow the same x-y length however steep
      // the tangent is: (3, 4, 12) becomes (0.6, 0.8, 2.4).
      dir.x /= xy;
      dir.y /= xy;
      dir.z /= xy;
      const TPt3d at = gDraw.mapMV ? gDraw.mapMV(f.start()) : f.start();
      if (gDraw.makeDirArrows) gDraw.makeDirArrows(at, dir, 1, 0);
      if (gDraw.drawDirArrow) gDraw.drawDirArrow(1, 0);
    }
  }
}

// Answers 0 when the selection suits the process, 1 when the engine's last process check refused
// it, and 6 when the module has no entry or something needed is not selected. Both early returns
// come before any window or engine work, so they leave nothing to restore.
int32_t Adv3DGeometryCheck(int16_t process) {
  if (!g.opsValid) return 1;
  if (!HasAdv3DEntry()) return 6;
  // The engine may bring its own windows up while it checks; the geometry window, when it was
  // in front, comes back to the front afterwards, whatever the verdict.
  WindowPtr front = FrontWindow();
  const bool geoInFront = front && front == SlotWindow(kGeoWindowSlot);
  const int32_t cs = int32_t(GetCurOpCS());
  std::vector<CPath> containment;
  CollectSelectionChains(3, cs, containment);
  // Open chains are dropped without failing the check; the flag goes to the engine with the
  // verdict and does not affect the result.
  const bool closedChains = KeepClosedPaths(containment);

  int32_t kind = process;
  const int32_t answer = SendAdv3DCommand(kAdv3DGeometryCheck, Adv3DHostCallback, &kind);
  const bool solids = HasSolidSelection();
  int32_t result = 6;
  // The engine's answer says what must be selected: 0 needs solids alone, 1 also needs drive
  // curves of kind 5004, and other answers need drive curves of kind 5005, with trim curves
  // optional. Without solids the result is 6 in each case.
  if (answer == 0) {
    result = solids ? 0 : 6;
  } else if (solids) {
    std::vector<CPath> drive, trim;
    CollectSelectionChains(answer == 1 ? 5004 : 5005, cs, drive);
    if (answer == 1) {
      result = drive.empty() ? 6 : 0;
    } else if (!drive.empty()) {
      CollectSelectionChains(5006, cs, trim);
      // Without trim curves the drive curves must pass as a pair by themselves.
      const bool ok = trim.empty() ? CheckDriveCurvePair(drive)
                                   : PrepareDriveTrimCurves(drive, trim, false);
      result = ok ? 0 : 6;
    }
  }

  int16_t stock = HasStockSelection(true) ? 1 : 0;
  SendAdv3DCommand(kAdv3DStockSelection, nullptr, &stock);
  Adv3DVerdictArg verdict;
  verdict.failed = result != 0 ? 1 : 0;
  verdict.process = process;
  verdict.closedChains = closedChains ? 1 : 0;
  SendAdv3DCommand(kAdv3DSelectionVerdict, nullptr, &verdict);

  if (solids) {
    // The first body of which some face is not chosen makes the selection a face selection.
    Adv3DProcessFlagArg arg;
    arg.process = process;
    CSolidList& list = GetSolidSelectList();
    for (int n = 0; CSolidListBody* entry = list.NthBody(n); ++n) {
      if (entry->AllFaces()) continue;
      const CBiBody body(GetSolidBiId(entry->Solid()));
      // With 4 of a body's 6 faces chosen the flag becomes 1, and the remaining bodies need no
      // look.
      if (entry->Count(kSolidListFace) < body.n_faces()) {
        arg.flag = 1;
        break;
      }
    }
    SendAdv3DCommand(kAdv3DFaceSelection, nullptr, &arg);
  } else {
    // With no solids selected, the command goes out for every process of status 2, not just the
    // one being checked, and the flag keeps its initial value.
    for (int16_t p = 1; p <= 99; ++p) {
      if (GetProcessStatus(p) != 2) continue;
      Adv3DProcessFlagArg arg;
      arg.process = p;
      SendAdv3DCommand(kAdv3DFaceSelection, nullptr, &arg);
    }
  }
  // The window may have been closed during the engine's calls, so the pointer is tested before
  // use.
  if (geoInFront && IsValidWindowPtr(front)) SelectWindow(front);
  return result;
}
