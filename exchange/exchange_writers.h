#pragma once
// Hands the writers of this area (IGES, DXF, point text) to the Export command's dispatch
// (solids/exchange/export_command.h), which lies below it. Run once at start-up.
void InstallExchangeWriters();
