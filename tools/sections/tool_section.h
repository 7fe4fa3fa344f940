#pragma once
// The section of a form tool (mill kind 19): the half profile of the cutter as the tool's
// profile cell, X the distance from the tool axis and Y the height above the tool's lowest
// point. It is drawn with its two main dimensions for the tool dialog's preview, checked for
// parts that climb, and gives the tool its corner radius and non-cutting value.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

struct GrafPort;

class CLoopReader;
struct Rect;

// 0 when drawn into port within r; -1 for a tool that is not a mill tool, -2 for a mill tool of
// another kind than 19 (nothing drawn then). The previous port and pen colour are restored.
int32_t RenderFormToolPreview(int32_t tool, GrafPort* port, const Rect& r);
// Draws the section into the current port, or text 8 of string list 0 when the tool has none.
// texts, when given, receives every text drawn, in order.
void DrawToolSection(const Rect& r, int32_t tool, std::vector<std::string>* texts = nullptr);
// The reader index of the first element that climbs, -1 when none does.
int32_t FirstClimbingElement(CLoopReader& reader);
// Alert 55 of string list 911 when the tool's section climbs; true when it did.
bool WarnIfSectionClimbs(int32_t tool);
// Switches the tool's options off, then sets its corner radius and non-cutting value from its
// section.
void DeriveSectionValues(int32_t tool);
