#include "plugins/internal/qvi_exports.h"

#include "plugins/internal/pxa.h"
#include "plugins/internal/qv_cdc.h"
#include "plugins/internal/qvi.h"

#define KV_QVI_EXPORT(f) {#f, reinterpret_cast<void (*)()>(&f)}

namespace {

const QvExport kRows[] = {
    // Program modes.
    KV_QVI_EXPORT(qvi_GetSilent),
    KV_QVI_EXPORT(qvi_SetSilent),

    // Operation and process records.
    KV_QVI_EXPORT(qvi_GetTrOpInfoSize),
    KV_QVI_EXPORT(qvi_GetOpLockDataSize),

    // Modes, interrupts, folders and switches.

    // Error-handling callbacks.

    // Document-control and operation data dialogs.

    // Custom drill cycles.

    // Solid access.

};

}  // namespace

const QvExport* QviExports(size_t* count) {
  if (count) *count = sizeof(kRows) / sizeof(kRows[0]);
  return kRows;
}
