/*
 * Ties four import kinds to small wrappers that forward the chosen path to the matching format's
 * reader.
 */
#include "exchange/exchange_readers.h"

#include "exchange/dxf/dxf_reader.h"
#include "exchange/iges/iges_reader.h"
#include "exchange/iges/vda_import.h"
#include "exchange/pointtext/point_text.h"
#include "solids/exchange/import_command.h"

void InstallExchangeReaders() {
  // The wrapper's body has no return statement, so the dispatch gets no result from it.
  SetImportReader(kImportPointText, [](const char* path) { ImportPointFile(path); });
  SetImportReader(kImportDxf, [](const char* path) { ImportDxfKindFile(path); });
  SetImportReader(kImportIges, [](const char* path) { ImportIgesKindFile(path); });
  SetImportReader(kImportVda, [](const char* path) { ImportVdaKindFile(path); });
}
