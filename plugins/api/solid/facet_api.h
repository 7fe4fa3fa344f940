#pragma once
// The plug-in API's facet file entries: a file of triangle facets into a facet record and the
// record's release (services/facets/facet_reader.h holds the reader and the record).
#include <cstdint>

#include "services/facets/facet_reader.h"

// The form chosen from the file's bytes.
int32_t qv_FiletoFacetRep(const char* path, FacetRep* rep);
// form: 0 chosen from the bytes, 1 STL only, 2 facet-body file only.
int32_t qv_FiletoFacetRep2(const char* path, FacetRep* rep, int32_t form);
int32_t qv_FreeFacetRep(FacetRep* rep);
