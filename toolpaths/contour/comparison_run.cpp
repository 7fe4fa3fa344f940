// The contour engine comparison run: one contour process computed again and again over a matrix
// of tool kinds, tool sizes, Z steps and tolerances, with the Duz3 engine on and off, each run
// timed, counted and compared with a baseline, and text reports written. A developer's mode,
// reached only while the contour debug marker file lies in the program folder; the keywords in
// the part's path choose what it does (docs/contour_comparison.md).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/debug_keywords.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/curvetools/curve_tool_hooks.h"
#include "pathdata/regions/path_region_table.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/progress.h"
#include "services/run_mode.h"
#include "services/surface_warning.h"
#include "services/user_abort.h"
#include "toolpaths/contour/comparison_files.h"
#include "toolpaths/contour/comparison_support.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_finish.h"
#include "toolpaths/contour/contour_ops.h"
#include "toolpaths/contour/contour_regions.h"
#include "toolpaths/contour/path_assembly.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/contour/solid_route.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/solidsupport/surface_services.h"

namespace OC = OpInfoContour;
namespace K = ContourKeyword;

namespace {

// The setting stays on the stream until the next call, so numbers written later by other functions
// use it too.
void Fixed(std::ostream& s, int decimals) {
  s.setf(std::ios::fixed, std::ios::floatfield);
  s.precision(decimals);
}

// The report folder: the plug-in data folder's "Duz3Tests/Parts/".
std::string ReportFolder() {
  char buf[1024] = {};
  // On failure the empty string makes the report names start with the part name alone instead of a
  // folder.
  if (qv_GetFolderPath(4, buf, sizeof buf) != 0) return std::string();
  std::string folder = buf;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "Duz3Tests/Parts/";
}

// Counts need a whole of at least 1, times only one above zero. So 0.2 s of 0.8 s gives 25, where
// the count test would have returned 0. Written as !(whole > 0), the time test also turns a NaN
// into 0.
double Percent(double part, double whole, bool timeLike) {
  if (timeLike ? !(whole > 0) : whole < 1) return 0;
  return 100 * part / whole;
}

// clock measures processor time, not wall time, so time spent waiting at a question does not show
// up as such.
double ElapsedMs(std::clock_t since) { return double(std::clock() - since) * 1000.0 / CLOCKS_PER_SEC; }

// The matrix of one comparison run.
struct Matrix {
  // Each count starts at 1, so without a matrix the product in runs() is a single run. With three
  // kinds, two sizes, two steps and two tolerances it is 24.
  int32_t kinds = 1, sizes = 1, steps = 1, tols = 1;
  // Start value and increment for tool radius, corner radius and tolerance: entry i is the start
  // plus i times the increment. The summary tables recompute the entries this way, so they depend
  // on the loops stepping alike.
  double r0 = 0, dr = 0, c0 = 0, dc = 0, t0 = 0, dt = 0;
  int32_t runs() const { return tols * steps * sizes * kinds; }
};

// Fields starting with base belong to the baseline that the Duz3 figures are set against. Slices,
// loops, features and length add up over the runs, and failure is set once a do-all run yields no
// loops.
struct Totals {
  int32_t runs = 0, runsWithNets = 0, slices = 0, nets = 0, loops = 0, features = 0;
  double length = 0, profTotal = 0, profNet = 0, duzMs = 0, baseMs = 0;
  int32_t different = 0, baseLoops = 0, baseFeatures = 0;
  double baseLength = 0;
  bool failure = false;
};

struct GroupCounts {
  int32_t loops = 0, features = 0, nets = 0;
  double length = 0;
};
// nets counts the groups whose retried flag is exactly 1, so a group adds at most one however many
// loops it holds.
GroupCounts CountGroups(const NC_LoopGroups& groups) {
  GroupCounts c;
  for (const auto& g : groups) {
    c.loops += NC_LGroup_LiveCount(g.get());
    c.features += NC_LGroup_FeatureCount(g.get());
    c.length += NC_LGroup_Length(g.get());
    if (g->retried == 1) ++c.nets;
  }
  return c;
}

// The question after one plain run: the average times so far.
std::string RunQuestion(double baseSeconds, double duzSeconds) {
  char text[256];
  std::snprintf(text, sizeof text,
                "GEN2    Time %0.2f Features %d                         DUZ3    Time %0.2f Features %d"
                "                 DELETE PATH? ",
                baseSeconds, 0, duzSeconds, 0);
  return text;
}
// The question at the end: average times, feature totals and the profiler's net time.
std::string EndQuestion(double baseSeconds, int32_t baseFeatures, double duzSeconds, int32_t duzFeatures,
                        double netSeconds) {
  char text[512];
  std::snprintf(text, sizeof text,
                "GEN2    Time %0.2f Features %d                         DUZ3    Time %0.2f Features %d"
                "                       Tnet %0.2f                                                       DELETE PATH? ",
                baseSeconds, int(baseFeatures), duzSeconds, int(duzFeatures), netSeconds);
  return text;
}

}  // namespace

// One operation is made from the process and reused for the whole matrix: the nested loops
// overwrite its tool, depth steps and tolerance, store them, and compute again. Per run, do-all
// takes precedence over compare, and compare over a plain run. createdOps holds the operation's
// slot for the caller and is emptied again when the operation is deleted, so after a compare run
// or a failed one it comes back empty, while a plain run the user keeps leaves it filled.
void RunContourEngineComparison(int16_t p, int32_t engineMode, bool passFlag, std::vector<int16_t>& createdOps) {
  createdOps.clear();
  ProgressScope outer(1);
  const ContourDebugKeywords keys = GetContourDebugKeywords();
  auto on = [&keys](int32_t n) { return HasContourDebugKeyword(keys, n); };
  const std::string part = ContourPartName();
  // The re-check replaces the matrix altogether and leaves before the report files below are
  // opened, so it cannot truncate the result file it has to read.
  if (on(K::kCompareAuto)) {
    RecheckDifferentRuns(p, engineMode, passFlag);
    return;
  }
  const bool doAllMode = on(K::kDoAll);
  const bool compareMode = on(K::kCompare);
  const bool duz3File = on(K::kDuz3);
  const bool silent = qvi_GetSilent() != 0;
  // Files are written unless the no-display keyword is set, and the other keywords here override
  // even that. The closing summary relies on this: the four keywords that request it are all in
  // this list, so its streams have been through open by then.
  const bool files = !on(K::kNoDisp) || on(K::kCompareAll) || doAllMode || on(K::kReport) || on(K::kSummary) ||
                     on(K::kDump);
  ProgressScope progress(1);
  const std::time_t started = std::time(nullptr);
  std::ofstream result, log, doAll;
  if (files) {
    const std::string folder = ReportFolder();
    // The result file starts empty on each call, while the log and the do-all file are opened for
    // appending and gather the output of successive calls.
    result.open(folder + part + (duz3File ? "_DUZ3.txt" : "_GEN2.txt"), std::ios::out | std::ios::trunc);
    Fixed(result, 5);
    WriteContourFileHeader(result, part, started);
    log.open(folder + part + "_LOG.txt", std::ios::out | std::ios::app);
    Fixed(log, 5);
    WriteContourFileHeader(log, part, started);
    if (doAllMode) {
      doAll.open(part + "_DoAll.txt", std::ios::out | std::ios::app);
      Fixed(doAll, 5);
      WriteContourFileHeader(doAll, part, started);
    }
  }
  // Leaving here keeps createdOps empty, and report files already opened contain no more than
  // their heading.
  if (!PrepareContourProcess(p) || !IsToolpathCoreLoaded()) return;

  // Clears the counters so that the profile totals read at the end do not include work done before
  // this call.
  ResetProfileCounters();
  Totals tot;
  Matrix m;
  double R = 0, C = 0, top = 0, bottom = 0, zStep0 = 0, depthStep0 = 0, T = 0, step = 0;
  const char* ownKind = "FLAT";
  const bool metric = !PartUnitsInches();
  int16_t op = NewOpFromProcess(p, CProcGeoID{});
  int32_t tool = 0;
  bool testInit = false;
  bool endWholeRun = false;

  // Deletes the run's operation and forgets its slot, which would otherwise name a killed
  // operation. Setting op to 0 turns later calls into no-ops and makes the tests of op further
  // down skip their work.
  auto deleteRunOp = [&]() {
    if (op <= 0) return;
    createdOps.clear();
    KillOp(op);
    SetCurrentOp(0);
    op = 0;
  };

  if (op > 0) {
    progress->push(0.75, 1);
    AddOpSlotToList(op, createdOps);
    RefreshOpDisplay(op);
    trOpInfo info;
    GetOpInfo(&info, op);
    tool = GetOpTool(op);
    // The tool and depth values are saved before the loops overwrite them; the matrix is built
    // from them, and the summaries print them as the input.
    R = GetMTlRad(tool);
    C = GetMTlCornerRad(tool);
    ownKind = ContourToolKindName(tool);
    top = info.get(OC::kZTop);
    bottom = info.get(OC::kZBottom);
    zStep0 = info.get(OC::kCutDepth);
    depthStep0 = info.get(OC::kDepthStep);
    T = GetOpInfoTolerance(info);
    // step follows the step size of the latest run from here on, and the summaries print whatever
    // it holds after the loops.
    step = zStep0;

    // The matrix. Its smallest tool starts at a tenth of the operation's tool in either unit.
    const bool matrix = on(K::kCompareAll) || doAllMode;
    if (matrix) {
      int32_t n = 0;
      m.kinds = 3;
      // The keyword's number is used when it is present and not zero, otherwise 2. Do-all keeps a
      // single Z step because it varies the top level from run to run instead.
      m.sizes = GetContourDebugNumber(keys, K::kToolCount, &n) ? n : 2;
      m.steps = doAllMode ? 1 : (GetContourDebugNumber(keys, K::kStepCount, &n) ? n : 2);
      m.tols = GetContourDebugNumber(keys, K::kTolCount, &n) ? n : 2;
      // A single size uses the operation's own tool. This case also has to keep the increments
      // below at zero, as sizes - 1 would be a zero divisor.
      if (m.sizes == 1) {
        m.r0 = R;
      } else if (doAllMode) {
        // 0.254 mm and 0.01 inch are the same length. A tool with a smaller radius falls back to a
        // tenth of its own: R = 0.2 mm starts at 0.02.
        m.r0 = metric ? 0.254 : 0.01;
        if (m.r0 > R) m.r0 = 0.1 * R;
      } else {
        m.r0 = 0.1 * R;
      }
      // Dividing by sizes - 1 makes the last size land on the operation's own radius. With R = 10,
      // a start of 1 and three sizes the increment is 4.5, giving 1, 5.5 and 10.
      m.dr = m.sizes > 1 ? (R - m.r0) / (m.sizes - 1) : 0;
      m.c0 = m.sizes > 1 ? 0.1 * m.r0 : C;
      m.dc = m.sizes > 1 ? (C - m.c0) / (m.sizes - 1) : 0;
      // The tolerances run from 0.0001 inch, or its metric equal, up to the operation's own. With
      // T = 0.01 inch and three entries they are 0.0001, 0.00505 and 0.01.
      m.t0 = m.tols > 1 ? (metric ? 0.00254 : 0.0001) : T;
      m.dt = m.tols > 1 ? (T - m.t0) / (m.tols - 1) : 0;
    } else {
      m.r0 = R;
      m.c0 = C;
      m.t0 = T;
    }
    if (doAllMode) {
      doAll << "  INPUT: " << " TOOL: Diam " << 2 * R << " CR " << C << "    Z Top " << top << " Z Bot " << bottom
            << " Z Step " << zStep0 << "    Tolerance " << T << "\n\n"
            << " NUMBER OF: TOOL SIZES " << m.sizes << "   TOLERANCES " << m.tols << "\n\n";
    }
    if (matrix && !silent) {
      // Asked before the first computation, since the product of the four counts grows quickly.
      // Refusing removes the operation again and undoes the progress push.
      char text[64];
      std::snprintf(text, sizeof text, " NUMBER OF RUNS   %d  ", int(m.runs()));
      if (!OK_Cancel_Alert(text)) {
        progress->pop();
        deleteRunOp();
        return;
      }
      RedrawGeoWindow();
    }

    // When this returns true, runs that need a toolpath stop after their slices and per-run
    // report; the test on testInit below then goes on to the next tolerance.
    testInit = CallDuz3TestInit();
    if (testInit && on(K::kParam)) WriteContourParamHeader(op);

    // Taken from the saved levels, because do-all raises the top stored in the operation.
    const double depth0 = top - bottom;
    uint32_t lastPoll = 0;
    bool endMatrix = false;
    for (int32_t k = 0; k < m.kinds && !endMatrix; ++k) {
      double r = m.r0, corner = m.c0;
      // Outside a matrix the loop body runs once and the report shows the operation's own tool
      // kind.
      const char* kind = matrix ? (k == 0 ? "BALL" : k == 1 ? "FLAT" : "BULL") : ownKind;
      for (int32_t s = 0; s < m.sizes && !endMatrix; ++s) {
        double runR = R, runC = C;
        if (matrix) {
          // The type is set once per kind, at its first size. Flat and bull share type 1 and
          // differ only in the corner radius chosen below.
          if (s == 0) SetMTlType(tool, k == 0 ? 2 : 1);
          runR = r;
          // A ball's corner radius equals its tool radius, a flat tool has none, and a bull takes
          // the stepped value.
          runC = k == 0 ? r : k == 1 ? 0.0 : corner;
          SetMTlRad(tool, runR);
          SetMTlCornerRad(tool, runC);
          // Stepped after use, so the first size gets the start values.
          r += m.dr;
          corner += m.dc;
        }
        for (int32_t j = 0; j < m.steps && !endMatrix; ++j) {
          GetOpInfo(&info, op);
          const double depth = depth0;
          if (on(K::kCompareAll)) {
            // Gives 24, 49, 74 and so on as the divisor. A depth of 4.8 is thus cut in steps of
            // 0.2 first and about 0.098 next. The summary table repeats this formula and must
            // change with it.
            const int32_t n = 25 * (j + 1) - 1;
            step = depth / n;
            info.set(OC::kCutDepth, step);
            info.set(OC::kDepthStep, step);
          } else {
            // Rounds to a whole number of steps: a depth of 10 with a step of 3 gives n = 3 and a
            // step of 3.333. The lower bound of 1 avoids a division by zero when the depth is less
            // than half a step.
            const int32_t n = std::max(1, int32_t(std::lround(depth / zStep0)));
            step = depth / n;
            if (m.steps > 1 || on(K::kZRecalc)) {
              info.set(OC::kCutDepth, step);
              info.set(OC::kDepthStep, step);
            }
          }
          double tol = m.t0;
          for (int32_t t = 0; t < m.tols && !endMatrix; ++t) {
            if (matrix) {
              // The first pass resets to the start tolerance and later ones add the increment, so
              // each Z step goes through the same series.
              tol = t == 0 ? m.t0 : tol + m.dt;
              SetContourRunTolerance(info, tol);
            }
            // The timer test comes first, so the user's abort is not polled on every run. An abort
            // does not cut this run short: endMatrix is looked at by the loop conditions after the
            // run is finished.
            if (TickElapsedSince(&lastPoll, 20) && CheckUserAbort(0)) endMatrix = true;
            // Runs are numbered from 1, and this number goes into the analysis as the run's
            // identity.
            const int32_t run = ++tot.runs;
            {
              char text[32];
              std::snprintf(text, sizeof text, "%02d:%02d", int(run), int(tot.different));
              (*progress)(text);
            }
            if (doAllMode) {
              // Raises the top by a growing fraction of one step, so the slices fall at other
              // heights in each run. With four runs and a step of 1 the offsets are 0, 0.25, 0.5
              // and 0.75. Starting from the saved top keeps them from adding up.
              info.set(OC::kZTop, top + (run - 1) * zStep0 / m.runs());
              const int32_t n = std::max(1, int32_t(std::lround(depth0 / zStep0)));
              // The slice count stays that of the unshifted depth and the step stretches to fit.
              // For levels 10 and 0, a step of 1 and run 3 of 4, the top is 10.5 and the step
              // 1.05.
              step = (info.get(OC::kZTop) - bottom) / n;
              info.set(OC::kCutDepth, step);
              info.set(OC::kDepthStep, step);
            }
            ApplyRunRetractSettings(info);

            NC_LoopGroups groups;
            int16_t status = 0;
            double firstSeconds = 0;
            if (doAllMode) {
              SetRunEngineBits(info, true);
              StoreRunInfo(op, p, info);
              // Both counters are cleared for each run so that the seconds read after it belong to
              // it alone; the totals are added up in tot.
              ResetProfileCounter(kProfileSafetyNet);
              ResetProfileCounter(kProfileTotal);
              const std::clock_t c0 = std::clock();
              status = ComputeRunSlices(op, p, engineMode, passFlag, groups);
              const double ms = ElapsedMs(c0);
              firstSeconds = ms / 1000;
              tot.duzMs += ms;
              const GroupCounts g = CountGroups(groups);
              const double runTotal = GetProfileSeconds(kProfileTotal), runNet = GetProfileSeconds(kProfileSafetyNet);
              doAll << " " << run << "    ToolType " << kind << " D " << 2 * runR << " CR " << runC << " Z Top "
                    << info.get(OC::kZTop) << " Z Bottom " << info.get(OC::kZBottom) << " Z Step " << step
                    << " Slices " << groups.size() << " Tol " << GetOpInfoTolerance(info) << "\n\n"
                    << "                  Total Time " << runTotal << " Net Time " << runNet << " NLoop " << g.loops
                    << " NFeat " << g.features << " Length " << g.length << " Nets " << g.nets;
              // No loops at all marks the line with question marks and makes the summary print its
              // failure banner. Hash marks point out runs in which at least one group was retried.
              if (g.loops == 0) {
                doAll << " ?????????? ";
                tot.failure = true;
              } else if (g.nets > 0) {
                doAll << " ########## ";
              }
              doAll << "\n\n";
              if (g.nets > 0) ++tot.runsWithNets;
              tot.slices += int32_t(groups.size());
              tot.nets += g.nets;
              tot.loops += g.loops;
              tot.features += g.features;
              tot.length += g.length;
              tot.profTotal += runTotal;
              tot.profNet += runNet;
              // Ends the matrix after this run whatever the answer to the question; the answer
              // only decides about the redraw.
              if (g.nets > 300000 || g.loops == 0) {
                endMatrix = true;
                if (!silent) {
                  char text[64];
                  if (g.nets > 3) std::snprintf(text, sizeof text, " MAXED NETS   %d  ", int(g.nets));
                  else std::snprintf(text, sizeof text, " CANNOT GENERATE SLICES ");
                  if (OK_Cancel_Alert(text) || OK_Cancel_Alert(text)) RedrawGeoWindow();
                }
              }
            } else if (compareMode) {
              // The Duz3 pass comes first and its groups are kept. The second pass then runs with
              // the engine bits off and leaves the toolpath those groups are compared with.
              SetRunEngineBits(info, true);
              StoreRunInfo(op, p, info);
              std::clock_t c0 = std::clock();
              status = ComputeRunSlices(op, p, engineMode, passFlag, groups);
              double ms = ElapsedMs(c0);
              firstSeconds = ms / 1000;
              tot.duzMs += ms;
              SetRunEngineBits(info, false);
              StoreRunInfo(op, p, info);
              // With the DUZ3 keyword the baseline is not computed, so only the Duz3 time grows.
              if (status == 0 && !duz3File) {
                NC_LoopGroups discarded;
                c0 = std::clock();
                status = ComputeRunSlices(op, p, engineMode, passFlag, discarded);
                tot.baseMs += ElapsedMs(c0);
              }
            } else {
              // A plain run leaves the engine bits as the operation has them. There is one
              // computation, so its time is added to both sums.
              StoreRunInfo(op, p, info);
              const std::clock_t c0 = std::clock();
              status = ComputeRunSlices(op, p, engineMode, passFlag, groups);
              const double ms = ElapsedMs(c0);
              firstSeconds = ms / 1000;
              tot.duzMs += ms;
              tot.baseMs += ms;
              if (!on(K::kNoDisp))
                for (const auto& g : groups) NC_LGroup_Draw(g.get());
              const GroupCounts g = CountGroups(groups);
              tot.slices += int32_t(groups.size());
              tot.nets += g.nets;
              tot.loops += g.loops;
              tot.features += g.features;
              tot.length += g.length;
            }
            // Only a negative XY offset beyond the accuracy limit moves the shapes; zero and
            // positive values pass through unchanged.
            if (status == 0 && info.get(OC::kXYOffset) < -xAccuracy)
              status = OffsetOpPathShapes(op, info.get(OC::kXYOffset));
            if (status != 0) endMatrix = true;

            // The run report is attempted for every run, failed ones included; the parameters are
            // appended only if it returns true and the keyword is set.
            if (WriteContourRunReport(groups, firstSeconds, op) && on(K::kParam)) AppendContourRunParams(op);

            // After a failure the operation is gone, so the code has to leave the tolerance loop
            // at once; endMatrix then stops the outer loops.
            if (IsOpCreationAborted() || status != 0) {
              ReportSurfaceMachiningError(status);
              deleteRunOp();
              endMatrix = true;
              break;
            }
            if (!duz3File) {
              if (!OpPathHasMoves(op) || testInit) continue;
              // The path is rebuilt from the shapes before it is assembled, and both must be done
              // before the analysis or the finishing below reads it.
              RebuildOpPathFromShapes(op);
              AssembleContourOpPath(op, nullptr, nullptr, nullptr);
            }
            if (compareMode) {
              (*progress)("ANALYZE");
              int32_t bl = 0, bf = 0, dl = 0, df = 0, nets = 0;
              double blen = 0, dlen = 0;
              // Null streams stand for reports that were not opened, so the analysis still returns
              // its counts when no files are written.
              const bool equal = AnalyseContourRun(run, groups, op, bl, bf, blen, dl, df, dlen, nets,
                                                   files ? &result : nullptr, files ? &log : nullptr);
              tot.baseLoops += bl;
              tot.baseFeatures += bf;
              tot.baseLength += blen;
              tot.loops += dl;
              tot.features += df;
              tot.length += dlen;
              tot.nets += nets;
              tot.slices += int32_t(groups.size());
              if (!equal) ++tot.different;
              // The run's parameters go to the log when the results differ or a report was asked
              // for, and to the result file as well only with the dump keyword.
              if (!equal || on(K::kReport)) {
                const double tolNow = GetOpInfoTolerance(info);
                auto block = [&](std::ostream& s) {
                  WriteContourRunBlock(s, kind, 2 * runR, runC, info.get(OC::kZTop), info.get(OC::kZBottom), step,
                                       tolNow, 4);
                };
                block(log);
                if (on(K::kDump)) block(result);
              }
            } else {
              ContourRegionSets context;
              FinishContourToolpath(op, false, context);
              const double runs = std::max(1, tot.runs);
              const std::string text = RunQuestion(tot.baseMs / 1000 / runs, tot.duzMs / 1000 / runs);
              // OK drops this path and goes on to the next run. Cancel, or silent mode without
              // asking, keeps the finished operation and ends everything, so the first such run is
              // also the last.
              if (silent || !OK_Cancel_Alert(text.c_str())) {
                endWholeRun = true;
                endMatrix = true;
                break;
              }
            }
          }
        }
      }
    }
    if (op > 0) progress->pop();
  }
  // The operation the user kept stays in createdOps; summaries, the timing file and the final
  // deletion are all skipped.
  if (endWholeRun) return;

  // Outside do-all the loops never reset these counters, so they cover all the runs; do-all has
  // already summed its own per run.
  if (!on(K::kDoAll)) {
    tot.profTotal = GetProfileSeconds(kProfileTotal);
    tot.profNet = GetProfileSeconds(kProfileSafetyNet);
  }
  if (doAllMode) {
    if (!silent) {
      char text[128];
      std::snprintf(text, sizeof text, " Runs %d NRuns %d   Slices %d NSlices %d ", int(tot.runs),
                    int(tot.runsWithNets), int(tot.slices), int(tot.nets));
      if (OK_Cancel_Alert(text)) RedrawGeoWindow();
    }
    doAll << '\n' << " SUMMARY:    PART NAME: " << part << "    " << AsctimeText(started) << '\n';
    if (tot.failure)
      doAll << '\n'
            << "  #### FAILURE FAILURE FAILURE FAILURE FAILURE FAILURE FAILURE FAILURE FAILURE ####" << "\n\n";
    // Tool, levels and tolerance are the saved input, while the second step value is the one the
    // last run used.
    doAll << "  INPUT: " << " TOOL: Diam " << 2 * R << " CR " << C << "    Z Top " << top << " Z Bot " << bottom
          << " Z Step Des " << depthStep0 << " Z Step " << step << "    Tolerance " << T << "\n\n"
          << "  NUMBER OF: TOOL SIZES " << m.sizes << "   TOLERANCES " << m.tols << "\n\n"
          << "  Number of Runs         " << tot.runs << '\n'
          << "  Number of Runs w/ Nets " << tot.runsWithNets << '\n'
          << "  Number of Slices       " << tot.slices << '\n'
          << "  Number of Nets         " << tot.nets << '\n'
          << "  Number of Loops        " << tot.loops << '\n'
          << "  Number of Features     " << tot.features << '\n'
          << "  Total Time             " << tot.profTotal << '\n'
          << "  Net   Time             " << tot.profNet << '\n'
          << "  Length                 " << tot.length << '\n'
          << '\n'
          << "  NetRuns / Runs         " << Percent(tot.runsWithNets, tot.runs, false) << " %"
          << (tot.runsWithNets > 0 ? "  ############### " : "") << '\n'
          << "  Nets    / Slices       " << Percent(tot.nets, tot.slices, false) << " %" << '\n'
          << "  NetTime / TotalTime    " << Percent(tot.profNet, tot.profTotal, true) << " %" << "\n\n";
  }
  if (!silent) {
    // The lower bound of 1 keeps the averages defined when no run took place.
    const double runs = std::max(1, tot.runs);
    const std::string text = EndQuestion(tot.baseFeatures ? tot.baseMs / 1000 / runs : 0.0, tot.baseFeatures,
                                         tot.features ? tot.duzMs / 1000 / runs : 0.0, tot.features, tot.profNet);
    if (OK_Cancel_Alert(text.c_str())) {
      GetGeoSelectList().Clear(false);
      DeleteComparisonSelection();
      GetGeoSelectList().Clear(true);
    }
  }
  if (on(K::kCompareAll) || on(K::kReport) || on(K::kSummary) || on(K::kDump)) {
    const double depth = top - bottom;
    // The same text goes to both files; times are written with two decimals and the tables of
    // sizes and tolerances with five.
    for (std::ostream* sp : {static_cast<std::ostream*>(&result), static_cast<std::ostream*>(&log)}) {
      std::ostream& s = *sp;
      const double runs = tot.runs > 0 ? tot.runs : 1;
      Fixed(s, 2);
      s << "\n\n" << "***************** SUMMARY ******************** " << "\n\n"
        << (duz3File ? "  comparing DUZ3 to DUZ3 file " : "  comparing DUZ3 to GEN2 ") << "\n\n"
        << " TOTAL RUNS " << tot.runs << " DIFFERENT " << tot.different << "\n\n"
        << "  GEN_BASE  TIME    TOTAL  " << tot.baseMs / 1000 << " AVERAGE " << tot.baseMs / 1000 / runs
        << " number loops " << tot.baseLoops << " number features " << tot.baseFeatures << " length "
        << tot.baseLength << '\n'
        << "  DUZ3      TIME    TOTAL  " << tot.duzMs / 1000 << " AVERAGE " << tot.duzMs / 1000 / runs
        << " number loops " << tot.loops << " number features " << tot.features << " length " << tot.length
        << " nets   " << tot.nets << "\n\n"
        << " NUMBER OF TOOL SIZES " << m.sizes << '\n'
        << " NUMBER OF STEP SIZES " << m.steps << '\n'
        << " NUMBER OF TOLERANCES " << m.tols << '\n'
        << '\n';
      Fixed(s, 5);
      s << " VARIOUS TOOL SIZES     DIAMETER           CORNER RADIUS " << "\n\n";
      for (int32_t i = 0; i < m.sizes; ++i)
        s << "                        " << 2 * (m.r0 + i * m.dr) << "                " << m.c0 + i * m.dc << '\n';
      s << "\n\n" << " VARIOUS Z STEPS       NUMBER SLICES         DELTA Z " << "\n\n";
      for (int32_t j = 0; j < m.steps; ++j) {
        if (on(K::kCompareAll)) {
          const int32_t n = 25 * (j + 1) - 1;
          s << "                        " << n << "                   " << depth / n << '\n';
        } else {
          // step is still 0 when no operation could be made, and the test avoids dividing by it.
          const int32_t n = step > 0 ? int32_t(std::lround(depth / step)) : 0;
          s << "                        " << n << "                   " << step << '\n';
        }
      }
      s << "\n\n" << " VARIOUS TOLERANCES " << "\n\n";
      for (int32_t i = 0; i < m.tols; ++i) s << "           " << m.t0 + i * m.dt << '\n';
    }
  }
  result.close();
  log.close();
  if (doAllMode) doAll.close();
  // A compare run leaves no operation behind. After a failure op is already 0 and this does
  // nothing.
  if (compareMode) deleteRunOp();

  if (on(K::kTime)) {
    const std::time_t now = std::time(nullptr);
    // Appended to, so the timings of successive calls can be read side by side. The heading takes
    // the time of writing, not the start time used in the other reports.
    std::ofstream timing("time_" + part + ".txt", std::ios::out | std::ios::app);
    Fixed(timing, 5);
    WriteContourFileHeader(timing, part, now);
    timing << " ToolType   " << ownKind << " Diameter   " << 2 * R << " Corner Rad " << C << " Z Top\t   " << top
           << " Z Bottom   " << bottom << " Z Step     " << step << " Tolerance  " << T << "\n\n"
           << " number loops    " << tot.loops << '\n'
           << " number features " << tot.features << '\n'
           << " length          " << tot.length << '\n'
           << " nets            " << tot.nets << '\n';
    Fixed(timing, 2);
    WriteProfileReport(&timing);
  }
}
