#pragma once
// Text files about the selected operations: a stock definition (".lwn") for an outside cutting
// simulation, with the target solid as an ASCII STL beside it, the tools and every move; and
// for each selected operation the summary "OPdata.txt" and the toolpath listings.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/vecmat.h"

namespace QVTools {
class QV_MillTool;
}

// What the commands take from the layers above: the main window as the save dialog's owner,
// and a work piece's stock box in the frame its work-piece table gives it. Unset: no owner, no
// stock box (the box line then holds zeros).
struct OpDataExportHooks {
  void* (*ownerWindow)() = nullptr;
  bool (*workpieceStockBox)(int32_t workpiece, CBox3d& box) = nullptr;
};
void SetOpDataExportHooks(const OpDataExportHooks& hooks);

inline constexpr char kOpSummaryName[] = "OPdata.txt";

// Diagnostics menu items 13 and 14: the save dialog, then the files.
void ExportStockDefinition();
void ExportOpDataTxt();
// The same to a chosen path, without the dialog: false when nothing was written (no selected
// complete operation, the STL or the file could not be made, or an operation's tool is not a
// mill tool: then neither file is left and the alert names the operation).
bool WriteStockDefinition(const std::string& path);
// For every selected operation (any status): "OPdata.txt" and the listings in the folder.
void WriteOpDataFiles(const std::string& folder, const std::string& listingName);

struct MillToolShape {
  int32_t kind = 3;  // 0 ball, 1 bull, 2 flat, 3 undefined
  double radius = 0, cornerRadius = 0, fluteLength = 0;
};
MillToolShape ClassifyMillToolShape(const QVTools::QV_MillTool& tool);
// The tool section; false (at the first) when an operation's tool is not a mill tool, with its
// number in *badOp.
bool WriteToolDefinitions(std::FILE* f, int16_t* badOp = nullptr);
bool WriteOpToolMoves(int16_t op, std::FILE* f, int16_t& toolCounter);
void WriteOpSummaryFile(int16_t op, const std::string& path);
void WriteOpStatusLine(std::FILE* f, int16_t op);
