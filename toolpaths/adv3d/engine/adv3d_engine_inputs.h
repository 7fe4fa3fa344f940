#pragma once
// The engine's readers of the files the host writes for it: the STL files of the part
// (millimetres) and the containment script, one "Create2DBoundary" entity per closed boundary.
// Both are read as outside input: every count and length is checked against the file, and a
// short or damaged file is refused whole.
#include <cstdint>
#include <string>
#include <vector>

#include "toolpaths/adv3d/engine/adv3d_raster.h"
#include "toolpaths/surfacepasses/engine/drop_cutter.h"

namespace Adv3DEngine {

enum class ReadResult { kOk, kMissing, kDamaged };

// Appends the file's triangles to the mesh (three vertices of their own each): a binary file, or
// an ASCII one ("solid" ... "endsolid") when the file's size does not fit a binary count.
// kMissing when the file does not exist (the mesh unchanged); kDamaged, the mesh unchanged, when
// a binary file is shorter or longer than its count says, an ASCII one does not parse to the
// end, or a coordinate is not finite.
ReadResult AppendStl(const std::string& path, SurfEngine::DropMesh& mesh);

// The boundaries of a script, each a closed loop with its arcs cut into chords no farther than
// `chordTol` from the arc. `expected` is the number of boundaries the host says the file holds.
// kDamaged for a file that does not parse, a point list and index list of different lengths, an
// index out of its place, or a count other than expected.
ReadResult ReadBoundaryScript(const std::string& path, int32_t expected, double chordTol,
                              std::vector<Loop>& loops);

}  // namespace Adv3DEngine
