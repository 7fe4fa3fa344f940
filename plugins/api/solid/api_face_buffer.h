#pragma once
// The face buffer a plug-in fills with qv_BufferSolidFacesOfType and writes with
// qv_BufferedFacesToSTL: the bodies of one or more solids, each with the transform from modeller
// coordinates into the coordinate system asked for, the faces carrying the wanted selection mark
// and every face of the buffered B-rep bodies with the position of its body's transform. The
// plug-in holds it by pointer only; the layout is the program's.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"

struct ApiFaceBuffer {
  int32_t markType = 100;  // 100: any mark
  std::vector<trMatrix> transforms;
  // B-rep bodies and facet bodies, each with the position of its transform.
  std::vector<CBiId> bodies;
  std::vector<int32_t> bodyTransform;
  std::vector<CBiId> facetBodies;
  std::vector<int32_t> facetTransform;
  std::vector<UBiEntity> wanted;
  std::vector<UBiEntity> all;
  std::vector<int32_t> allTransform;  // one a face of `all`
};
