/*
 * Returns one fixed value, so the order of calls never matters.
 */
#include "geometry/accuracy_pending.h"

double xAccuracy() { return 0.00005; }
