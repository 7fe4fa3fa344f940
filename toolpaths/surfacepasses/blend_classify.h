#pragma once
// Classification of blend faces: which boundary edges lie on the co-edges shared with the chain
// neighbours, and from the edges' kinds the face kind (the class that builds its passes) and the
// direction code (the parameter family the passes follow, and its sense).
#include "toolpaths/surfacepasses/blend_face.h"

void ClassifyBlendFace(CBlendFace& face);
// Edges matching the start co-edge get side 0, those matching the end co-edge side 1.
void MarkEdgeSides(CBlendFace& face);
void ChooseBlendFaceKind(CBlendFace& face);
// The layout read from the face's first edge, lying on the end co-edge (on the start co-edge).
void KindFromEndSide(CBlendFace& face);
void KindFromStartSide(CBlendFace& face);
// A face touching both co-edges: every run of free edges between them becomes one edge.
void MergeFreeEdgeRuns(CBlendFace& face);
