#pragma once
// The lathe tool values the lathe dialogs and the tool dialog's host ask for: each reads the
// tool as it stores it (no conversion to the part's units) by the query its lathe kind answers.
#include <cstdint>

// 0 for a tool number that holds no lathe tool.
double GetLatheToolTipRadius(int32_t tool);
double GetLatheToolSize(int32_t tool);
double GetLatheToolThickness(int32_t tool);
// Requests 0 (tip radius), 1 (size) and 2 (thickness); 0 for any other request.
double LatheToolValue(int32_t request, int32_t tool);
