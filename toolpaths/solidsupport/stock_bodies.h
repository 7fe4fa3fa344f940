#pragma once
// Stock solids of work pieces built in the modeller: from the work piece's stored stock profile
// (extruded over the stock's height, revolved for turned stock, or stacked from its regions), or
// else from its stock box (a block, or a cylinder for round stock). Each is a temporary
// auxiliary solid of type stock that goes again with the last holder of its handle.
#include <cstdint>
#include <memory>

#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"

class CPath;
struct CRgnContainer;
class CPathRgn;
class CPathReader;

// A solid of the part held for a run: while it owns the solid, letting go frees the solid's
// slot, and its body with it when destroyBody is set. Keep leaves the solid in the part.
class AuxSolid {
 public:
  AuxSolid(int32_t solid, bool destroyBody) : solid_(solid), owner_(true), destroyBody_(destroyBody) {}
  ~AuxSolid();
  AuxSolid(const AuxSolid&) = delete;
  AuxSolid& operator=(const AuxSolid&) = delete;
  int32_t Solid() const { return solid_; }
  bool Owner() const { return owner_; }
  void Keep() { owner_ = false; }

 private:
  int32_t solid_;
  bool owner_;
  bool destroyBody_;
};

// The body as a new solid with an empty name in CS cs, its history the auxiliary kind; empty
// when the table takes no more solids (the body is then destroyed when destroyBody is set).
std::shared_ptr<AuxSolid> AddAuxiliarySolid(CBiId body, int16_t cs, bool destroyBody);

// The modeller's error and progress reports off for the life of the scope (also when a call
// in it throws), the former states put back in the reverse order.
class ModellerQuiet {
 public:
  ModellerQuiet();
  ~ModellerQuiet();
  ModellerQuiet(const ModellerQuiet&) = delete;
  ModellerQuiet& operator=(const ModellerQuiet&) = delete;

 private:
  int error_, progress_;
};

// What a body builder gives: the body (0 when none was made) and the CS it lies in.
struct StockBody {
  CBiId body{};
  int16_t cs = 0;
};

// The stock of work piece wp from its stock profile when that builds, else the default stock;
// a solid of type stock. Empty when neither could be made.
std::shared_ptr<AuxSolid> MakeStockBody(int32_t wp);
// The stock from wp's stored stock profile alone: empty when wp has none, its workgroup is
// missing or the build fails.
std::shared_ptr<AuxSolid> MakeProfileStockBody(int32_t wp);
// A cylinder for round stock, a block otherwise, from wp's stock box.
std::shared_ptr<AuxSolid> MakeDefaultStock(int32_t wp);

StockBody MakeBlockStock(int32_t wp);
StockBody MakeCylinderStock(int32_t wp);
// The body of wp's stock profile (its stored path, workgroup and CS), without a solid; none when
// wp has no usable profile.
StockBody StockProfileBody(int32_t wp);
StockBody ExtrudeStockProfile(int16_t wg, int16_t profileCS, int32_t wp);
StockBody RevolveStockProfile(int16_t wg, int16_t profileCS, int32_t wp);
StockBody StackStockRegions(int16_t wg, int16_t profileCS, int32_t wp, CRgnContainer& set);
// One region's slab from base down (or up) to the region's height: its first shape the outline,
// the others holes. False when no body came out.
bool RegionSlab(CBiId* out, CPathRgn& region, int16_t profileCS, int16_t stockCS, double base);

// The line the revolved stock turns about; an element lies on it when its end is closer than
// the tolerance (squared here).
struct AxisLine {
  TPt3d point{0, 0, 0};
  TPt3d direction{0, 0, 1};
  double toleranceSq = 5e-5 * 5e-5;
};
// A closed profile becomes its open chain off the axis: from the first element that leaves the
// axis to the first that comes back to it. Any other path is left as it is.
void TrimProfileToAxis(CPath& path, const AxisLine& axis);

// op 1 unites, op 3 takes the tool from the target; both inputs are destroyed either way.
CBiId BooleanAndDestroy(int op, CBiId target, CBiId tool);
// The first `shapes` shapes of the current shape list extruded along z by length (part units).
CBiId ExtrudeShapeList(double length, int shapes);
// The reader's range as the modeller's shape list, one shape per loop, its elements in CS cs;
// the number of shapes.
int AddShapeList(CPathReader& reader, int16_t cs);

// The plug-ins' forms (their exports call these). The default stock body of wp: -1 for a null out, -2 for a work piece that does
// not exist, 253 when no solid could be made; 0 with *out a new holder of the solid. The holder
// goes with delete.
int32_t MakeDefaultStockBody(int32_t wp, std::shared_ptr<AuxSolid>** out);
// wp's stock solid from its profile, kept in the part: 0 with its number in *solid, else -1.
int32_t StockBodyFromProfile(int32_t wp, int32_t* solid);
