/*
 * Forwards facet calls directly; the first entry supplies kFacetFormAuto where the second takes
 * the caller's form.
 */
#include "plugins/api/facet_api.h"

int32_t qv_FiletoFacetRep(const char* path, FacetRep* rep) { return FacetFileToRep(path, rep, kFacetFormAuto); }

int32_t qv_FiletoFacetRep2(const char* path, FacetRep* rep, int32_t form) { return FacetFileToRep(path, rep, form); }

int32_t qv_FreeFacetRep(FacetRep* rep) { return FreeFacetRep(rep); }
