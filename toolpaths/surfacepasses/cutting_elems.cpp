#include "toolpaths/surfacepasses/cutting_elems.h"

#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/plugin_path_calls.h"

namespace {

template <class Test>
int32_t Search(CLoopReader& reader, const Test& test, CFeature& buffer) {
  if (reader.at_end()) return -1;
  for (;;) {
    // A path reader copies into the buffer and hands the buffer back; another reader kind may
    // hand back an element of its own, which is the one to test.
    const CFeature& f = reader.current(buffer);
    if (test(f)) return reader.index();
    reader.next();
    if (reader.at_end()) return -1;
  }
}

}  // namespace

bool IsCuttingElem::operator()(const CFeature& f) const {
  // The whole attribute word, read as a word even for an element without attribute fields.
  return IsPositionalElemKind(f.type) && (uint32_t(f.u.std_feat.attr) & 0x800u) == 0;
}

bool IsCuttingElemBeyond::operator()(const CFeature& f) const {
  if (!IsCuttingElem{}(f)) return false;
  const TPt3d s = f.start(), e = f.end();
  const double d[3] = {s.x - e.x, s.y - e.y, s.z - e.z};
  for (double v : d) {
    if (!(tolerance >= std::fabs(v))) return true;
  }
  return false;
}

int32_t FindNextElem(CLoopReader& reader, const IsCuttingElem& test, CFeature& buffer) {
  return Search(reader, test, buffer);
}

int32_t FindNextElem(CLoopReader& reader, const IsCuttingElemBeyond& test, CFeature& buffer) {
  return Search(reader, test, buffer);
}
