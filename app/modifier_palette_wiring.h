#pragma once
// The modifier-key palette (ui/wizards/modifier_palette.h) in the shell: the modifier tests ask
// it, menu 12's command 127 ("CModBTs") opens and closes it with its check mark, the dialog
// preference page that swaps the command and option labels rebuilds it, and start-up opens it
// again when it was open at the last quit.
void WireModifierPalette();
