#pragma once
// The process defaults sections reach the machine, the work pieces and the lathe dialog modules
// through the hooks installed here.
void WireProcessDefaults();
