#pragma once
// The driver of the transforms: a row of transformed copies of the selection (duplicate and
// transform), the joining of the copies of an open chain end to end and of each solid with its
// own copies, the preparation and finishing of the selection around a step, and the
// all-workgroups flow. Kinds are the numbers of the windows that hold their parameters
// (transform_records.h).
#include <cstdint>

// The kind whose parameter window is open beside the palette; kNoTransformWindow when none.
int16_t CurrentTransformKind();
void SetCurrentTransformKind(int16_t kind);

// The size of a kind's parameter record (0 for a kind without one here).
int32_t TransformRecordSize(int16_t kind);

// One copy-run step of a kind on the selection: prepare, the kind's routine with the record,
// finish. True when the step completed, false when it was stopped or the kind has no step.
bool RunTransformStepOfKind(int16_t kind, bool copyRun, bool replace, const uint8_t* record);

// n copies: for each, the selection duplicated in place and the step run on the duplicates, all
// inside one pending undo state (17 for mirror and rotate, else 10). For mirror, rotate and
// translate the copies of an open chain are joined end to end (a full turn closes the ring), and
// when only true solids are selected each selected solid is united with its copies. True when
// the last step completed; false when a step was stopped or no step ran.
bool RunTransformWithCopies(int16_t kind, int32_t copies, bool replace, const uint8_t* record);

// The same in every visible workgroup, after the one confirmation, as one undo step (through
// TransformHooks::allWorkgroups). False when cancelled or a run stopped.
bool RunTransformInAllWorkgroups(int16_t kind, int32_t copies, bool replace, const uint8_t* record);

// Around a step. Prepare marks what moves for repaint (polling for a stop: false) and, unless it
// is a copy run or connections are kept, lets the selection go of unselected geometry. Finish
// repaints what moved unless stop is set (a stop during it sets stop).
bool PrepareSelectionForTransform(bool copyRun);
void FinishTransform(bool* stop);
void DisconnectSelectionFromUnselected();

// The solid copy table of one run: one entry per selected solid, index 0 the source, then its
// copies in the order made. Index handles grow by 16.
void NewSolidCopyTable(int16_t count);  // nothing when a table exists
void AddSolidCopy(int16_t entry, int32_t solid);
int32_t GetSolidCopy(int16_t entry, int16_t position);  // 0 outside the table
int16_t GetSolidCopyCount(int16_t entry);
int16_t SolidCopyTableCount();
int32_t SolidCopyCapacity(int16_t entry);  // indices the entry's handle has room for
void DisposeSolidCopyTable();

// Each entry's source united with its copies into one new solid recorded as the kind's copies
// operation; with replace the sources go dormant. A modeller failure reverts the pending undo.
void JoinSolidCopies(int16_t kind, bool replace, const uint8_t* record);
