#pragma once
// Tooltips and balloon help put into the shell: the idle steps "TooltipIdle" (a tip no longer
// wanted closes), "TooltipForWindow" and "BalloonHelpIdle" (for the window under the mouse), the
// start-up step "InitTooltips", the Help menu's command 102 (the tooltip options dialog), the
// toolbox's balloon request (hook kind 8) and the alert balloon of a refused number.
void WireHelpTips();
