#pragma once
// The engine's solids as binary STL files in millimetres (request 27): the part's faces and
// facet bodies, the stock's bodies or a block or cylinder made from the work piece's stock, and
// the heights of the part's flat machined faces kept for the Z levels. Every file starts with
// the 80-byte header below and a triangle count patched in at the end. Each writer says whether
// its file was written whole; a file it could not finish is not left behind.
#include <cstdint>
#include <cstdio>

#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

class CAdv3DInputGeomMgr;

// "Korvanex Advanced 3D Machining Generated Binary STL File" and 24 zero bytes.
const char* Adv3DStlHeader();

// One 50-byte triangle record to an open file.
void WriteSTLFacet(const TPt3d& normal, const TPt3d& p1, const TPt3d& p2, const TPt3d& p3, std::FILE* f);

// The whole body as a new file, each point moved by the matrix (modeller coordinates to the
// target CS in part units), times 25.4 in an inch part.
bool WriteEngineBodyStl(const char* path, const CBiBody& body, const trMatrix& matrix, bool inch);

// Sides of the faceted cylinder of radius r at chord tolerance t: ceil(pi / acos((r - t) / r)),
// 16 when that is below 16 or undefined (t outside (0, 2r], r of 0 or less), at most 65,535.
uint16_t StockCylinderSides(double r, double t);

// The stock of a manager without stock bodies: a block (stock type 0) or a cylinder about the
// box's Z, from its stock box and matrix.
bool WriteStockStl(CAdv3DInputGeomMgr& mgr, const char* path, double chordTolerance);

// Request 27: the part file (path 0: machined faces, then facet part bodies), the second file
// (path 1: every face of the solid part bodies) and the stock file (path 2). True when there was
// a part to write and every file due was written.
bool ExportGeometrySTL(CAdv3DInputGeomMgr& mgr, const Adv3DStlRecord& record, double tolerance);

// The middle Z, in the operation CS, of every machined face of the solid part bodies that is a
// plane facing the cutter, into the manager's flat heights.
void CollectFlatFaceLevels(CAdv3DInputGeomMgr& mgr);

// The modeller's progress during the export: int(permille / 10) percent for the operation under
// the title "Tessellation"; false stops.
bool TessellationProgress(int16_t op, int16_t permille);
