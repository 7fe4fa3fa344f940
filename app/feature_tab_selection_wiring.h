#pragma once
// The mill feature tab's answer to a new geometry selection: the open feature tab of the current
// process (window 136 for drilling, 133 for contour, pocket and surface) applies its attribute
// links again. It joins the selection's process-tab refresh in front of whatever refresh was
// installed before, which still answers every other tab. Wiring twice installs it once.
void WireFeatureTabSelection();
