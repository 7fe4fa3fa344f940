#pragma once
// User attributes on the things of the part: how a thing's attribute list is found or made and
// how a user attribute sits in it (the attribute of the part definition named by its key,
// binary, holding the value bytes).
#include <cstdint>
#include <vector>

#include "plugins/attributes/uatr.hpp"

struct AttList;

// Appends one entry per attribute of the list; -1 for a null list.
int32_t ReadAttList(AttList* list, UATR::AttrTable& out);
// The part definition number of each entry's key, -1 where there is none.
std::vector<int32_t> GetAttDefIndexes(const UATR::AttrTable& t);
// SetGeosAttrs with a list and a modeller entity the caller already holds (either may be null).
int32_t SetGeosAttrsImpl(const UATR::Geos& g, const UATR::AttrTable& t, bool clearValues, bool existingOnly,
                         bool overwrite, AttList* list, int32_t entity);
// Appends the entity's attributes to g.attrs: 0 when it has no list, else ReadAttList's result.
int32_t ReadEntityAttrs(int32_t entity, UATR::Geos& g);
void RemoveDefsFromEntity(int32_t entity, const std::vector<int32_t>& defs);
// A new copy of a solid belongs to no feature: the features come off the copy's own (copied)
// list; its faces and edges are left alone, since their marks may still name the source's lists.
void LeaveFeaturesOnCopy(int32_t solid);
