#pragma once
// Painting shape meshes on the render port, joining mesh lists, and the small handle helpers the
// mesh builders and their users share.
#include <cstdint>

#include "display/cutpart/shape_records.h"
#include "platform/types.h"

// Paints every visible facet of the mesh list whose facing matches: facing 0 paints the facets
// that face away, any other value those facing the viewer. Each is filled in the palette index
// that is the integer mean of its vertex shades, its points truncated to whole pixels. The
// current port and pen are kept.
void DrawMeshes(const ShapeRecord* list, int32_t facing);
// A new list with deep copies of the records of a, then of b; null when either is null.
ShapeRecord* JoinMeshArrays(const ShapeRecord* a, const ShapeRecord* b);
// Sets the facet's vertex count and gives it index, shade and normal handles for n vertices;
// false (the facet without handles) when memory runs out or n is negative.
bool AllocPolygonVertices(ShapeFacet& facet, int32_t n);
// Handles for n 16-bit shades and for n facet records, cleared; null for n below 0 or when
// memory runs out.
Handle NewShadeHandle(int32_t n);
Handle NewFacetHandle(int32_t n);
// A copy of the handle's bytes; null for null.
Handle DuplicateHandle(Handle h);
// Disposes the handle and nulls its holder; harmless on a null holder.
void DisposeAndClear(Handle* holder);
