#include "post/flow/post_markers.h"

#include "post/definition/post_tables.h"
#include "post/flow/post_prog_itr.h"

using Korvanex::PostEngine::PostFormPtr;

void ApplyPostMarkerRules(PostProgItr&) {}

bool PostCountsAsEventFeature(const CFeature&, bool) { return false; }

bool IsCollapsedFeature(const CFeature&) { return false; }

void ConvertPostFeature(AxisStateRecord& s) {
  CFeature& f = s.feat.feature;
  const auto& def = PostFormPtr();
  const bool arcThreads = def && def->formInfo.supportArcThreading;
  switch (f.type) {
    case kFeatCircle:
      if (IsCollapsedFeature(f)) f.set_type(kFeatLine);
      break;
    case kFeatSpline:
      // The run outputs splines until its spline switch lands.
      if (IsCollapsedFeature(f)) f.set_type(kFeatLine);
      break;
    case kFeatArcThread:
      if (IsCollapsedFeature(f) || !arcThreads) f.set_type(kFeatThread);
      break;
    default:
      break;
  }
}
