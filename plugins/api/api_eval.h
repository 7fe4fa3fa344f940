#pragma once
// Evaluation for plug-ins: points, tangents and tool axes of feature objects, of the current
// elements of program-iterator flows, of stored-path and selected-shape elements and of part
// geometry entities; a chain of geometry turned into a path; mill drill holes expanded into their
// cycle moves. Declared for plug-ins in plugins/api/qv_plugin.h (each export there has one
// name; the C++ forms of the same names with other parameters are the program's own).
#include "plugins/api/qv_plugin.h"
