/*
 * Installs RunDimensionItem as the annotation command, a link made only when WireDimensionCommands
 * is called.
 */
#include "app/dimension_commands_wiring.h"

#include "display/annotations/dimension_commands.h"
#include "ui/dialogs/annot_pal.h"

void WireDimensionCommands() { SetAnnotationCommand(RunDimensionItem); }
