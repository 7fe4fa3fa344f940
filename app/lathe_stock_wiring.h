#pragma once
// The lathe stock's reach into the machine's work pieces: a lathe operation that starts before
// anything was cut reads its work piece's initial outline, which the machine builds from the
// work piece's stock box when none is stored. Run once before start-up (from WirePartDocument).
void WireLatheStock();
