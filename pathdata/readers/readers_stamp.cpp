#include "pathdata/readers/readers_stamp.h"

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_writer.h"

void CIndexIncStamper::stamp(CFeature& f, int32_t, int32_t) {
  f.u.std_feat.ref.slot = next_index;
  ++next_index;
}

void StampWriteAction::operator()(CFeature& f) {
  action(f);
  if (buffer && *buffer) (*buffer)->add(f);
}
