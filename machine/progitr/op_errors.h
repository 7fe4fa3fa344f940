#pragma once
// Whether an operation can run on this machine with its tools, and why not: the operation error
// codes in the order they are tested, and their records in an error list.
#include <cstdint>

#include "machine/progitr/prog_itr_errors.h"

enum teOpErr : int32_t {
  kOpErrNone = 0,
  kOpErrMissing = 1,         // the number holds no operation
  kOpErrNotLatheWP = 2,      // a lathe operation with a toolpath on a work piece that does not spin
  kOpErrToolGone = 3,        // its tool does not exist
  kOpErrNoWorkPiece = 4,     // its work piece is not in the machine definition
  kOpErrFlow = 5,            // its flow is not one of the machine's
  kOpErrUnreachable = 6,     // its tool's turret group cannot reach its work piece
  kOpErrUtilityType = 7,     // a lathe utility operation whose custom type is not registered
  kOpErrDrillCycle = 8,      // its custom drill cycle is not available
  kOpErrTypeGone = 9,        // its custom type was registered when stored and is not now
  kOpErrToolDoesNotSpin = 10,  // a mill tool in a position that does not spin it
};

class CMTKErr_Op final : public CErr {
 public:
  CMTKErr_Op(int16_t o, int32_t c) : op(o), code(c) {}
  teErrType type() const override { return kErrMTK; }
  bool same_as(const CErr& o) const override;
  CErr* copy() const override { return new CMTKErr_Op(*this); }
  int16_t op;
  int32_t code;
};

// Appends a record per code that applies to op; only the first unless collectAll.
void CheckOp(int16_t op, bool collectAll, CErrList& list);
// The first code that applies to op; 0 when none.
int32_t FirstOpError(int16_t op);
// Operations whose tool is gone lose their status first; then every remaining operation is
// checked with all its codes.
void CheckAllOps(CErrList& list);
// Makes FirstOpError the operation table's validity test (ValidOp: no code, or only code 9).
void InstallOpCheck();
