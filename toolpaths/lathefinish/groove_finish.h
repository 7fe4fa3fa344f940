#pragma once
// Groove finishing with a two-cornered grooving tool: plunges at the inner corners of a groove,
// and the floors cut with the tool's second corner, switched on before each floor and back to the
// operation's own offset before the wall.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class PathBuffer;
struct trOpInfo;

// Payloads of the "MRK.UTool.TlOffset" marker, resolved when the toolpath is read: the second
// offset of a grooving tool, and the operation's own offset.
inline constexpr int32_t kSecondToolOffset = -15001;
inline constexpr int32_t kOwnToolOffset = -15000;

void AppendToolOffsetMarker(bool on, CPath& path);
void AppendCutDelimiter(CPath& path);
bool IsSecondOffsetMarker(const CFeature& f);
bool IsCutDelimiter(const CFeature& f);

// A LINE along the cross axis of the current ID/OD code (within 5e-5 degrees).
bool IsFloorLine(const CFeature& f);
// A LINE along x or y.
bool IsAxisParallelLine(const CFeature& f);

// Adds the inner groove corners of path to the plunge list (LatheFinish().plunges).
void CollectPlungePoints(int32_t tool, CPath& path);
// which 1: the plunge's start, 0: where it retracts to.
TPt3d PlungeRetractPoint(int32_t which, const trOpInfo& record, const TPt3d& point);
// The pass with every floor cut by the second offset.
void InsertGrooveOffsetSwitches(const trOpInfo& record, CPath& pass, int32_t tool);

class CPathRgn;
// The plunges at the collected corners, written into output.
void WriteGroovePlunges(int32_t tool, const trOpInfo& record, CPath& output,
                        const TPt3d& contourFirst, const TPt3d& contourLast, double allowance,
                        bool xPlus, int32_t direction);
// The one-direction pass of a grooving tool: plunges first, then the strokes with the floors cut
// by the second offset. leads: the per-stroke leads are built into the pass first.
void WriteGrooveFinishStrokes(int32_t tool, int32_t b, bool xPlus, const trOpInfo& record,
                              const TPt3d& contourFirst, const TPt3d& contourLast, CPath& pass,
                              CPath& contour, CPath& output, CPathRgn& region, bool leads);
// The pass rewritten stroke by stroke with compensation codes and leads (on contour, or on the
// reversed contour for strokes against it), without stroke brackets, links or stock records.
void AddGrooveLeads(int32_t tool, const trOpInfo& record, CPath& pass, CPath& contour,
                    CPath& reversed, CPathRgn& region, bool xPlus, int32_t b);
