#pragma once
// The rotary block of process and operation records and what follows from it: the wrap and index
// positions about the machine's rotary axis, and where a work piece's rotary axis lies against a
// coordinate system. The block is main's `RotaryPositioning` (document/op_info.h) read at its
// record's place: +496 in surfacing records (mill kind 4), +426 in every other one.
#include <cstdint>
#include <string>

#include "document/op_info.h"
#include "platform/vecmat.h"

// flag: wrapping on (first byte only); value1: start angle; index2: repeat count (positions =
// count + 1); value2: step angle, all in degrees.
using RotaryBlock = RotaryPositioning;

// The machine has a work piece with a rotary axis.
bool HasWorkpieceAxis();
// The direction of the work piece's (first) rotary axis in its first coordinate system; (0, 0, 1)
// and false when it has none.
bool GetWPRotaryAxisDir(int32_t wp, TPt3d& direction);

// The block at the record's place; wrapping reads off when the machine has no work-piece axis.
RotaryBlock GetInfoRotaryBlock(const trOpInfo& info);
RotaryBlock GetOpRotaryBlock(int16_t op);

// The block of a process's record. Setting it stores the block at its record's place, writes the
// record back and saves it as the defaults of its kind's section (the kind for kinds 0 to 3, 17
// for surfacing); a record of another kind has no section, so only the process changes.
RotaryBlock GetProcessRotaryBlock(int16_t process);
void SetProcessRotaryBlock(int16_t process, const RotaryBlock& block);

double GetRotaryStepAngle(const RotaryBlock& block);
// The stored count plus 1. A damaged negative count counts as 0 (one position), with a log line,
// so that no wrap or index loop runs backwards.
int32_t GetRotaryPositionCount(const RotaryBlock& block);
// Position n (0 first) is n steps on, from the start angle when wrapping is off, from 0 when on.
double GetRotaryPositionAngle(const RotaryBlock& block, int32_t n);

// The work piece's rotary axis, turned from the work piece's first CS into cs, lies in the CS's
// XY plane (Z component below 5e-5) / along its Z (XY length below 5e-5). Both false without an
// axis.
bool WPAxisLiesInCSPlane(int16_t cs);
bool WPAxisLiesAlongCSZ(int16_t cs);

// The operation is a lathe operation (machine type 1).
bool IsLatheOp(int16_t op);
// The process dialogs offer the machine-axis option: the machine has a work-piece axis.
bool UseMachineAxisOption();
// The machine positions about a rotary axis.
bool HasRotaryPositioning();
// The thread mill dialog's rotary tabs: 2 on a machine with a rotary axis, else none.
int32_t GetThreadTabCount();
// The name of the CS's machining plane (string list 0): item 18 in a mill part; in a lathe part
// item 20 when the work-piece axis lies in the CS's plane, 18 when it lies along its Z, else 3.
std::string GetCSPlaneName(int16_t cs);

// The label (A, B or C of string list 530) of the rotary axis as it runs in `cs`: along the CS's
// X, Y or Z, whichever the work piece's axis is nearest; empty without a CS or an axis.
std::string RotaryAxisLabelOfCS(int16_t cs);

// The text of a rotary position: string list 25 item 17, the letter (A, B or C of string list
// 530) of the axis work piece 1's rotary axis runs along in its CS (its first lathe CS for a
// lathe work piece, else its first CS), and the angle (" %.1f"). No letter without an axis.
std::string GetRotaryPositionText(double angle);

// The radius at which wrapped geometry lies: of `point` (in the current operation CS) when one
// is given, else of the first point, line, circle or curve of the geometry selection (a point
// its position; a line, circle or curve the point joined at its start, else at its end; a circle
// joined at neither its centre). The point and the CS's Z are carried into the work piece's
// first CS and the radius is p.x z.x + p.y z.y. 0 for an empty selection.
double GetWrapRadius(const TPt3d* point);
// On a machine with a rotary axis, for a mill record: the tool's axis kind at +113; then the
// wrap radius at +448 when wrapping is on, the work-piece axis lies in the current operation
// CS's plane and the record is not a surfacing one; other records of kinds 0 to 3 get 0 there
// and surfacing records keep theirs.
void SetInfoWrapRadius(trOpInfo& info, int32_t tool, const TPt3d* point);

// 3 or 4 for a tool whose orientation kind is 0 or 2, by whether the tool points down the work
// piece's Z (the Z-Z term of the tool-to-work-piece rotation below -0.99999974) in the current
// operation CS's work piece; 0 otherwise.
int32_t GetToolAxisKind(int32_t tool);
// The CS a process (its tool) should work in: a lathe tool's turning CS of the current work
// piece; else by the axis kind, 3 the work piece's first CS, 4 its reversed one, otherwise its
// lathe CS (lathe work piece) or first CS; then the part CS with that CS's matrix and work
// piece, or the work piece's first listed CS, or 1.
int16_t ChooseProcessCS(int16_t process);
int16_t ChooseCSForTool(int32_t tool);

// Fills the wrap answers of the operation queries (document/op_link_queries.h) from the above,
// keeping the hooks' other answers.
void InstallRotaryQueries();
