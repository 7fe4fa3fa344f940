#pragma once
// The tables of the faces that the blend-face passes read, copied out of the modeller: one
// entity record per face (allowance, coordinate system, normal, orientation) and, for every face
// that has a spline form, a spline-face record with its knots, control points and trim loops.
// Both tables sit in relocatable handles held by the run that builds them (BlendFaceTables), so
// one run's tables never meet another's; a handle is locked only while a record is addressed.
// The arrays a spline record owns are plain blocks of the same memory zone.
#include <cstdint>

#include "platform/types.h"

struct trOpInfo;

#pragma pack(push, 1)
// One entity record (69 bytes, packed), index from 0.
struct BlendEntity {
  int32_t type = 0;  // 1 a face added by AddBlendFaces
  int16_t key = 0;   // the index the entity had before it was added; its spline record has the same
  int16_t reserved = 0;
  double point[3] = {0, 0, 0};
  double allowance = 0;
  int16_t cs = 0;  // the face's solid CS
  uint8_t flag1 = 1;
  uint8_t flag2 = 1;
  double normal[3] = {1, 0, 0};  // unit, current operation CS
  uint8_t orientation = 0;        // 1 when the face's orientation is positive
};
#pragma pack(pop)
static_assert(sizeof(BlendEntity) == 69);

// A trim curve: pointCount (u, v) pairs.
struct BlendTrimCurve {
  int32_t pointCount = 0;
  double* points = nullptr;
};
struct BlendTrimLoop {
  int32_t curveCount = 0;
  BlendTrimCurve* curves = nullptr;
};

// One spline-face record. header: the modeller's eight values (spline_face): 3 and 4 the u and
// v knot counts, 5 and 6 the control-point counts in u and v. The arrays belong to the record.
struct BlendSplineFace {
  int16_t key = 0;
  int32_t header[8] = {};
  double* uKnots = nullptr;
  double* vKnots = nullptr;
  double* controls = nullptr;  // u count x v count points (x, y, z, w), as the modeller gave them
  double uLength = 0, vLength = 0;  // the longest iso curves, part units
  int32_t loopCount = 0;
  BlendTrimLoop* loops = nullptr;
  double box[6] = {};  // max X, Y, Z, min X, Y, Z: the face's box in the current operation CS
  int32_t cls = 0;     // BlendSplineFaceClass of the face against the tool direction
  uint8_t flag = 1;
  int32_t solid = 0;
  int16_t solidCS = 0;
};

// The pair of tables of one run.
struct BlendFaceTables {
  Handle entities = nullptr;     // BlendEntity records
  int32_t entityCount = 0;
  Handle splineFaces = nullptr;  // BlendSplineFace records
  int32_t splineFaceCount = 0;
  int32_t largestLoop = 0;  // the largest curve count of a loop seen
};

// Entity counts by type (0, 1, 2, 6 and 7 are counted).
struct BlendEntityCounts {
  int32_t byType[8] = {};
};

// Status codes of the tables.
enum : int16_t { kBlendTablesStopped = -5256, kBlendTablesNoMemory = -5262, kBlendNotSplineFace = -5276 };

// The class of a face's spline record, from the modeller's class of the face against the
// downward tool direction: 3 (facing the tool) gives 1, 2 gives 3, 0, 1 and 4 give 0, any other 4.
int32_t BlendSplineFaceClass(int32_t modellerClass);

// count set to 0, the tables emptied, then AddBlendFaces from index 0 with the operation and no
// process. A handle or block that cannot be had frees both tables and gives -5262.
int16_t BuildBlendFaceTables(BlendFaceTables& t, const trOpInfo* operation, int32_t& count);
// The faces of the face list (the program's face selection) listed with mark 0, in list order:
// each its spline record (AddSplineFace) and its entity record of type 1 with the face's normal
// and orientation; count counts the entities. The status of the last face added: 0, -5256 or
// -5276; -5262 when memory ran out (the tables are then freed).
int16_t AddBlendFaces(BlendFaceTables& t, int32_t& index, const trOpInfo* operation, const trOpInfo* process,
                      int32_t& count);
// One face's spline record: 0, -5256 (stopped), -5276 (no spline form) or -5262; the record is
// added only on 0. face is the face's session tag; down the tool direction in the solid's CS.
int16_t AddSplineFace(BlendFaceTables& t, uint32_t face, int16_t key, int16_t solidCS, const double down[3],
                      int32_t solid);
// Counts the entity under its type (types 1 and 2 exchanged when swap is set), advances index and
// writes record index - 1. The allowance is the fixture allowance for type 2 (and for type 1 when
// swapping), the drive allowance otherwise. 0 or -5262.
int16_t AddBlendEntity(BlendFaceTables& t, int32_t type, int32_t& index, const trOpInfo* operation,
                       const trOpInfo* process, int16_t solidCS, BlendEntityCounts& counts, bool swap, int16_t key);
// Grows the entity table to index records and fills record index - 1. 0 or -5262.
int16_t WriteBlendEntity(BlendFaceTables& t, int32_t index, int32_t type, int16_t key, const trOpInfo* operation,
                         const trOpInfo* process, int16_t cs, const double point[3], bool useDriveAllowance,
                         uint8_t flag, int16_t reserved);
// Record i; false when there is none.
bool GetBlendEntity(const BlendFaceTables& t, int32_t i, int32_t* type, double* allowance, int16_t* cs,
                    double normal[3], uint8_t* orientation);
// Spline record i copied out (its arrays still belong to the table), with its class. The table
// stays locked until UnlockBlendSplineFaces. False (nothing locked) when there is no record i.
bool GetBlendSplineFace(BlendFaceTables& t, int32_t i, BlendSplineFace* description, int32_t* cls);
void UnlockBlendSplineFaces(BlendFaceTables& t);
// The position of the spline record whose key is entity i's key; 0 when none (as for the first).
int32_t FindBlendSplineFace(const BlendFaceTables& t, int32_t entity);
// True when a spline record has entity i's key (a face that is no spline face has none).
bool HasBlendSplineFace(const BlendFaceTables& t, int32_t entity);
// Both tables disposed, every record's arrays freed, the counts and largest loop 0.
void FreeBlendFaceTables(BlendFaceTables& t);
