#pragma once
// The hole wizard's missing-tool reports: when no tool of the part does a wanted step of the
// current hole, the checker (window 199) gets a block that names the step, the tool that would do
// it as size conditions, and action lines that make that tool (tools/part/tool_requests.h). In
// the automatic wizard mode with tool creation on, the report makes the tool at once.
#include <cstdint>

#include "platform/types.h"
#include "tools/part/tool_requests.h"

// The block of one step (0 to 17; any other number writes nothing).
void ReportMissingTool(int16_t step);

// The reports, one per step (steps 1 and 2 share the drill's).
void ReportSpotTool();
void ReportDrillTool();
void ReportChamferTool();
void ReportTapTool();
void ReportRoughReamer();
void ReportReamer();
void ReportCounterboreTool();
void ReportRoughMill();
void ReportFinishMill();
void ReportRoughBore();
void ReportCountersink();
void ReportChamferMill();
void ReportSemiBore();
void ReportFinishBore();
void ReportRoughBackBore();
void ReportSemiBackBore();
void ReportFinishBackBore();

// Makes the tool of a request at once only in the automatic wizard mode with tool creation on;
// the quiet form does not check the hole page again.
void CreateRequestedTool(const ToolRequest& request);
void CreateRequestedToolQuiet(const ToolRequest& request);

// The callbacks of the checker's action lines: a copy of one request (171 bytes), or several
// back to back, of which only the last checks the hole page again. Data shorter than one request
// is refused (logged).
void CreateToolFromAction(Handle data);
void CreateToolsFromAction(Handle data);

// Installs the reports as the tool matching's missing-tool report and passes the made tools'
// page refresh on to the hole page; a full tool list is said in the checker.
void InstallToolRequestReports();
