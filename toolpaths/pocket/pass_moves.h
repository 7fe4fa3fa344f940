#pragma once
// How every pass of a pocket level is entered and left: the lead moves with the cutter
// compensation and entry/exit codes, the link from where the tool is to the start of the entry
// (snap, straight, routed, across a stock break or retract and rapid), and the straight link lines.
#include <cstdint>

#include "platform/vecmat.h"

class CPocketBuffer;
class trPockShapes;
struct trOpInfo;

// Enters the pass of shape i that starts with feature first at start. side: the cutting side (the
// normal of lead lines); direct: link straight; entry_codes: bracket with the entry feed pair;
// routed: the link goes round the shapes of the level.
void AddPassEntry(int32_t i, int32_t first, const TPt3d& start, trPockShapes& set, CPocketBuffer& buffer,
                  const trOpInfo& info, int32_t side, bool direct, bool entry_codes, bool routed);
// Leaves the pass of shape i that ends with feature last.
void AddPassExit(int32_t i, int32_t last, trPockShapes& set, CPocketBuffer& buffer, const trOpInfo& info,
                 int32_t side);
// A point beside the start of shape i's pass, half way to the nearest boundary of the shape or its
// islands on the level; the start itself at a cusp or when nothing is met.
TPt3d GetRegionEntryPoint(int32_t i, int32_t level, trPockShapes& set, int32_t side);
// A link line through the buffer.
void AddLinkLine(const TPt3d& from, const TPt3d& to, CPocketBuffer& buffer);
// A link line from the buffer's last point unless the two are the same point.
void AddLinkToPoint(const TPt3d& to, CPocketBuffer& buffer);
// The same, the line first routed round the shapes of the level.
void AddRoutedLinkToPoint(const TPt3d& to, trPockShapes& set, CPocketBuffer& buffer);
