#pragma once
// Offset roughing pieces: the extended profile region that is offset pass by pass, and the
// stamper that gives corner arcs made at profile elements the profile's move class.
#include <cstdint>

#include "pathdata/readers/readers_stamp.h"

class CPath;
class CPathRgn;

// The profile stretch of source's first shape (first to last element of move class 0 or 2),
// prolonged far beyond both ends and closed far above it, into target. Every added line is of
// move class 1 (stock side).
void ExtendProfileRegion(CPathRgn& source, CPathRgn& target);

// A corner arc (generated circle) that is not of a profile class becomes class 0 when the element
// it was made from is a profile element or no motion element; arcs made from the extension lines
// keep their class.
class CExtensionStamper : public CAttStamper {
 public:
  explicit CExtensionStamper(CPath* path) : path_(path) {}
  void operator()(CFeature& f, int32_t source, int32_t second) override;
  CExtensionStamper* clone() const override { return new CExtensionStamper(*this); }

 private:
  CPath* path_;
};
