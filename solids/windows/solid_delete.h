#pragma once
// Deleting one solid of the part as the plug-in interface and the tool files do it: the solid
// goes dormant (its history may still use it) and leaves the selection and the body bag.
#include <cstdint>

// -1 when the number names no live solid. With erase, its drawing is wiped first. The solid
// becomes dormant (status 3), loses its selection flag and its faces and edges in the
// selection, leaves the body bag, and the trailing free entries of the lists are cut off. 0.
int32_t qv_DeleteSol(int32_t solid, bool erase);
