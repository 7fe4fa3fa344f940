#pragma once
// Hands the readers of this area to the import command's dispatch (solids/exchange/), which
// lies below it. Run once at start-up.
void InstallExchangeReaders();
