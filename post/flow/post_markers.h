#pragma once
// Marker steps of the posting iterator: the rules that turn a step into a marker step, and the
// non-motion elements at which the post has something to do.
#include "pathdata/elements/feature.h"

class PostProgItr;
struct AxisStateRecord;

// Applies the toolpath marker rules to the step just captured: at a toolpath's start and end and
// at each depth, origin or rotation repeat change the step waits on the pending steps behind the
// named markers ("MRK.PI.Toolpath Start", "MRK.PI.Repeat Start" with the repeat's key, ...).
void ApplyPostMarkerRules(PostProgItr& itr);
// A postable non-motion element, or an operation boundary marker that counts (only the first of
// an inter-operation move counts once eventSinceSync is set). Not built yet: false.
bool PostCountsAsEventFeature(const CFeature& f, bool eventSinceSync);
// An arc or spline so short that the post writes it as a line. Not built yet: false.
bool IsCollapsedFeature(const CFeature& f);
// The element conversions of a captured step (turning arcs, collapsed arcs, splines the run does
// not output, arc threads the post cannot write).
void ConvertPostFeature(AxisStateRecord& s);
