/*
 * Answers the engine's requests and drives a generation run from the task manager's stages. Stage
 * 1 creates output and toolpath managers, puts them both in the registry and in a CAdv3DMach, and
 * starts the run. During it Adv3DHostCallback serves the general requests itself and passes the
 * others through the context record to CAdv3DMach::HandleRequest, which feeds the managers of the
 * current operation. Stage 2 then takes the managers out of the registry and reads their results
 * into the operations.
 */
#include "toolpaths/adv3d/adv3d_host.h"

#include "toolpaths/adv3d/adv3d_batch.h"
#include "toolpaths/adv3d/adv3d_events.h"

#include "document/operations.h"
#include "document/processes.h"
#include "document/processes/task_manager.h"
#include "toolpaths/adv3d/adv3d_handover.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/adv3d/adv3d_stl.h"
#include "toolpaths/adv3d/adv3d_tool_levels.h"
#include "geometry/coord_systems.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/wp_table.h"
#include "platform/vecmat.h"
#include "services/alerts.h"
#include "tools/material/material_callbacks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int16_t kEngineWindow = 23;
constexpr int16_t kEngineStrings = 532;

Adv3DHostHooks gHooks;

struct RegistrationState {
  bool received = false;
  Adv3DRegistration record{};
};
RegistrationState gRegistration;

// The host's last coordinate-system list (request 36 kind 2), for kind 1.
std::vector<int16_t> gCSList;


// Measures the stock of the current operation's workpiece in the current operation's coordinate
// system, so both values change with that system.
int32_t StockZ(Adv3DStockZRecord* r) {
  CBox3d box;
  GetWPStockBox(GetCurOpCSWP(), static_cast<int16_t>(GetCurOpCS()), box);
  r->top = Adv3DRoundStockZ(box.max.z);
  r->bottom = Adv3DRoundStockZ(box.min.z);
  return 1;
}

// Fills two parallel lists, where entry i of one belongs to entry i of the other. The first entry
// is number 0 with string 1, ahead of the machine's own coolants.
void Coolants(Adv3DCoolantList* r) {
  char text[256] = {};
  getlocalresstr(text, kEngineStrings, 1);
  r->numbers.clear();
  r->texts.clear();
  r->numbers.push_back(0);
  r->texts.push_back(Adv3DListText(text));
  for (const CCoolant* c = the_machine_def.coolant_begin(); c != the_machine_def.coolant_end();
       ++c) {
    r->numbers.push_back(static_cast<int16_t>(c->code));
    if (c->name[0]) {
      // The name may fill its array without a terminator, so its length is bounded before
      // Adv3DListText reads it as a C string.
      r->texts.push_back(Adv3DListText(std::string(c->name, strnlen(c->name, sizeof c->name)).c_str()));
    } else {
      char fallback[256] = {};
      // A coolant without a name takes the string after its code: code 8 uses string 9.
      getlocalresstr(fallback, kEngineStrings, static_cast<int16_t>(c->code + 1));
      r->texts.push_back(Adv3DListText(fallback));
    }
  }
}

void CoordSystems(Adv3DCSListRecord* r) {
  switch (r->kind) {
    case 0:
      r->cs = static_cast<int16_t>(GetCurOpCS());
      return;
    // Here r->cs is a one-based position in the list that kind 2 built, not a system number: with
    // a list of 2 and 5, position 2 selects system 5. Before kind 2 has run the list is empty and
    // nothing is selected.
    case 1:
      // The number comes from the engine: one outside the host's list changes nothing.
      if (r->cs >= 1 && static_cast<size_t>(r->cs) <= gCSList.size())
        SetCurOpCS(static_cast<uint16_t>(gCSList[static_cast<size_t>(r->cs - 1)]));
      return;
    case 2: {
      // The host's list and the engine's are rebuilt together, in the same order, so a position
      // means the same system on both sides.
      gCSList.clear();
      r->numbers.clear();
      r->texts.clear();
      const int32_t wp = GetCurOpCSWP();
      const int16_t count = GetCSCount();
      for (int16_t cs = 1; cs < count; ++cs) {
        if (GetCSWorkpiece(cs) != wp) continue;
        gCSList.push_back(cs);
        r->numbers.push_back(cs);
        r->texts.push_back(Adv3DListText(GetCSNameString(cs, false).c_str()));
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace

// The result has exactly kAdv3DListTextSize bytes, padded with zeros. At most one byte less is
// copied, so a terminator remains even when a long text is cut.
std::string Adv3DListText(const char* text) {
  std::string field(kAdv3DListTextSize, '\0');
  if (!text) return field;
  const size_t n = strnlen(text, kAdv3DListTextSize - 1);
  field.replace(0, n, text, n);
  return field;
}

// Rounds up to four decimals, towards plus infinity for negative values too: 1.23401 becomes
// 1.2341 and -1.23456 becomes -1.2345.
double Adv3DRoundStockZ(double v) { return std::ceil(v * 10000.0) / 10000.0; }

// Stage 0 names the task, stage 1 generates, stage 2 reads the results and stage 3 prepares the
// compatible operations. It returns 1 on every path, so failures are not visible in the result.
uint8_t Adv3DProcessBookCallback(int32_t stage, TaskManagerEvent* record, int64_t, int64_t) {
  if (!record) return 1;
  switch (stage) {
    case 0: {
      const int16_t item = GetOpProcessItem(record->number);
      // The first process from 1 to 99 with the operation's item supplies the name; when none
      // matches, the task's name is left alone.
      for (int16_t p = 1; p <= 99; ++p) {
        if (GetProcessItem(p) != item) continue;
        Adv3DNameArg arg;
        arg.process = p;
        SendAdv3DCommand(kAdv3DProcessName, nullptr, &arg);
        // The engine has written into this buffer, so the end is terminated before it is read as a
        // string.
        arg.text[sizeof arg.text - 1] = 0;
        SetTaskName(*record, arg.text);
        break;
      }
      return 1;
    }
    case 1: {
      std::map<int16_t, std::shared_ptr<CAdv3DOutputBoundaryMgr>> output;
      std::map<int16_t, std::shared_ptr<CAdv3DToolpathMgr>> toolpaths;
      for (const int16_t op : record->first) {
        // Registry and run share the same two objects. What the requests write into them during
        // the run is therefore what stage 2 reads.
        auto ob = std::make_shared<CAdv3DOutputBoundaryMgr>(op);
        auto tp = std::make_shared<CAdv3DToolpathMgr>(op);
        SetOutputBoundaryMgr(op, ob);
        SetToolpathMgr(op, tp);
        output[op] = std::move(ob);
        toolpaths[op] = std::move(tp);
      }
      CAdv3DMach run(record->first, record->second, record->opProcess, std::move(output),
                     std::move(toolpaths));
      RunAdv3DGeneration(run);
      return 1;
    }
    case 2:
      // Each operation's boundaries, then its toolpath; the managers leave the registry here and
      // take their stream files with them.
      for (const int16_t op : record->first) {
        if (const auto ob = TakeOutputBoundaryMgr(op)) ob->ReadBoundaries();
        if (const auto tp = TakeToolpathMgr(op)) tp->ReadToolpath();
      }
      return 1;
    case 3:
      if (!record->first.empty()) {
        // The manager waits in the registry until the request for the compatible files takes it
        // out by its key.
        auto mgr = std::make_shared<CAdv3DInputCompatibleOpsMgr>();
        FillCompatibleOps(*mgr, record->first);
        SetCompatibleOpsMgr(record->number, std::move(mgr));
      }
      return 1;
    default:
      return 1;
  }
}

void SetAdv3DHostHooks(const Adv3DHostHooks& hooks) { gHooks = hooks; }

// Without a registration `out` is left untouched, so the result has to be checked before using it.
bool Adv3DRegistrationReceived(Adv3DRegistration* out) {
  if (gRegistration.received && out) *out = gRegistration.record;
  return gRegistration.received;
}
void ForgetAdv3DRegistration() { gRegistration = RegistrationState{}; }

// The meaning of the result depends on the request: some return 1 for success, while others return
// 0 even after doing their work. Requests not listed here need a context with a run and give 0
// without one.
int32_t Adv3DHostCallback(uint32_t request, void* record, void* context) {
  switch (request) {
    case kAdv3DStlExport: {
      if (!record) return 0;
      const auto* r = static_cast<const Adv3DStlRecord*>(record);
      const auto mgr = GetInputGeomMgr(r->key);
      return mgr && ExportGeometrySTL(*mgr, *r, r->tolerance) ? 1 : 0;
    }
    case kAdv3DToolData:
      if (!record) return 0;
      return FillEngineTool(static_cast<Adv3DToolRequest*>(record)->tool,
                            static_cast<Adv3DToolRequest*>(record)->process)
                 ? 1
                 : 0;
    case kAdv3DZLevels: {
      if (!record) return 0;
      auto* r = static_cast<Adv3DZLevelsRecord*>(record);
      const auto mgr = GetInputGeomMgr(r->op);
      return mgr && GetZLevels(*mgr, *r) ? 1 : 0;
    }
    case kAdv3DBoundaryFiles: {
      if (!record) return 0;
      auto* r = static_cast<Adv3DBoundaryHandOver*>(record);
      // Taking the manager removes it from the registry, so a repeated request for the same key
      // returns 0 until another is set. The STL and Z level requests just look theirs up and can
      // be repeated.
      const auto mgr = TakeInputBoundaryMgr(static_cast<int16_t>(r->key));
      return mgr ? CopyBoundaryFiles(*mgr, *r) : 0;
    }
    case kAdv3DRegister:
      if (record) {
        // A byte copy, so the record type has to stay trivially copyable; a std::string member
        // would break it.
        std::memcpy(&gRegistration.record, record, sizeof gRegistration.record);
        gRegistration.received = true;
        // Gets the stored copy, which outlasts the engine's own record.
        RegisterAdv3DProcess(gRegistration.record);
      }
      return 1;
    case kAdv3DStockZ:
      return record ? StockZ(static_cast<Adv3DStockZRecord*>(record)) : 0;
    case kAdv3DOpenWindow:
      // Window 23 is a dialog of the dialog toolkit, which is not there yet: nothing opens.
      return 0;
    case kAdv3DCloseWindow:
      if (gHooks.closeWindow) gHooks.closeWindow(kEngineWindow);
      return 0;
    case kAdv3DCuttingData:
      if (record) {
        auto* r = static_cast<Adv3DCuttingDataRecord*>(record);
        CuttingDataForEngine(r->kind, &r->speed, &r->feed);
      }
      return 0;
    case kAdv3DCoolants:
      if (record) Coolants(static_cast<Adv3DCoolantList*>(record));
      return 0;
    case kAdv3DCoordSystems:
      if (record) CoordSystems(static_cast<Adv3DCSListRecord*>(record));
      return 0;
    case kAdv3DCompatibleFiles: {
      if (!record) return 0;
      const auto* r = static_cast<const Adv3DCompatibleFilesRecord*>(record);
      if (const auto mgr = TakeCompatibleOpsMgr(r->key))
        WriteCompatibleOpFiles(*mgr, r->count, r->ops, r->names);
      return 0;
    }
    default: {
      auto* run = static_cast<Adv3DRunRecord*>(context);
      if (!run || !run->run) return 0;
      return run->run->HandleRequest(request, record, run);
    }
  }
}

// The maps share ownership of the managers, so these live as long as the run even if the registry
// lets them go.
CAdv3DMach::CAdv3DMach(std::vector<int16_t> ops, std::vector<int16_t> second,
                       std::map<int16_t, int16_t> processOf,
                       std::map<int16_t, std::shared_ptr<CAdv3DOutputBoundaryMgr>> output,
                       std::map<int16_t, std::shared_ptr<CAdv3DToolpathMgr>> toolpaths)
    : ops_(std::move(ops)),
      second_(std::move(second)),
      process_of_(std::move(processOf)),
      output_(std::move(output)),
      toolpaths_(std::move(toolpaths)) {}

// Null for an operation outside the run; the callers test for it.
std::shared_ptr<CAdv3DToolpathMgr> CAdv3DMach::GetToolpathMgr(int16_t op) const {
  const auto it = toolpaths_.find(op);
  return it == toolpaths_.end() ? nullptr : it->second;
}

std::shared_ptr<CAdv3DOutputBoundaryMgr> CAdv3DMach::GetOutputBoundaryMgr(int16_t op) const {
  const auto it = output_.find(op);
  return it == output_.end() ? nullptr : it->second;
}

// A small state machine over `run`: currentOp says whose data arrives and pieceCount how many of
// its toolpath pieces have ended. The start requests choose the manager, and lines and arcs go to
// that one until the next start.
int32_t CAdv3DMach::HandleRequest(uint32_t request, void* record, Adv3DRunRecord* run) {
  if (!run) return 0;
  switch (request) {
    case kAdv3DOpStatus: {
      if (!record) return 0;
      const auto* r = static_cast<const Adv3DOpStatusRecord*>(record);
      // Other status values are accepted without a report.
      if (r->status >= 101 && r->status <= 106) SendTaskErrorReport(r->op);
      return 0;
    }
    case kAdv3DProgress: {
      if (!record) return 0;
      auto* r = static_cast<Adv3DProgressRecord*>(record);
      // The engine's progress fills the range from 10 to 100 percent: a value of 0 shows 10, 0.5
      // shows 55 and 1 shows 100. The cap holds back values above 1.
      double percent = std::floor(((r->b * r->a + r->c) * 0.9 + 0.1) * 100.0 + 0.5);
      percent = std::min(percent, 100.0);
      // A false answer stops the operation from both sides: its toolpath manager is told with
      // request 1, and the stop flag goes back to the engine in the record.
      if (!SendTaskProgress(r->op, static_cast<int16_t>(percent), r->text.c_str())) {
        if (const auto mgr = GetToolpathMgr(r->op)) mgr->Handle(1, nullptr);
        r->stop = 1;
      }
      return 1;
    }
    case kAdv3DToolpathStart: {
      // Just the first piece of an operation opens its stream. With three pieces expected, the
      // second and third starts return 0 and their moves go on into the same manager.
      if (!record || run->pieceCount != 0) return 0;
      current_toolpath_ = GetToolpathMgr(run->currentOp);
      if (!current_toolpath_) return 1;  // nothing to write to
      const int16_t op = run->currentOp;
      // The run's settings for this operation are in place before the manager handles the start.
      current_toolpath_->link_value_ = run->linkValue[op];
      current_toolpath_->link_z_ = run->linkZ[op];
      current_toolpath_->single_shortcut_ = run->singleShortcut[op] != 0;
      const auto z = run->zShift.find(op);
      current_toolpath_->z_shift_ = z == run->zShift.end() ? 0.0 : z->second;
      current_toolpath_->Handle(request, record);
      return 1;
    }
    case kAdv3DLine:
    case kAdv3DArc3D:
    case kAdv3DArcXY:
    case kAdv3DToolpathMark:
      if (current_toolpath_) current_toolpath_->Handle(request, record);
      return 1;
    case kAdv3DToolpathEnd: {
      ++run->pieceCount;
      // An operation the engine gave no piece count for receives one piece: without an entry
      // its stream would never be closed and the run never move on.
      const auto expected = run->expectedPieces.find(run->currentOp);
      const int16_t pieces = expected == run->expectedPieces.end() ? 1 : expected->second;
      // With two pieces expected, the first end merely raises the count; the second closes the
      // stream and moves the run on.
      if (run->pieceCount == pieces) {
        if (current_toolpath_) current_toolpath_->Handle(request, nullptr);
        if (run->advance && !run->ops.empty()) {
          // Goes to the next operation and wraps after the last: with operations 7 and 9, position
          // 0 leads to 9 and position 1 back to 7.
          ++run->position;
          if (run->position < 0 || static_cast<size_t>(run->position) >= run->ops.size())
            run->position = 0;
          run->currentOp = run->ops[static_cast<size_t>(run->position)];
        }
        // Back to 0, or the start of the next operation would be ignored as a further piece.
        run->pieceCount = 0;
      }
      return 1;
    }
    case kAdv3DNop8:
    case kAdv3DNop13:
      return 1;
    case kAdv3DBoundaryStart:
      // Looked up once per boundary, so its lines and arcs stay with this manager even if
      // currentOp moves on. For an unknown operation it becomes null and the data is dropped.
      current_output_ = GetOutputBoundaryMgr(run->currentOp);
      if (current_output_) current_output_->Handle(request, record);
      return 1;
    case kAdv3DBoundaryLine:
    case kAdv3DBoundaryArcReq:
      if (current_output_) current_output_->Handle(request, record);
      return 1;
    case kAdv3DBoundaryEnd:
      if (current_output_) current_output_->Handle(request, record);
      return 0;
    case kAdv3DOpError: {
      if (!record) return 0;
      const auto* r = static_cast<const Adv3DOpErrorRecord*>(record);
      SendTaskErrorMessage(r->op, r->text.c_str());
      return 0;
    }
    default:
      return 0;
  }
}
