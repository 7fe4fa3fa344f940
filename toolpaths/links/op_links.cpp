/*
 * Gives AddOpLinks an empty body: calling it changes nothing.
 */
#include "toolpaths/links/op_links.h"

void AddOpLinks(int16_t /*op*/) {}
