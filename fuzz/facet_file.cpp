// The facet file reader on arbitrary bytes of known length, in every form a caller may ask for:
// it never reads past the bytes (the buffer is exactly their size), a failure leaves the record
// as it was, and a record it fills is whole: indices 0, 1, 2, ..., as many as the corners, at
// least one facet, and facet values only from a facet-body file.
//
// Input: the file itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "services/facets/facet_reader.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(exact.get(), data, size);
  const int32_t kind = FacetFileReader::GetStlFileKind(exact.get(), size);
  Check(kind == -1 || kind == 1 || kind == 2);
  int32_t mark = 0;
  for (int32_t form : {int32_t(kFacetFormAuto), int32_t(kFacetFormStl), int32_t(kFacetFormBody), int32_t(3)}) {
    FacetRep rep{-7, -8, nullptr, -9, &mark, nullptr, &mark};
    const int32_t status = FacetBytesToRep(exact.get(), size, &rep, form);
    if (status != 0) {
      Check(status == -1);
      Check(rep.numFacets == -7 && rep.numVertices == -8 && rep.numIndices == -9);
      Check(rep.vertices == nullptr && rep.indices == &mark && rep.facetValues == &mark);
      continue;
    }
    Check(form != 3);
    Check(rep.numFacets > 0 && rep.numVertices >= 0 && rep.numIndices == rep.numVertices);
    for (int32_t j = 0; j < rep.numIndices; ++j) Check(rep.indices[j] == j);
    // Every coordinate and normal is there to be read.
    volatile float sum = 0;
    for (int64_t j = 0; j < 3 * int64_t(rep.numVertices); ++j) sum = sum + rep.vertices[j] + rep.normals[j];
    if (rep.facetValues != &mark) {
      for (int32_t f = 0; f < rep.numFacets; ++f) sum = sum + float(rep.facetValues[f]);
    } else {
      rep.facetValues = nullptr;
    }
    Check(FreeFacetRep(&rep) == 0);
  }
  return 0;
}
