#pragma once
// Marker steps of the posting iterator: the rules that turn a step into a marker step, and the
// non-motion elements at which the post has something to do.
#include <string>

#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"

class PostProgItr;
struct AxisStateRecord;

// Applies the toolpath marker rules to the step just captured: at a toolpath's start and end and
// at each depth, origin or rotation repeat change the step waits on the pending steps behind the
// named markers ("MRK.PI.Toolpath Start", "MRK.PI.Repeat Start" with the repeat's key, ...).
void ApplyPostMarkerRules(PostProgItr& itr);
// Whether a step's non-motion element is an event for the post: a postable element, or an
// operation boundary marker of an operation that starts or ends off the part (only the first
// of an inter-operation move, and never in step loops).
bool PostCountsAsEventFeature(const AxisStateRecord& s, bool eventSinceSync);
bool IsPostableFeature(const CFeature& f);
bool IsOpBoundaryEvent(const AxisStateRecord& s, bool eventSinceSync);
// The four turret markers of a tool change.
bool IsToolChangeMarker(const CFeature& f);
// Utility-tool markers and, for step loops and stepper-style drills, the hole markers.
bool IsUToolOrHoleMarker(const CFeature& f);
// The run's turret axes: the tool-change axis names of the turret groups of the main posting
// iterator's machine tree, collected when a flow of the run starts (a name may repeat) and
// emptied with the iterators.
void CollectTurretAxes();
void CollectTurretAxes(const MachTree::NodePtr& tree);
void ClearTurretAxes();
bool IsTurretAxisName(const std::string& name);
// The element conversions of a captured step (turning arcs, collapsed arcs, splines the run does
// not output, arc threads the post cannot write).
void ConvertPostFeature(AxisStateRecord& s);
// The element kinds ConvertPostFeature may change: a step of any other kind leaves it as it was,
// so a caller may skip the call for it (a step is converted at every feature, mostly a line).
inline bool PostFeatureMayConvert(int32_t type) {
  return type == kFeatCircle || type == kFeatSpline || type == kFeatArcThread;
}
