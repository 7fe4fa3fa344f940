#pragma once
// The tool problems the iterator's error list carries: a tool number that names no tool, a
// lathe tool in a part that is not a lathe part, a tool whose turret group the machine lacks.
#include <cstdint>

#include "machine/progitr/prog_itr_errors.h"

enum teToolErr : int32_t { kToolErrNoTool = 1, kToolErrLatheInMill = 2, kToolErrNoTurretGroup = 3 };

class CMTKErr_Tool final : public CErr {
 public:
  CMTKErr_Tool(int32_t t, int32_t c) : tool(t), code(c) {}
  teErrType type() const override { return kErrMTK; }
  bool same_as(const CErr& o) const override;
  CErr* copy() const override { return new CMTKErr_Tool(*this); }
  int32_t tool;
  int32_t code;
};

// One entry per failing test of tool n (code 1, then 3, then 2).
void ReportToolError(int32_t tool, CErrList& list);
// ReportToolError for every tool number 1-999 that is in use.
void ReportAllToolErrors(CErrList& list);
