#pragma once
// The summary row of the operation list (window 3): the line under the operation tiles that the
// wizards and summaries keep. The tile list redraws it after drawing its tiles.
void RedrawSummaryRow();
