#pragma once
// Services the exported tool-orientation, program-iterator and view functions share: the nodes
// of a tool in the machine tree with the tool offset a plug-in gives, the matrices built from
// them, the axes of a program iterator as the plug-ins see them, and the screen view matrix.
#include <cstdint>

class CFeature;
#include <map>
#include <string>
#include <vector>

#include "pathdata/steppers/mach_tree.h"
#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"

class ProgItr;
struct IncidentalRule;

// Two positions the API counts as one when no coordinate differs by more than this (part
// units, inch and metric alike).
inline constexpr double kApiCoincidenceTol = 2.6e-7 * 180.0 / 3.14159265358979323846;

// ---- Tools and machine nodes ----------------------------------------------------------------
// A non-zero offset (a coordinate beyond the coincidence tolerance) becomes the translation of
// the node's placement; a zero offset changes nothing. True when the node was moved.
bool ApplyToolNodeOffset(const MachTree::NodePtr& node, const TPt3d& offset);
// The nodes of tool n and of the part datum of work piece w it is measured from, the offset
// applied to the tool node. The returned root holds the tree copy the nodes belong to; empty
// nodes when the machine lacks either.
MachTree::NodePtr GetToolNodes(int32_t n, int32_t w, const TPt3d& offset, MachTree::NodePtr& toolNode,
                               MachTree::NodePtr& baseNode);
// (RemoveTranslation, which the orientations use, is the tool frames' own:
// tools/frames/tool_cs_cache.h.)
// From the tool's position to its turret group's, both taken in the base's frame; false (out
// untouched) when the machine lacks the tool, the base or the group.
bool ToolToTurretGroupVector(int32_t n, int32_t w, const TPt3d& offset, TPt3d& out);
// GetToolNodes with the rotary axes between the tool and the base set to rot (by axis index:
// A, B, C; 0 is an axis's home). Tool-change axes stay where the tree has them.
MachTree::NodePtr GetPosedToolNodes(int32_t n, int32_t w, const TPt3d& offset, const TPt3d& rot,
                                    MachTree::NodePtr& toolNode, MachTree::NodePtr& baseNode);
// The transform from the tool node to the base node so posed, its translation removed: a pure
// orientation (the tool's axes as columns). False, out untouched, when the machine lacks either.
bool GetToolOrientMatrix(int32_t n, int32_t w, const TPt3d& offset, const TPt3d& rot, trMatrix& out);

// The coordinate system of a work piece: the standard turning (ZX) CS of one that spins the
// part, else its standard XY CS, the base machine CS of its work-piece CS table entry. 0 for a
// number outside the table.
int16_t GetWorkPieceCS(int32_t workPiece);

// ---- Program iterator -----------------------------------------------------------------------
// Walks the iterator's axes in name order and fills, per axis listed, each array given (null:
// not filled): the name (at most 15 characters and a NUL in a 16-byte slot), the identifier
// (the node id's two numbers, the first in the low word), the API kind, the turret and user
// flags, the second and the first of the travel limits. System axes are left out while the API
// hides them; with visibleOnly, axes not shown to the user too. The count listed.
int32_t ListProgItrAxes(const ProgItr& itr, bool visibleOnly, char (*names)[16], int64_t* ids,
                        int32_t* kinds, uint8_t* flags1, uint8_t* flags2, double* values1,
                        double* values2);
// Appends the axis of every name to ids; false at the first name not in the map (what was found
// before stays appended), true when all are found or count is 0 or less.
bool AxisNamesToIds(int32_t count, const char* const* names,
                    const std::map<std::string, MachTree::AxisNodePtr>& axes,
                    std::vector<MachTree::AxisNodePtr>& ids);
// Per rule: its second word (a) into first, its fourth (the work piece) into second.
void SplitIncidentalPairs(const std::vector<IncidentalRule>& pairs, int32_t* first, int32_t* second);

// ---- Profiler, view and solids ---------------------------------------------------------------
// Profile path `index` of the active profiler read as a circle (or, with hole, as a hole): its
// centre and a pointer to the element, kept until the next call. -1 no part, -2 a null output,
// -3 the profiler off, -4 an index outside the list, -5 not of that kind; 0.
int32_t GetProfilerFeature(bool hole, int32_t index, double centre[3], const CFeature** data);
// The matrix from model to window coordinates of the current view, y pointing down.
trMatrix& GetScreenViewMatrix(trMatrix& out);
// The solid file import and export need the solid modeller.
bool IsSolidExchangeAvailable();
// The first face, region by region and face by face, that has a tessellation (one facet strip
// or more); false (face untouched) when none has.
bool FindFirstFacetedFace(CBiId body, CBiFace* face);
