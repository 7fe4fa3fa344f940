#pragma once
// Two services over the part's modeller database: the check at open that destroys bodies no
// solid refers to, and the facet dump of one selected solid as text.
#include <cstdint>

// Every record of solid group 1 that is not a free slot (status 1) keeps its body; any other
// body of the database is destroyed and the part marked changed. When the table holds more such
// records than the database holds bodies, "The body count is incorrect" is shown and nothing is
// destroyed.
void CheckBodyDatabase();

// Per facet strip of the one selected solid's body: a line with its vertex count, then per
// vertex the position and the normal, each "%f\t%f\t%f" on its own line. Positions are part
// units in the base CS of the solid's work piece, normals turned into it. False, after the
// alert "select exactly one solid", with no or several selected solids; false, silently, when
// the file cannot be made.
bool DumpSolidFacets(const char* path);

// Registers the part-flow step "CheckSolidBodies" (run at open, after the solid table is loaded).
void InstallBodyDatabaseCheck();
