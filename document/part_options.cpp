#include "document/part_options.h"

namespace {
bool g_localCP1 = false;
}  // namespace

bool GetHaasLocalCP1() { return g_localCP1; }
void SetHaasLocalCP1Ex(bool value) { g_localCP1 = value; }
