#pragma once
// The shell's answers to the plug-in interface's process calculation (plugins/api/api_op_support.h).
void WireApiSupport();
