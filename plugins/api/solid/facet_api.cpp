/*
 * Passes the plug-in's facet file calls on to the facet reader. Each call exists twice, once for
 * the reader's FacetRep and once with C linkage for the plug-in's qv_FacetRep, and both reach the
 * same reader functions.
 */
#include "plugins/api/solid/facet_api.h"

#include <cstddef>

#include "plugins/api/qv_plugin.h"

int32_t qv_FiletoFacetRep(const char* path, FacetRep* rep) { return FacetFileToRep(path, rep, kFacetFormAuto); }

int32_t qv_FiletoFacetRep2(const char* path, FacetRep* rep, int32_t form) { return FacetFileToRep(path, rep, form); }

int32_t qv_FreeFacetRep(FacetRep* rep) { return FreeFacetRep(rep); }

// The plug-in's record is the reader's, field for field.
static_assert(sizeof(qv_FacetRep) == sizeof(FacetRep));
// The C entries below cast the record pointer and copy nothing, so a field moved in just one of
// the two structs has to stop the build here.
static_assert(offsetof(qv_FacetRep, numVertices) == offsetof(FacetRep, numVertices) &&
              offsetof(qv_FacetRep, vertices) == offsetof(FacetRep, vertices) &&
              offsetof(qv_FacetRep, numIndices) == offsetof(FacetRep, numIndices) &&
              offsetof(qv_FacetRep, indices) == offsetof(FacetRep, indices) &&
              offsetof(qv_FacetRep, normals) == offsetof(FacetRep, normals) &&
              offsetof(qv_FacetRep, facetValues) == offsetof(FacetRep, facetValues));

extern "C" {
int32_t qv_FiletoFacetRep(const char* path, qv_FacetRep* rep) {
  return FacetFileToRep(path, reinterpret_cast<FacetRep*>(rep), kFacetFormAuto);
}
int32_t qv_FiletoFacetRep2(const char* path, qv_FacetRep* rep, int32_t form) {
  return FacetFileToRep(path, reinterpret_cast<FacetRep*>(rep), form);
}
int32_t qv_FreeFacetRep(qv_FacetRep* rep) { return FreeFacetRep(reinterpret_cast<FacetRep*>(rep)); }
}
