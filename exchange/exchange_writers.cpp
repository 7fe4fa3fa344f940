#include "exchange/exchange_writers.h"

#include "exchange/dxf/dxf_writer.h"
#include "exchange/iges/iges_writer.h"
#include "exchange/pointtext/point_text.h"
#include "solids/exchange/export_command.h"

void InstallExchangeWriters() {
  // The IGES and DXF writers ask for their filter (and the IGES writer for its globals) as an
  // interactive export does; scripts get the script values.
  SetExportWriter(kExportIges, [](const char* path) { return ExportIges(path, nullptr, nullptr); });
  SetExportWriter(kExportDxf, [](const char* path) { return DxfExportFile(path, nullptr); });
  SetExportWriter(kExportPointText, [](const char* path) { return ExportPointFile(path); });
}
