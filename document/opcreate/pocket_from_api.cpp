/*
 * Keeps one process-wide flag, off at start-up; calls do not nest.
 */
#include "document/opcreate/pocket_from_api.h"

namespace {
bool gPocketFromApi = false;
}  // namespace

bool IsPocketFromApi() { return gPocketFromApi; }
void SetPocketFromApi(bool on) { gPocketFromApi = on; }
