#pragma once
// Process geometry holders: the geometry a process machines, in one form whatever its source
// (chained wireframe shapes, solid profile slices, markers). A holder is a snapshot taken when
// it is built; items are counted from 0 and each has a side, a path, a start point and the
// reference (CProcGeoID) the operation made for it keeps in its record head.
//
// Holders come in pairs: the primary holds what the process machines, the secondary the
// wireframe shapes selected beside slices or markers (empty otherwise). An empty holder is a
// plain CProcGeo.
#include <cstdint>
#include <memory>
#include <vector>

#include "document/op_setters.h"
#include "platform/types.h"
#include "platform/vecmat.h"

class CPath;
class CPathRgn;
class trPockShapes;
struct trOpInfo;
struct trShape;
struct trShapeRec;

class CProcGeo {
 public:
  virtual ~CProcGeo() = default;
  virtual int32_t GetCount() const { return 0; }
  // 0 or 1: the two sides of the chain; 2: none (the tool runs on the geometry).
  virtual int32_t GetSide(int32_t /*i*/) { return 2; }
  // Appends item i's elements (in the current path CS) to path and returns it.
  virtual CPath& GetPath(int32_t /*i*/, CPath& path) { return path; }
  // The item's start point in the current path CS; false when none was produced.
  virtual bool GetStartPt(int32_t /*i*/, TPt3d& /*pt*/) { return false; }
  // Writes the kind and the entity id and the fields of its kind; the others keep the
  // caller's values.
  virtual CProcGeoID& GetID(CProcGeoID& id, int32_t /*i*/) {
    id.kind = 0;
    id.entity = 0;
    return id;
  }

  // The items as the region's loops at its height: the region's path and shapes are dropped
  // first, empty items add no shape, and the shapes are oriented (policy 0) at the end.
  CPathRgn& FillRegion(CPathRgn& region);

  // Loads item i as shape i of the set (a default shape is added when the set has fewer),
  // appended to the set's path at the record's level height and marked done. The loop is
  // reversed when (the record's direction flag is clear) equals ((the shape is outer) differs
  // from its done flag): new outer shapes turn when the flag is clear, islands when it is set.
  void LoadShapesAtZ(const trOpInfo& info, trPockShapes& set);
};
// The Z of item i's start point; 0 when the holder gives none.
double GetProcGeoStartZ(CProcGeo& holder, int32_t i);

using ProcGeoPtr = std::shared_ptr<CProcGeo>;

// Options of a shape holder, as one record.
struct ShapeProcGeoOptions {
  int32_t closedOnly = 1;     // 1: only closed chains become shapes
  int32_t fromSelection = 1;  // 1: built from the selection; otherwise a copy of the shape list
  int32_t noOuterSquare = 1;  // 0: an outer square follows the shapes (from the selection only)
  double tolerance = 0;       // paths are resegmented with it
};

// Wireframe shapes (206-byte shape records), with the outer square as the last item when one
// was asked for and at least one shape was built.
class CSelShapesProcGeo : public CProcGeo {
 public:
  explicit CSelShapesProcGeo(const ShapeProcGeoOptions& options);
  ~CSelShapesProcGeo() override;
  CSelShapesProcGeo(const CSelShapesProcGeo&) = delete;
  CSelShapesProcGeo& operator=(const CSelShapesProcGeo&) = delete;

  int32_t GetCount() const override { return count_; }
  int32_t GetSide(int32_t i) override;
  CPath& GetPath(int32_t i, CPath& path) override;
  bool GetStartPt(int32_t i, TPt3d& pt) override;
  CProcGeoID& GetID(CProcGeoID& id, int32_t i) override;
  bool has_outer_square() const { return square_ != nullptr; }
  // A copy of shape record i (not the outer square); false outside.
  bool record(int32_t i, trShapeRec& out) const;

 protected:
  // For geometries that prune the shape list after it was built.
  int16_t& shape_count() { return count_; }
  Handle& shape_handle() { return shapes_; }
  // Drops the outer square, lowering the count by one; nothing without one.
  void drop_outer_square();

 private:
  bool is_square(int32_t i);

  ShapeProcGeoOptions options_;
  int16_t count_ = 0;
  Handle shapes_ = nullptr;
  std::unique_ptr<CPath> square_;  // the outer square at the highest shape start Z
};

// Selected solid profile paths (slices) of the profiler, in profiler order; -1 stands for the
// outer square.
class CSelSliceProcGeo : public CProcGeo {
 public:
  // Filter mode 0 none, 1 or 2 (FilterByNesting); raw: paths as the profiler holds them.
  CSelSliceProcGeo(int32_t filterMode, int32_t raw, double tolerance);
  int32_t GetCount() const override { return int32_t(list_.size()); }
  int32_t GetSide(int32_t i) override;
  CPath& GetPath(int32_t i, CPath& path) override;
  bool GetStartPt(int32_t i, TPt3d& pt) override;
  CProcGeoID& GetID(CProcGeoID& id, int32_t i) override;
  // Slices nested as cavities (even depths direction 0, odd depths 1) keep the list; slices
  // outlining material (even depths 1, odd depths 0) get the outer square (mode 1) or lose
  // their outermost slices (mode 2); mixed directions empty the list.
  void FilterByNesting(int32_t mode);
  const std::vector<int32_t>& list() const { return list_; }

 private:
  int32_t raw_;
  double tolerance_;
  std::vector<int32_t> list_;
};

// The outer square: four lines through (-8000, -8000), (-8000, 8000), (8000, 8000),
// (8000, -8000) and back (clockwise seen from +Z) at z, appended to path.
void AppendOuterSquare(CPath& path, double z);

// ---- Builders: each resets both holders -------------------------------------------------------
void MakeProcessProcGeo(int16_t p, ProcGeoPtr& primary, ProcGeoPtr& secondary);
void MakeProcessListProcGeo(ProcGeoPtr& primary, ProcGeoPtr& secondary);
void MakeContourProcGeo(double tolerance, ProcGeoPtr& primary, ProcGeoPtr& secondary);
void MakeContourProcGeoForProcess(int16_t p, ProcGeoPtr& primary, ProcGeoPtr& secondary);
void MakePocketProcGeo(int32_t outerSquare, double tolerance, ProcGeoPtr& primary,
                       ProcGeoPtr& secondary);
void MakePocketProcGeoForProcess(int16_t p, ProcGeoPtr& primary, ProcGeoPtr& secondary);
// With markers the secondary holder is left as the caller passed it.
void MakeLatheProcGeo(ProcGeoPtr& primary, ProcGeoPtr& secondary);
// The marker holder when the profiler has markers, else every selected profile path raw.
ProcGeoPtr MakeProfilerProcGeo();

// A builder that stands in for MakeProcessProcGeo (a test's holders, or a module's own source of
// geometry); null restores the ordinary builders. Returns the previous one.
using ProcessGeometryBuilder = void (*)(int16_t p, ProcGeoPtr& primary, ProcGeoPtr& secondary);
ProcessGeometryBuilder SetProcessGeometryBuilder(ProcessGeometryBuilder builder);

// The two holders of process p (MakeProcessProcGeo, or the installed builder; 0: the process
// list as a whole). Neither comes back null.
void BuildProcessGeometry(int16_t p, ProcGeoPtr& primary, ProcGeoPtr& secondary);
// The primary holder of process p, as the face-mill creator takes it (null: none).
ProcGeoPtr MakeProcessGeometry(int16_t p);
// Items of both holders built for the process list as a whole.
int32_t CountCurrentProcGeoItems();
int32_t CountContourProcGeoItems();
int32_t CountPocketProcGeoItems();

// ---- Process-list tests ----------------------------------------------------------------------
bool UseSliceGeometry();
bool PocketSlicesUseBoundary();
uint8_t GetPocketBoundaryFlag();

// The multi-Z process geometry at one level Z: the selected shapes (closed chains) that still
// lie above the level by more than the part tolerance, less those that lie inside the outline
// of a lower shape; with the add-boundary flag the outer square follows, while any shape is
// left. Everything else is the selected shapes' geometry.
class CMultiZProcGeo : public CSelShapesProcGeo {
 public:
  // bottom: the level Z; stock_solid: the add-boundary flag.
  CMultiZProcGeo(int16_t process, double bottom, bool stock_solid);
  bool has_geometry() const { return GetCount() > 0; }
  double bottom() const { return bottom_; }

  // For every level region i: shape i of the list (added when missing) spans the region's loop
  // appended to path.
  void append_region_paths(std::vector<std::shared_ptr<trShape>>& shapes, CPath& path);

 protected:
  int16_t process_;
  double bottom_;
  bool stock_solid_;
};

// Removes record i of the n records of a shape handle: the later ones move down; the handle
// shrinks when n - 1 is a multiple of 16 and is disposed (null) when none is left. The caller
// lowers its count.
void RemoveShapeRecord(int32_t i, int32_t n, Handle& shapes);
