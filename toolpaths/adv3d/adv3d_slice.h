#pragma once
// Sections of a faceted stock solid by the advanced 3-D engine's slice runs: the host sends the
// engine a setup record with the cutter (command 27), runs it (command 16) and hands it the solid
// as an STL file (request 27) and the depths (request 38). The engine streams closed tool-centre
// loops back as an ordinary toolpath (requests 2 to 7, in millimetres); the slice manager groups
// them by level and, at the end, offsets each level back by the tool into the caller's set.
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The answer of a slice run that produced no level (no module, a failed engine, nothing cut).
inline constexpr uint16_t kAdv3DSliceFailed = 0xFFFF;

struct CRgnContainer;
struct trOpInfo;

// The cutter of the tool number with sizes of at least 20 x the geometric tolerance, the
// stick-out and lengths bounded by each other, the corner radius bounded by the tip; a tool of
// type 4 with a draft angle goes as a straight tool (draft 0, tip and shank of the cutting
// diameter).
void FillAdv3DToolRecord(Adv3DSliceToolRecord& out, int32_t tool);
// The setup record of a slice run of that tool, kind and process record.
void FillAdv3DSliceSetup(Adv3DSliceSetup& out, int32_t tool, int32_t kind, const trOpInfo& info);

// Groups the loops of a slice stream by level. Moves come in engine units (millimetres); the
// loops are kept in part units at their level.
class CAdv3DSliceMgr {
 public:
  CAdv3DSliceMgr(int32_t mode, int32_t flip, int32_t kind, double toolOffset, double tolerance);
  ~CAdv3DSliceMgr();
  CAdv3DSliceMgr(const CAdv3DSliceMgr&) = delete;
  CAdv3DSliceMgr& operator=(const CAdv3DSliceMgr&) = delete;

  // Requests 2 to 7 of the stream; the record is the request's (null only for 6 and 7).
  void HandleStream(uint32_t request, const void* record, Adv3DRunRecord* run);
  // Every level in rising order, turned to the kind's direction and offset back by the tool
  // offset, into the output set. The depths are not changed.
  void Collect(CRgnContainer& output, const std::vector<double>& depths);

  bool waiting_ = true;
  TPt3d last_{0, 0, 0};
  double level_offset_ = 0;
  double level_ = 0;
  double key_tolerance_;
  CPath path_;
  PathBuffer buffer_;
  std::map<double, CPathRgn> levels_;
  double tool_offset_;
  double tolerance_;
  int32_t mode_;
  int32_t flip_;
  int32_t kind_;

 private:
  void Add(CFeature f);
  void EndLoop(bool fromPoint);
};

// One slice run, described by the caller (which leaves mode and the manager empty).
struct Adv3DSliceJob {
  int32_t mode = 0;
  int32_t solid = 0;
  int16_t cs = 0;
  int16_t tool = 0;
  const trOpInfo* info = nullptr;
  int32_t kind = 0;
  CRgnContainer* output = nullptr;
  const std::vector<double>* depths = nullptr;
  std::shared_ptr<CAdv3DSliceMgr> manager;

  // The requests of a slice run (1, 2 to 7, 27 and 38); others answer 0.
  int32_t HandleRequest(uint32_t request, void* record, Adv3DRunRecord* run);
};

// The callback of the slice commands: the job of the run record's first pointer answers.
int32_t Adv3DSliceCallback(uint32_t request, void* record, void* context);

// Slices the job's solid: 0 when at least one level region came out; kAdv3DSliceFailed without
// the engine module, when command 16 failed or nothing was cut, the output then untouched.
uint16_t RunAdv3DSlice(Adv3DSliceJob& job, int32_t mode);
