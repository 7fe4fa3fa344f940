/*
 * Stamps go into the source reference's slot; StampWriteAction stamps even when there is no
 * buffer, so its numbering still advances.
 */
#include "pathdata/readers/readers_stamp.h"

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_writer.h"

void CIndexStamper::operator()(CFeature& f, int32_t source, int32_t) { f.u.std_feat.ref.slot = source; }

void CIndexIncStamper::operator()(CFeature& f, int32_t, int32_t) {
  f.u.std_feat.ref.slot = next_index;
  ++next_index;
}

void StampWriteAction::operator()(CFeature& f) {
  action(f);
  if (buffer && *buffer) (*buffer)->add(f);
}
