#pragma once
// The shell's side of the holder database: start-up fills the back-end gauge offsets and opens
// the holder-database module; a missing module leaves the database not ready and start-up goes
// on. At the end the holder solid files are deleted unless another instance runs. Run once
// before start-up.
void WireHolderDatabase();
