#pragma once
// Moving toolpath elements through a matrix with their arcs kept where the matrix allows, the
// searches of a reader for an element, copies from a reader into a writer while a test holds,
// and the small appenders of markers, dwells and control records.
//
// A CIRCLE (or ARC THREAD) element is a planar arc: centre, radius and sense in the XY plane. It
// survives a matrix that keeps the XY plane and scales it uniformly (its sense flips under a
// mirror, its radius follows the scale). Under any other matrix it becomes a spline, or a 3-D
// arc when the caller allows them and the plane is only turned, not stretched.
#include <cstdint>
#include <functional>

#include "geometry/georef.h"
#include "platform/vecmat.h"

class CFeature;
class CLoopReader;
class CRandomReader;
class CPath;
class PathBuffer;

// A matrix classified once for many elements.
struct PathXform {
  trMatrix matrix;
  uint8_t general = 0;     // the XY plane is not kept, or is scaled unevenly
  uint8_t arcs_to_3d = 0;  // general, 3-D arcs asked for and an even XY scale
  uint8_t flip = 0;        // the matrix reverses the sense of the XY plane
  uint8_t scaled = 0;      // the even scale differs from 1 by more than 5e-5
  double scale = 1.0;      // the even scale (length of the image of the X axis)
};

// Radii whose scale lies this close to 1 are kept as they were.
inline constexpr double kXformScaleTolerance = 5e-5;

// Fills x for m. Unclassified (classify false), every element is moved point by point with
// CFeature::transform, arcs keeping their radius and sense.
PathXform& InitPathXform(PathXform& x, const trMatrix& m, bool classify, bool allow3dArcs);
// Moves f through x; returns f.
CFeature& PathXformFeature(const PathXform& x, CFeature& f);

// ---- Reader searches: from the reader's position; each returns the reader's index of the
// element found, the reader left on it, or -1 with the reader at its end. -----------------------
struct FeatureEvalTest {
  // Called with the element, t and the two out pointers; true stops the search.
  bool (*fn)(const CFeature& f, double t, TPt3d* point, TPt3d* tangent) = nullptr;
  double t = 0;
  TPt3d* point = nullptr;
  TPt3d* tangent = nullptr;
};
// The evaluation test of the loop closure checks: the element's point (and tangent when asked)
// at t; false for elements that are not moves.
bool EvalFeatureAt(const CFeature& f, double t, TPt3d* point, TPt3d* tangent);

int32_t FindFeatureIf(CLoopReader& reader, const FeatureEvalTest& test);
// The first motion element (DWELL counted as one) whose source reference equals ids.
int32_t FindFeatureByIds(CLoopReader& reader, const GeoRef& ids);
using FeatureMatch = std::function<bool(const CFeature&)>;
int32_t FindFeatureMatch(CLoopReader& reader, const FeatureMatch& match);

// Hands every element from the reader's position to the writer until stop accepts one (not
// copied; the reader is left on it) or the reader ends.
void CopyReaderUntil(CRandomReader& reader, PathBuffer& writer, const FeatureMatch& stop);
// Hands elements to the writer while keep accepts them; the first refused is not copied.
void CopyReaderWhile(CLoopReader& reader, PathBuffer& writer, const FeatureMatch& keep);

// A control record (CTOOL) with the code at (0, 0, 0), through the writer's add.
bool AddCToolToBuffer(PathBuffer& writer, int32_t code);
void AppendMarkerFeature(CPath& path, const char* name);
// A DWELL at (0, 0, 0) holding value; its mode byte is the negation of flag.
void AppendDwellFeature(CPath& path, int flag, double value);
// The first four bytes of a marker's payload (little-endian); 0 when it carries fewer.
int32_t GetMarkerInt(const CFeature& marker);
// The marker's payload becomes the four bytes of v; false for an element that is not a marker.
bool SetMarkerInt(CFeature& marker, int32_t v);
