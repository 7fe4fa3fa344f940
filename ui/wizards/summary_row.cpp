#include "ui/wizards/summary_row.h"

// The operation list shows no summary row until the summaries keep one: nothing to redraw.
void RedrawSummaryRow() {}
