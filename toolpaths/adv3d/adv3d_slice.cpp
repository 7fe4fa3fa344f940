/*
 * Runs one slice job from start to finish and turns the engine's answers into path regions.
 * RunAdv3DSlice sends the setup record, creates the manager and then starts the engine, which
 * calls back while it works. Each callback finds the job through the run record; the job answers
 * progress, file and depth requests itself and passes the toolpath stream to the manager. The
 * manager gathers moves into one working path, files that path under its level when a loop ends,
 * and hands the levels over in Collect. The job and the run record are shared by address, so both
 * must outlive the generate command.
 */
#include "toolpaths/adv3d/adv3d_slice.h"

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_reader.h"
#include "platform/util.h"
#include "platform/vecmat.h"
#include "services/progress.h"
#include "services/user_abort.h"
#include "solids/bi/body_interface.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/adv3d/adv3d_stl.h"
#include "toolpaths/adv3d/adv3d_streams.h"
#include "toolpaths/adv3d/adv3d_tool_levels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kNoMillHolderDesc = 9;  // also the answer for a tool that is not a mill tool
constexpr int32_t kStraightDraftToolType = 4;
constexpr double kInchPerMm = 1.0 / 25.4;

double Field(const trOpInfo& info, int32_t offset) { return info.get(OpInfoField<double>{offset}); }

// The record's second tolerance: a contour, pocket or surface record's own when it keeps one,
// else the part's; a fixed 0.005 inch (0.127 mm) for every other kind.
double SecondTolerance(const trOpInfo& info) {
  if (IsContourPocketInfo(info) || IsSurfaceInfo(info)) return info.GetTol2();
  return GetPartMachiningDefaults().inch ? 0.005 : 0.127;
}

// The first pointer of a slice run's record is its job, put there by RunAdv3DSlice: the record's
// type names the batch runs' object, which a slice run has none of.
Adv3DSliceJob* JobOf(const Adv3DRunRecord* run) {
  return run ? reinterpret_cast<Adv3DSliceJob*>(run->run) : nullptr;
}

}  // namespace

void FillAdv3DToolRecord(Adv3DSliceToolRecord& out, int32_t tool) {
  // Clearing first means that a field not set below goes out as zero.
  std::memset(&out, 0, sizeof out);
  const double least = 20 * xAccuracy;
  // The sizes are sent as the tool table gives them, without conversion, so this flag has to
  // travel with them.
  out.inch = PartUnitsInches() ? 1 : 0;
  out.tool = int16_t(tool);
  out.spindleDir = int16_t(GetMTlSpindleDir(tool));
  out.cornerRad = GetMTlCornerRad(tool);
  out.tipDiameter = 2 * std::max(GetMTlTipRad(tool), least);
  out.cuttingDiameter = 2 * std::max(GetMTlRad(tool), least);
  // The flute must reach past the corner radius and the tool must be at least as long as its
  // flute, so the order is corner, flute, length.
  out.fluteLen = std::max({GetMTlFluteLen(tool), least, out.cornerRad});
  out.length = std::max(GetMTlLen(tool), out.fluteLen);
  out.shankDiameter = 2 * std::max(GetMTlShankRad(tool), least);
  out.draftAngle = GetMTlDraftAngle(tool);

  const QVTools::QV_MarskTool* marsk = QVTools::GetTool(tool);
  const QVTools::QV_MillTool* mill = marsk ? QVTools::GetMillTool(marsk) : nullptr;
  const int front = mill ? int(mill->GetFrontHolderType()) : kNoMillHolderDesc;
  // Without a front holder the whole tool sticks out; with one, the tool's own stick-out counts.
  out.stickOut = front == kNoMillHolderDesc || !marsk ? out.length : marsk->GetStickOutLen(true);
  // The stick-out is raised to the corner radius before it caps the lengths, so the flute cannot
  // fall below that radius here. A tool of length 100 and flute 40 with a stick-out of 30 goes out
  // as 30 and 30.
  out.stickOut = std::max(out.stickOut, out.cornerRad);
  out.length = std::min(out.length, out.stickOut);
  out.fluteLen = std::min(out.fluteLen, out.stickOut);

  const double halfTip = out.tipDiameter / 2;
  if (out.draftAngle > 0) {
    const double a = out.draftAngle * PI / 180.0;
    // This equals (1 - sin a) / cos a, the tip radius that a corner radius of 1 takes up on a
    // tapered tool. At 30 degrees it is 0.577, so a tip radius of 5 allows a corner radius of up
    // to 8.66; as the angle nears 0 the limit becomes the tip radius itself.
    const double w = std::cos(a) - (1 - std::sin(a)) * std::tan(a);
    out.cornerRad = w > 0 ? std::min(out.cornerRad, halfTip / w) : halfTip;
  } else if (out.tipDiameter < 2 * out.cornerRad) {
    out.cornerRad = halfTip;
  }

  // Comes last because the corner limit above still needs the draft angle that is cleared here.
  if (GetMTlType(tool) == kStraightDraftToolType && out.draftAngle > 0) {
    out.draftAngle = 0;
    out.tipDiameter = out.cuttingDiameter;
    out.shankDiameter = out.cuttingDiameter;
  }
}

// The tool record is embedded in the setup record, so the whole is cleared first and the tool part
// is filled in at the end. The forward flag is set for kind 1 alone.
void FillAdv3DSliceSetup(Adv3DSliceSetup& out, int32_t tool, int32_t kind, const trOpInfo& info) {
  std::memset(&out, 0, sizeof out);
  out.op = kAdv3DSliceOp;
  out.forward = kind == 1 ? 1 : 0;
  const int32_t at[5] = {402, 410, 3185, 3444, 3504};
  for (int i = 0; i < 5; ++i) out.values[i] = Field(info, at[i]);
  out.tolerance = SecondTolerance(info);
  out.one = 1;
  FillAdv3DToolRecord(out.tool, tool);
}

// ---- The slice manager ----------------------------------------------------------------------

CAdv3DSliceMgr::CAdv3DSliceMgr(int32_t mode, int32_t flip, int32_t kind, double toolOffset, double tolerance)
    : key_tolerance_(PartUnitsInches() ? 0.0005 : 0.0127),
      tool_offset_(toolOffset),
      tolerance_(tolerance),
      mode_(mode),
      flip_(flip),
      kind_(kind) {}

// The buffer is detached before the path closes, so that it does not keep pointing at a closed
// path.
CAdv3DSliceMgr::~CAdv3DSliceMgr() {
  buffer_.attach(nullptr, buffer_.params());
  if (path_.is_open()) path_.close();
}

// Each element carries the run's mode in its first nibble, so moves must enter the buffer through
// here.
void CAdv3DSliceMgr::Add(CFeature f) {
  f.set_nibble(0, mode_, true);
  buffer_.add(f);
}

// Files the finished loop under its level and leaves an empty path for the next one. The stream
// state goes back to waiting even when no path is open.
void CAdv3DSliceMgr::EndLoop(bool fromPoint) {
  waiting_ = true;
  if (!path_.is_open()) return;
  // Elements may still sit in the buffer, so the count below is right only after the flush.
  buffer_.flush();
  if (path_.count() > 0) {
    // The engine's millimetres become inches here, once for the whole loop. The height is set
    // afterwards because level_ is already in part units.
    if (PartUnitsInches()) {
      trMatrix scale;
      GetIdentityMatrix(scale);
      for (int i = 0; i < 3; ++i) scale.m[i][i] = kInchPerMm;
      ClassifyMatrix(scale);
      path_.transform(scale);
    }
    path_.set_coord(2, level_);
    if (fromPoint) {
      // The engine's last move ends where the loop began, give or take its own rounding: the
      // first element is made to start there so that the loop closes exactly.
      int32_t lastMotion = -1;
      CFeature f;
      for (int32_t i = path_.count() - 1; i >= 0 && lastMotion < 0; --i)
        if (path_.get(i, f) && IsMoveElemKind(f.type)) lastMotion = i;
      // If either element cannot be read, the loop is kept as it came.
      CFeature first;
      if (lastMotion >= 0 && path_.get(lastMotion, f) && path_.get(0, first)) {
        first.set_start(f.end());
        path_.put(0, first);
      }
    }
    // Levels that differ by less than the key tolerance share the region of the loop that came
    // first, whose key stays. In a metric part (0.0127), loops at 10.000 and 10.010 join, while
    // one at 10.020 opens a new region.
    CPathRgn* region = nullptr;
    for (auto& [key, rgn] : levels_) {
      if (std::fabs(key - level_) < key_tolerance_) {
        region = &rgn;
        break;
      }
    }
    if (!region) region = &levels_.emplace(level_, CPathRgn(kind_, level_)).first->second;
    CPathReader reader(&path_);
    region->add_shape(reader, true, true);
  }
  // The region has been given the loop by now. The buffer is attached again with the same
  // parameters, so the tolerance from the stream's start still holds.
  path_.clear();
  buffer_.attach(&path_, buffer_.params());
}

void CAdv3DSliceMgr::HandleStream(uint32_t request, const void* record, Adv3DRunRecord*) {
  // Used for the level alone: elements and last_ stay in millimetres until EndLoop scales the
  // path.
  const double toPart = PartUnitsInches() ? kInchPerMm : 1.0;
  switch (request) {
    // The path is opened once and reused, while the buffer is attached afresh with the run's
    // tolerance. Levels gathered earlier are kept.
    case kAdv3DToolpathStart: {
      waiting_ = true;
      if (!path_.is_open()) path_.open(2, -1);
      PathBufParams params;
      params.Tolerance = tolerance_;
      buffer_.attach(&path_, params);
      return;
    }
    case kAdv3DLine: {
      if (!record) return;
      Adv3DMove m;
      std::memcpy(&m, record, sizeof m);
      const TPt3d p{m.x, m.y, m.z};
      // While waiting, a move of kind 2 opens a loop and other kinds just shift last_. Inside a
      // loop, kind 0 ends it and the rest add lines. For example, kind 0 to A, kind 2 to B, kind 1
      // to C and kind 0 to D give the lines A-B and B-C, and last_ becomes D.
      if (waiting_) {
        if (m.kind == 2) {
          level_ = p.z * toPart - level_offset_;
          Add(MakeLineFeature(last_, p));
          waiting_ = false;
        }
      } else if (m.kind == 0) {
        EndLoop(true);
      } else {
        Add(MakeLineFeature(last_, p));
      }
      // Must follow the branches above, which use the old value as the start of the line.
      last_ = p;
      return;
    }
    case kAdv3DArc3D: {
      if (!record) return;
      Adv3DArc a;
      std::memcpy(&a, record, sizeof a);
      const TPt3d s{a.sx, a.sy, a.sz}, e{a.ex, a.ey, a.ez};
      // The same rules as for lines, but an arc brings its own start point, so last_ is not read.
      // A loop ended by an arc record is not snapped shut.
      if ((waiting_ && a.kind == 2) || (!waiting_ && a.kind != 0)) {
        Add(Adv3DArcElement(s, e, TPt3d{a.cx, a.cy, a.cz}, a.radius, TPt3d{a.nx, a.ny, a.nz}, true));
        if (waiting_) {
          level_ = s.z * toPart - level_offset_;
          waiting_ = false;
        }
      } else if (!waiting_) {
        EndLoop(false);
      }
      last_ = e;
      return;
    }
    case kAdv3DToolpathEnd:
      // Works on whole regions, so it waits until the stream has delivered its loops.
      for (auto& [key, rgn] : levels_) rgn.orient_shapes(0);
      return;
    default:  // arcs in the plane and marks carry nothing a section needs
      return;
  }
}

// Works on copies, so the stored levels stay as they were streamed. The direction is settled
// before the offset.
void CAdv3DSliceMgr::Collect(CRgnContainer& output, const std::vector<double>&) {
  for (auto& [key, region] : levels_) {
    CPathRgn copy = region;
    copy.set_z(key);
    if (copy.direction() != kind_) copy.reverse(false);
    CIndexStamper stamper;
    copy.offset(-tool_offset_, 0, nullptr, &stamper);
    RgnContainerAdd(&output, copy);
  }
}

// ---- The job --------------------------------------------------------------------------------

int32_t Adv3DSliceJob::HandleRequest(uint32_t request, void* record, Adv3DRunRecord* run) {
  switch (request) {
    case kAdv3DProgress: {
      if (!record) return 1;
      auto* r = static_cast<Adv3DProgressRecord*>(record);
      if (run && run->progress) {
        auto* progress = static_cast<CUtProgress*>(run->progress);
        // The push is undone at once, so the progress stack keeps its depth however often the
        // engine reports.
        progress->push(r->b * r->a + r->c);
        progress->pop();
      }
      // A user abort reaches the engine through the stop field; the answer stays 1.
      if (AbortPollDue() && CheckUserAbort(0)) r->stop = 1;
      return 1;
    }
    case kAdv3DToolpathStart:
      // A stream is accepted only while the run's piece count is zero.
      if (!record || !run || run->pieceCount != 0) return 0;
      if (manager) {
        manager->HandleStream(request, record, run);
        // The shift is looked up before the first move arrives, because the manager subtracts it
        // when a loop opens. An operation without an entry has a shift of 0.
        const auto z = run->zShift.find(run->currentOp);
        manager->level_offset_ = z == run->zShift.end() ? 0.0 : z->second;
      }
      return 1;
    case kAdv3DLine:
    case kAdv3DArc3D:
    case kAdv3DArcXY:
      if (record && manager) manager->HandleStream(request, record, run);
      return 1;
    case kAdv3DToolpathMark:
    case kAdv3DToolpathEnd:
      if (manager) manager->HandleStream(request, record, run);
      return 1;
    case kAdv3DStlExport: {
      if (!record) return 0;
      const auto* r = static_cast<const Adv3DStlRecord*>(record);
      // The extra zero byte ends the string even when the name fills its whole field.
      char path[kAdv3DNameMax + 1] = {};
      std::memcpy(path, r->path[0], kAdv3DNameMax);
      trMatrix m;
      ModellerToCSMatrix(GetSolidCS(solid), cs, m);
      // The engine is told it has its file even when it could not be made: it then finds none.
      WriteEngineBodyStl(path, CBiBody{GetSolidBiId(solid)}, m, PartUnitsInches());
      return 1;
    }
    case kAdv3DZLevels: {
      if (!record) return 0;
      auto* r = static_cast<Adv3DZLevelsRecord*>(record);
      // Depths of -5 and -10 with an extra depth of 0.5 give levels of -4.5 and -9.5 and a step of
      // 4.5. Without depths the request is declined and the record stays untouched.
      std::vector<double> list;
      if (depths)
        for (const double d : *depths) list.push_back(d + r->extraDepth);
      if (list.empty()) return 0;
      r->step = std::fabs(list.front());
      r->levels.insert(r->levels.end(), list.begin(), list.end());
      return 1;
    }
    default:
      return 0;
  }
}

int32_t Adv3DSliceCallback(uint32_t request, void* record, void* context) {
  auto* run = static_cast<Adv3DRunRecord*>(context);
  Adv3DSliceJob* job = JobOf(run);
  return job ? job->HandleRequest(request, record, run) : 0;
}

uint16_t RunAdv3DSlice(Adv3DSliceJob& job, int32_t mode) {
  if (!IsAdv3DModuleLoaded() || !job.info || !job.output) return kAdv3DSliceFailed;
  job.mode = mode;
  Adv3DSliceSetup setup;
  FillAdv3DSliceSetup(setup, job.tool, job.kind, *job.info);
  SendAdv3DCommand(kAdv3DSlice, Adv3DSliceCallback, &setup);

  const double toolOffset = GetMTlRad(job.tool) + Field(*job.info, 3119);
  // The manager has to exist before the generate command, since the stream arrives during that
  // call.
  job.manager = std::shared_ptr<CAdv3DSliceMgr>(
      new CAdv3DSliceMgr(mode, job.kind != 1 ? 1 : 0, job.kind, toolOffset, GetOpInfoTolerance(*job.info)));

  ProgressScope progress(1);
  progress->push(1.0);
  Adv3DRunRecord run;
  // The cast only carries the address and JobOf reverses it; the pointer must not be used as the
  // type it names.
  run.run = reinterpret_cast<CAdv3DMach*>(&job);
  run.progress = &*progress;
  run.currentOp = kAdv3DSliceOp;
  run.ops = {kAdv3DSliceOp};
  // A failed run returns before Collect, so levels gathered up to then are dropped.
  if (SendAdv3DCommand(kAdv3DGenerate, Adv3DSliceCallback, &run) != 0) return kAdv3DSliceFailed;
  progress->pop();
  if (job.manager) job.manager->Collect(*job.output, job.depths ? *job.depths : std::vector<double>{});
  return RgnContainerCount(job.output) == 0 ? kAdv3DSliceFailed : 0;
}
