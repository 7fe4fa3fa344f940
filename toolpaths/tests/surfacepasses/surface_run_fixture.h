#pragma once
// A surfacing run written into the stored path of a test operation: the cut buffers, the
// tolerances, the link and start heights, zig-zag passes in mode 3 without entry moves, a milling
// operation record, the target path and the run's path set; and the reading of the written passes.
#include <gtest/gtest.h>

#include <vector>

#include "document/op_info.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_links.h"
#include "toolpaths/surfacepasses/cut_envelope.h"
#include "toolpaths/surfacepasses/cut_planes.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/surface_passes.h"

class SurfaceRunParts {
 protected:
  void StartRun(double tol) {
    ASSERT_EQ(InitCutBuffers(), 0);
    running_ = true;
    SetGapTolerance(tol);
    SetPathTolerance(tol);
    SetSurfaceLinkHeight(10);
    SetSurfaceStartHeight(20);
    SetEntryMovesOn(false);
    SurfacePassOptions o;
    o.alternate = true;
    SetSurfacePassOptions(o);
    SetSurfaceMode(3);
    info_ = trOpInfo{};
    info_.setMachineType(0);
    info_.setKind(4);
    ASSERT_TRUE(target_.open(2, -1));
    InitVSPathSet(&set_, 1, tol, 0);
  }
  void FinishRun() {
    if (!running_) return;
    FreeVSPathSet(&set_);
    if (target_.is_open()) target_.close();
    FreeCutBuffers();
    SetSurfacePassOptions(SurfacePassOptions{});
    SetSurfaceMode(0);
    running_ = false;
  }
  // A job of the tool shape (0 ball, 1 bull nose) with one tolerance for every kind of face, the
  // floor far below and no box limit, in mode 3.
  static VSJob RunJob(int32_t shape, double radius, double corner, double spacing, double tol) {
    VSJob j;
    InitVSJob(j);
    j.toolShape = shape;
    j.toolRadius = radius;
    j.cornerRadius = corner;
    j.passSpacing = spacing;
    j.cutAngle = 0;
    j.driveTolerance = j.stockTolerance = j.fixtureTolerance = j.checkTolerance = tol;
    j.floorLevel = -100;
    j.limitToBox = 0;
    j.mode = 3;
    return j;
  }
  // The pass elements of the written path (of the type, link kind 1) grouped into passes at the
  // connect markers; also whether the path starts with the approach.
  std::vector<std::vector<CFeature>> Passes(bool* approachFirst, int32_t type = kFeatLine) {
    std::vector<std::vector<CFeature>> out(1);
    bool inMoves = false;
    for (int32_t i = 0; i < target_.count(); ++i) {
      CFeature f;
      target_.get(i, f);
      if (i == 0) *approachFirst = f.type == kFeatCTool && f.u.ctool.code == StartEntryCT;
      if (f.type == kFeatCTool) {
        if (f.u.ctool.code == ConnectStartCT) out.emplace_back();
        inMoves = f.u.ctool.code == StartEntryCT || f.u.ctool.code == RetractStartCT;
        if (f.u.ctool.code == EndEntryCT) inMoves = false;
        continue;
      }
      if (i < 3 || inMoves) continue;  // the approach
      if (f.type == type && f.nibble(3) == 1) out.back().push_back(f);
    }
    return out;
  }
  trOpInfo info_;
  CPath target_;
  VSPathSet set_;
  bool running_ = false;
};
