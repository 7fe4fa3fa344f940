#include "toolpaths/links/rapid_in_approach.h"

#include "pathdata/store/stored_path.h"
#include "toolpaths/links/retract_links.h"

void AddRapidInApproach(double distance, CPath& source, CPath& target) {
  // The approach is the entry from above that the links write; it is placed by the first motion
  // element's start so the markers that set the tool up are still written first.
  PrependEntryFromAbove(distance, source, target);
}
