#pragma once
// The face ids the moves of a region set carry back to the chosen faces they were made from: each
// chosen face has the caller's id and a mark-moves flag; a move belongs to the chosen face
// nearest to its middle (the distance to the face's own bounded surface), gets the reference
// (id, solid) and, while mark-move stamping is on and the face's flag is set, move class 1 in
// its first attribute field, the contour's mark of a move to be kept apart. Moves nearer no face
// (no face given, or none the modeller can measure) keep what they carry.
#include <cstdint>
#include <vector>

#include "solids/profiles/face_loop_set.h"

class CPath;
struct CRgnContainer;

struct FaceStamp {
  FaceLoopFace face;
  int32_t id = 0;
  bool markMoves = false;
};

struct FaceStamps {
  std::vector<FaceStamp> faces;
  bool stamping = false;  // the faces' mark-moves flags apply
  bool empty() const { return faces.empty(); }
};

// The distance from p (the current CS, part units) to the face, -1 when the modeller cannot say.
double DistanceToFace(const FaceLoopFace& face, const TPt3d& p);
// The index of the face nearest to p, -1 when no face answers.
int32_t NearestStampFace(const FaceStamps& stamps, const TPt3d& p);
// Moves first .. last of path stamped as above.
void StampPathMoves(CPath& path, int32_t first, int32_t last, const FaceStamps& stamps);
// Every move of the set's path stamped.
void StampRegionMoves(CRgnContainer& set, const FaceStamps& stamps);
