#pragma once
// Which solids play which role for a machining process: the solids picked in the current solid
// selection as part (mark 0), fixture (mark 1) or stock (mark 2), and, failing a pick, the
// fixture and stock solids of the work piece of the current operation CS. Deleted solids never
// count; faceted bodies only where a query says so.
#include <cstdint>
#include <vector>

// Some body entry of the selection holds part-marked entities.
bool SelectionHasPartSolids();
// A body entry with fixture marks and neither part nor stock marks; otherwise the work piece
// has a fixture solid that is not faceted.
bool HasFixtureSelection();
// A body entry with stock marks and no part marks; otherwise the work piece has a stock solid.
bool HasStockSelection(bool allowFaceted);
// The solids of the body entries with part marks, in the selection's order.
void GetPartSolids(std::vector<int32_t>& out);
// The solids of the body entries with fixture marks and neither stock nor part marks; when
// there are none, the fixture solids of the work piece (not faceted) in solid-group order.
void GetFixtureSolids(std::vector<int32_t>& out);
// The solids of the body entries with stock marks and no part marks; when there are none, the
// work piece's stock solid when it has one.
void GetStockSolids(std::vector<int32_t>& out, bool allowFaceted);

// The first live solid of type 1 (stock) of the work piece, in solid-group order, not faceted
// unless allowed; 0 when none.
int32_t FindWPStockSolid(int32_t wp, bool allowFaceted);
// The live solids of type 2 (fixture) of the work piece that are not faceted, in order.
void GetWPFixtureSolids(int32_t wp, std::vector<int32_t>& out);
bool WPHasFixtureSolid(int32_t wp);
// The work piece of the current operation CS.
int32_t CurrentOpWorkpiece();

// Makes the selection's part marks the answer of the process geometry's solid-selection test
// and the marked-solid test of the geometry layer (a fixture selection or fixture solid).
void InstallSolidRoles();
