/*
 * Holds the single hook table, copied in whole by the setter.
 */
#include "ui/wizards/hole/hole_wizard_hooks.h"

namespace {
HoleWizardHooks gHooks;
}

void SetHoleWizardHooks(const HoleWizardHooks& hooks) { gHooks = hooks; }
const HoleWizardHooks& GetHoleWizardHooks() { return gHooks; }
