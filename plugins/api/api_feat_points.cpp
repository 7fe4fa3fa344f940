/*
 * Samples toolpath elements into lists of tool frames and hands them to plug-ins. A create call
 * finds the element, settles the spacing and builds a stepper, which AppendStepperPoints runs to
 * its end. The creators ending in 2 step the element in its operation's machine context, and the
 * iterator one steps an axis move between two machine states; the others step the bare element. A
 * list is held by a unique_ptr until HandOut releases it, so a failed call frees it and leaves the
 * caller's pointer null. From then on the plug-in owns it and must delete it.
 */
#include "plugins/api/api_feat_points.h"

#include <cstring>
#include <memory>
#include <new>

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/steppers/axis_state_stepper.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_feature.h"

// The creators test this before they build a stepper and answer -3 for other kinds.
// qv_CreateProgItrFeatPoints2 takes axis moves aside before the test is reached.
bool IsFeatPointKind(int32_t type) {
  switch (type) {
    case 1: case 2: case 3: case 5: case 12: case 16: case 17: case 18: case 19:
    case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 44:
      return true;
    default:
      return false;
  }
}

// One number sets both limits, so a smaller spacing also tightens the fit to a curved element, not
// just the step length.
FeatStepper::SegParams FeatPointSteps(double spacing) {
  FeatStepper::SegParams s;
  s.tol = spacing;
  s.max_step = spacing;
  return s;
}

namespace {

// The frame is copied as bytes because the packed entry holds it at offset 10, where a double is
// not aligned. It relies on the matrix storing its rows in the entry's order.
void AppendFrame(double value, const trMatrix& frame, FeatPointList& list) {
  FeatPointEntry e{};
  e.value = value;
  e.field = 0;
  std::memcpy(e.frame, frame.m, sizeof e.frame);
  list.entries.push_back(e);
}

// Multiplies the placement from the left onto each frame from index `from` on, treating both as 3
// x 4 matrices with an implied last row 0 0 0 1.
void PlaceFrames(FeatPointList& list, size_t from, const trMatrix& placement) {
  for (size_t i = from; i < list.entries.size(); ++i) {
    double (&f)[3][4] = list.entries[i].frame;
    // Each result needs all three rows of the old column, so the product is built aside and copied
    // back when complete.
    double out[3][4];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) {
        double v = 0;
        for (int k = 0; k < 3; ++k) v += placement.m[r][k] * f[k][c];
        // Only the position column takes the shift; the axes are turned but not moved. With a pure
        // shift of 10 in x, a position x of 5 becomes 15 and the axis columns stay the same.
        out[r][c] = c == 3 ? v + placement.m[r][3] : v;
      }
    std::memcpy(f, out, sizeof out);
  }
}

}  // namespace

void AppendStepperPoints(BasicStepper& stepper, FeatPointList& list) {
  // The start is taken once and every step then adds its end, so 3 steps give 4 entries. A place
  // without a frame adds nothing, which makes the list shorter.
  if (const trMatrix* f = stepper.start_frame()) AppendFrame(stepper.start_value(), *f, list);
  while (!stepper.at_end()) {
    // Must be read before next(), which moves the stepper off this step.
    if (const trMatrix* f = stepper.end_frame()) AppendFrame(stepper.end_value(), *f, list);
    stepper.next();
  }
}

bool SampleFeature(const CFeature& f, double spacing, FeatPointList& list) {
  std::shared_ptr<FeatStepper> s = MakeFeatStepper(f, FeatPointSteps(spacing));
  if (!s) return false;
  AppendStepperPoints(*s, list);
  return true;
}

bool BuildFeaturePoints(FeatPointList& out, const API_Feature& context, const FeatStepper::SegParams& settings,
                        const trMatrix* placement, const InterpSetInfo* interp, const trRotHint& hint) {
  PIFeature pf;
  pf.feat.assign(context.feat);
  pf.op.op = context.context;
  // The feature object holds its CS numbers by pointer; a null one counts as 0.
  pf.cs[0] = context.cs ? *context.cs : 0;
  pf.cs[1] = context.tool_cs ? *context.tool_cs : 0;
  pf.wrapped = context.wrap != 0;
  pf.wrap_cs = pf.cs[0];
  pf.wrap_radius = context.wrap_value;
  std::shared_ptr<FeatStepper> s = MakeMachFeatStepper(pf, settings, nullptr, interp, hint);
  if (!s) return false;
  // Marks where the new entries begin, so that entries already in the list are not placed again.
  const size_t first = out.entries.size();
  AppendStepperPoints(*s, out);
  if (placement) PlaceFrames(out, first, *placement);
  return true;
}

bool MakeFeaturePoints(FeatPointList& out, const API_Feature& context, const FeatStepper::SegParams& settings,
                       const trRotHint& hint) {
  return BuildFeaturePoints(out, context, settings, nullptr, nullptr, hint);
}

trRotHint FeatRotHint(int16_t op) {
  static_assert(sizeof(trRotHint) == 42, "the operation record's hint bytes");
  trRotHint hint;  // preference 4, direction 3, no limits
  // The operation's hint is written straight over the struct's bytes, which is why its size is
  // asserted above. Without a usable operation the default hint stays.
  if (op > 0 && GetOpStatus(op) != 0) GetOpRotHint(op, reinterpret_cast<uint8_t*>(&hint));
  return hint;
}

int32_t AxisMoveFeaturePoints(const ProgItr& itr, int32_t flow, double spacing, FeatPointList& out) {
  const int16_t op = itr.GetCurOp(flow);
  const int32_t wp = itr.GetFlowWP(flow);
  // Tested before the machine tree is copied and before anything is appended.
  if (op <= 0 || wp <= 0) return -3;
  // The stepper sets the axes of the tree it walks: a copy keeps the iterator's machine as it is.
  MachTree::NodePtr tree = itr.GetTree() ? MachTree::CopyTree(itr.GetTree()) : nullptr;
  const MachTree::NodeID tool{MachTree::NodeID::Tool, {itr.GetFlowTool(flow), 0}};
  const MachTree::NodeID piece{MachTree::NodeID::Part, {wp, 0}};
  AxisStateStepper s(itr.GetPrevAxisState(), itr.GetAxisState(), tree, tool, piece, spacing);
  AppendStepperPoints(s, out);
  return 0;
}

namespace {

// Every creator hands out a list only on success; the caller's pointer is null before anything
// else happens.
int32_t HandOut(std::unique_ptr<FeatPointList> list, FeatPointList** out) {
  *out = list.release();
  return 0;
}

// A spacing of zero or less asks for the default of the feature's operation and element type, so
// the feature's context should be set before this is called.
double SpacingFor(const API_Feature& f, double spacing) {
  return spacing > 0 ? spacing : OpDefaultSpacing(f.context, f.feat.type);
}

int32_t ReadFeatPoint(const FeatPointList* list, int32_t i, double* position, double* value, double* zAxis,
                      double* xAxis) {
  if (!list) return -1;
  if (i < 0 || size_t(i) >= list->entries.size()) return -2;
  const FeatPointEntry& e = list->entries[size_t(i)];
  // Takes the frame by columns: 3 is the position, 2 the Z axis, 0 the X axis. The Y axis in
  // column 1 is not handed out.
  for (int r = 0; r < 3; ++r) {
    if (position) position[r] = e.frame[r][3];
    if (zAxis) zAxis[r] = e.frame[r][2];
    if (xAxis) xAxis[r] = e.frame[r][0];
  }
  // Entries are 106 bytes apart, so the value of entry 1 starts at byte 106, off the 8-byte grid;
  // a byte copy does not depend on alignment.
  if (value) std::memcpy(value, &e.value, sizeof e.value);
  return 0;
}

}  // namespace

extern "C" {

int32_t qv_CreateFeatPoints(const API_Feature* feature, double spacing, FeatPointList** list) {
  if (list) *list = nullptr;
  if (!feature || !list) return -1;
  if (!IsFeatPointKind(feature->feat.type)) return -3;
  auto made = std::make_unique<FeatPointList>();
  // On failure the unique_ptr drops the list, and the caller's pointer is still null from the
  // first line.
  if (!SampleFeature(feature->feat, SpacingFor(*feature, spacing), *made)) return -3;
  return HandOut(std::move(made), list);
}

int32_t qv_CreateFeatPoints2(const API_Feature* feature, double spacing, FeatPointList** list) {
  if (list) *list = nullptr;
  if (!feature || !list) return -1;
  if (!IsFeatPointKind(feature->feat.type)) return -3;
  auto made = std::make_unique<FeatPointList>();
  if (!MakeFeaturePoints(*made, *feature, FeatPointSteps(SpacingFor(*feature, spacing)),
                         FeatRotHint(feature->context)))
    return -3;
  return HandOut(std::move(made), list);
}

int32_t qv_CreateOpFeatPoints(int32_t op, int32_t index, double spacing, FeatPointList** list) {
  if (list) *list = nullptr;
  // The range is tested before the number is narrowed to 16 bits; 65537 would otherwise name
  // operation 1.
  if (op < 1 || op > 32767 || GetOpStatus(int16_t(op)) != 2 || index < 0) return -1;
  CPath path;
  OpenStoredPathIfAny(path, GetOpDataIndex(int16_t(op)), kOpPathToolpath);
  if (index >= path.count()) return -1;
  API_Feature f;
  if (!path.get(index, f.feat)) return -1;
  // The stored element does not bring its operation along here; SpacingFor needs it to find the
  // default spacing.
  f.context = int16_t(op);
  return qv_CreateFeatPoints(&f, spacing, list);
}

int32_t qv_CreatePathFeatPoints(void* path, int32_t index, double spacing, FeatPointList** list) {
  if (list) *list = nullptr;
  if (!path) return -1;
  CPath& p = *static_cast<CPath*>(path);
  if (index < 0 || index >= p.count()) return -1;
  API_Feature f;
  if (!p.get(index, f.feat)) return -1;
  return qv_CreateFeatPoints(&f, spacing, list);
}

int32_t qv_CreateProgItrFeatPoints(void* progItr, int32_t flow, double spacing, FeatPointList** list) {
  if (list) *list = nullptr;
  const ProgItr* itr = progItr ? *static_cast<ProgItr* const*>(progItr) : nullptr;
  if (!itr) return -1;
  API_Feature f;
  if (!GetFlowFeature(itr, flow, f)) return -2;
  return qv_CreateFeatPoints(&f, spacing, list);
}

int32_t qv_CreateProgFeatPoints(void* progItr, double spacing, FeatPointList** list) {
  return qv_CreateProgItrFeatPoints(progItr, 1, spacing, list);
}

int32_t qv_CreateProgItrFeatPoints2(void* progItr, int32_t flow, double spacing, FeatPointList** list) {
  if (list) *list = nullptr;
  const ProgItr* itr = progItr ? *static_cast<ProgItr* const*>(progItr) : nullptr;
  if (!itr) return -1;
  API_Feature f;
  if (!GetFlowFeature(itr, flow, f)) return -2;
  // An axis move is stepped from the previous to the current axis state of the iterator, so it
  // leaves the element route here.
  if (f.feat.type != kFeatAxisMove) return qv_CreateFeatPoints2(&f, spacing, list);
  // The other branch leaves this test to qv_CreateFeatPoints2; this one stores through the pointer
  // itself.
  if (!list) return -1;
  auto made = std::make_unique<FeatPointList>();
  const int32_t r = AxisMoveFeaturePoints(*itr, flow, SpacingFor(f, spacing), *made);
  if (r != 0) return r;
  return HandOut(std::move(made), list);
}

int32_t qv_FeatPointsCount(const FeatPointList* list, int32_t* count) {
  if (!list) return -1;
  if (!count) return -2;
  *count = int32_t(list->entries.size());
  return 0;
}

int32_t qv_GetFeatPoint(const FeatPointList* list, int32_t i, double* position, double* value) {
  return ReadFeatPoint(list, i, position, value, nullptr, nullptr);
}

int32_t qv_GetFeatPoint2(const FeatPointList* list, int32_t i, double* position, double* value, double* zAxis,
                         double* xAxis) {
  return ReadFeatPoint(list, i, position, value, zAxis, xAxis);
}

int32_t qv_FeatPointsDelete(FeatPointList* list) {
  if (!list) return -1;
  // Frees the entries too. The caller's pointer is not cleared and must not be used again.
  delete list;
  return 0;
}

}  // extern "C"
