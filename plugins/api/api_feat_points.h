#pragma once
// Feature point lists: a toolpath element as points spaced along it, each with the tool's frame
// there, for plug-ins that simulate, probe or check toolpaths. The list is the plug-in's; it
// reads it through qv_GetFeatPoint / qv_GetFeatPoint2 and frees it with qv_FeatPointsDelete.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pathdata/steppers/feat_stepper.h"
#include "plugins/api/qv_plugin.h"

struct API_Feature;
class BasicStepper;
class ProgItr;

// One entry as the plug-in interface lays it out: an 8-byte value (the step's parameter value),
// a 16-bit field (0), and the frame row by row (rows x, y, z; columns the X axis, the Y axis,
// the Z (tool) axis and the position).
#pragma pack(push, 1)
struct FeatPointEntry {
  double value;
  int16_t field;
  double frame[3][4];
};
#pragma pack(pop)
static_assert(sizeof(FeatPointEntry) == 106);
static_assert(offsetof(FeatPointEntry, value) == 0 && offsetof(FeatPointEntry, field) == 8 &&
              offsetof(FeatPointEntry, frame) == 10);

struct FeatPointList {
  std::vector<FeatPointEntry> entries;
};

// The element kinds that give points: 1, 2, 3, 5, 12, 16 to 19, 32 to 38 and 44.
bool IsFeatPointKind(int32_t type);
// The step limits of a spacing: no step longer than it, no chord further than it from the element.
FeatStepper::SegParams FeatPointSteps(double spacing);
// Appends the start of the stepper's current step, then the end of every step to the last, each
// with its frame; the stepper ends done.
void AppendStepperPoints(BasicStepper& stepper, FeatPointList& list);

// The element stepped without machine context; false (nothing appended) when no stepper can be
// made for it.
bool SampleFeature(const CFeature& f, double spacing, FeatPointList& list);
// The element of a feature object stepped in its operation's machine context (its CS, wrap
// state and the rotation hint), each frame then placed by the placement when one is given.
// False when no stepper can be made.
bool BuildFeaturePoints(FeatPointList& out, const API_Feature& context, const FeatStepper::SegParams& settings,
                        const trMatrix* placement, const InterpSetInfo* interp, const trRotHint& hint);
// BuildFeaturePoints without placement or interpolation set.
bool MakeFeaturePoints(FeatPointList& out, const API_Feature& context, const FeatStepper::SegParams& settings,
                       const trRotHint& hint);
// The rotation hint of the element's operation, or the default hint without one.
trRotHint FeatRotHint(int16_t op);

// The AXIS MOVE a flow stands at, stepped through the machine from the axis state before it to
// the one after it: the tool of the flow's operation in its work piece, one entry per step.
// -3 (nothing appended) when the flow has no current operation or no work piece, else 0.
int32_t AxisMoveFeaturePoints(const ProgItr& itr, int32_t flow, double spacing, FeatPointList& out);
