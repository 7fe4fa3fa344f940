#pragma once
// The material the Duz3 engine's cutter can reach: the part and stock bodies cut down to boxes
// around the part's selected faces (grown by the reach) and split into disjoint lumps, each of
// which becomes one tessellation record.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pathdata/intervals/interval_lists.h"
#include "solids/bi/body_interface.h"

class NC_Tool;
struct trOpInfo;

enum : uint16_t { kSolidBodyOutline = 256 };  // the solid outline entry of the Duz3 driver

// A shared reference to one solid body. The lumps, cut pieces and imprinted copies a run makes
// are temporary solids in the CS of the body they came from, gone with their last holder.
class SolidBodyRef {
 public:
  struct Record {
    CBiId body{0};
    int32_t solid = 0;
    uint16_t flags = 0;
    int16_t cs = 0;  // the solid's CS; 0 for a body made for the run
    bool owned = false;  // a temporary solid: removed, body and all, with the last holder
    ~Record();
  };
  SolidBodyRef() = default;
  static SolidBodyRef OfBody(CBiId body, uint16_t flags = 0);
  // A reference to solid `solid` of the current solid group (not owned): its body and CS as the
  // solid table holds them now; flag 1 as the face gathering makes them.
  static SolidBodyRef OfSolid(int32_t solid, uint16_t flags = 1);
  // The body entered as a new temporary solid of the current solid group in CS cs (its history
  // record the auxiliary kind), owned: when the last holder lets go the solid leaves the table
  // and the body is destroyed. A table that cannot take it leaves solid 0, the body still owned.
  static SolidBodyRef Temporary(CBiId body, int16_t cs, uint16_t flags = 1);
  bool owned() const { return rec_ && rec_->owned; }
  int32_t solid() const { return rec_ ? rec_->solid : 0; }
  int16_t cs() const { return rec_ ? rec_->cs : 0; }
  explicit operator bool() const { return bool(rec_); }
  CBiId body() const { return rec_ ? rec_->body : CBiId{0}; }
  uint16_t flags() const { return rec_ ? rec_->flags : 0; }
  // The same record (a shared reference, not a copy of the body).
  bool same(const SolidBodyRef& o) const { return rec_ == o.rec_; }

  // The body's disjoint lumps appended to out, each face selected again as it was; a body of
  // one lump appends the reference itself. A split that fails or gives nothing appends the body
  // itself, unsplit, so that no material goes missing. Modeller errors and progress are
  // silenced for the call and restored on every way out.
  static void SplitLumps(const SolidBodyRef& ref, std::vector<SolidBodyRef>& out);
  // For each box of regions in order, each lump of the body cut to that box and split again,
  // appended to out: a lump in two boxes gives a piece for each. 0, or -5256 when the user
  // stops.
  static int ClipToRegions(const SolidBodyRef& ref, const BoxList& regions, std::vector<SolidBodyRef>& out);
  // False when the reference has no body or the region does not touch the body's box in XY;
  // out is the reference itself when the region holds the box, else the body cut to the
  // region's first box.
  static bool ClipToRegion(const SolidBodyRef& ref, const BoxList& region, SolidBodyRef& out);
  // The body replaced by a copy with its shadow edges along the operation axis imprinted (the
  // current operation CS; the body seen in its own CS). No copy leaves the reference alone.
  static void ImprintShadows(SolidBodyRef& ref);
  static void ImprintAllShadows(std::vector<SolidBodyRef>& list);

 private:
  std::shared_ptr<Record> rec_;
};

// More than one topology or more than one solid region.
bool BodyHasSeveralLumps(CBiId body);

// The services the collection calls in other subsystems. Each answers as stated until its
// subsystem registers the real call; an empty hook of the first three calls the face
// information's own service (GetProcessSolidRefs, MarkFaceSelection, GetSelectedFaceBoxes).
struct Duz3BodyHooks {
  // The part and stock bodies of the process (no fixtures).
  std::function<void(std::vector<SolidBodyRef>& part, std::vector<SolidBodyRef>& stock)> collectBodies;
  // Stock faces deselected, part faces selected as the face selection list says.
  std::function<void(const std::vector<SolidBodyRef>& part, const std::vector<SolidBodyRef>& stock)> prepareBodies;
  // The box of every selected part face grown by reach, merged into regions.
  std::function<void(const std::vector<SolidBodyRef>& part, double reach, BoxList& regions)> reachRegions;
  // The body intersected with a block of the box; null when the block or the intersection
  // fails (a copy then goes on). Default: the body cut by a tall block over the box
  // (`ClipSolid`).
  std::function<CBiId(CBiId body, const CBox3d& box)> clipToBox;
  // The user's stop: true stops. Default: the kernel's stop poll (`NC_PollUserStop`).
  std::function<bool()> stopPoll;
  // A copy of the body, which lies in solidCS, with the edges of its shadow along -Z of viewCS
  // imprinted, its faces selected as the body's were; null when none was made. Default: the
  // body unchanged.
  std::function<CBiId(CBiId body, int16_t solidCS, int16_t viewCS)> imprintShadows;
  static Duz3BodyHooks& Get();
};

// The cutter's reach plus the cut tolerance, with the allowances of a mill pocket (kind 2) or
// contour (kind 1, the larger of the allowance and the alternate one).
double Duz3ReachDistance(const NC_Tool& cutter, const trOpInfo& info);
// Both lists emptied, then filled with the lumps of the part and of the stock bodies inside
// the reach regions of the part's selected faces. 0, or -5256 when the user stops.
int Duz3CollectBodies(double reach, std::vector<SolidBodyRef>& partLumps, std::vector<SolidBodyRef>& stockLumps);
