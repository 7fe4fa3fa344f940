#pragma once
// The in-memory test implementation of the body interface: blocks, spheres and cylinders (with
// any invertible 3 x 4 map applied), exact boxes, facets and measures, its own shape bytes.
// A cylinder is a full circle extruded without draft: bottom and top discs and the side, and
// the two circles as edges without vertices; it has no neutral form. A round sphere's shadow
// imprint and its plane cuts give its pieces (sphere_cut.h), which cast their shadows along
// their axis.
// Booleans of blocks along the axes whose result is again such a block (see TestKernel::boolean);
// other booleans and every blend answer kBiErrNotAvailable. Logic tests of the solids issues
// run on it.
#include <memory>
#include <vector>

#include "solids/bi/kernel.h"

namespace bi {

std::unique_ptr<Kernel> MakeTestKernel();

// Installs a fresh test kit as the modeller (the database is closed first).
void ClearTestKitFaults();
void SetTestKitFissionFails(bool fails);
void SetTestKitFaceMeshMemoryAfter(int n);
void ClearTestKitDraftCalls();
void SetTestKitDraftCopies(bool on);
inline void InstallTestKit() {
  ClearTestKitFaults();
  SetTestKitFissionFails(false);
  SetTestKitFaceMeshMemoryAfter(-1);
  ClearTestKitDraftCalls();
  SetTestKitDraftCopies(false);
  InstallKernel(MakeTestKernel());
}

// While set, the test kit cannot write any shape, so every database save fails (as a modeller
// that runs out of room would).
void SetTestKitWriteFails(bool fails);

// While set, every lump split (BiSetFission) fails with kBiErrNotDone and makes nothing.
void SetTestKitFissionFails(bool fails);

// Face meshes for the surfacing engine (faceMesh) after the next n succeed run out of memory
// (std::bad_alloc); -1, the default, never. InstallTestKit clears it.
void SetTestKitFaceMeshMemoryAfter(int n);

// While set, the kit's new blocks are facet bodies (as a facet import makes them), which the
// modelling operations refuse or skip.
void SetTestKitFacetBlocks(bool on);

// The kit has no draft: every draft it is asked for is recorded (in call order) and answers
// kBiErrNotAvailable, or, while copies are set, gives an unchanged copy of its body (each entity
// from its own), so that the callers' bookkeeping can be followed. InstallTestKit clears both.
struct TestKitDraftCall {
  CBiUnitVector pull;
  double angle = 0;
  std::vector<Kernel::DraftPair> pairs;
};
const std::vector<TestKitDraftCall>& TestKitDraftCalls();
void ClearTestKitDraftCalls();
void SetTestKitDraftCopies(bool on);

// Faults for the kit's checks: every shape whose box holds `where` reports the fault (its
// entity by kind and index of that shape), for the whole shape or, with face >= 0, for that
// face's check. Cleared by ClearTestKitFaults and by installing a fresh kit.
void AddTestKitFault(const CBiPoint& where, int face, const CheckFault& fault);
void ClearTestKitFaults();

// A new body of the open database holding a shape that the loaded modeller made (the
// OpenCASCADE module's test bodies); 0 for a null shape or without a database.
CBiId AddShapeBody(std::unique_ptr<Shape> shape);

}  // namespace bi
