#pragma once
// The hand-over of a process's input boundary scripts to the engine (request 28): each script
// is copied to the name the engine gives, and its boundary count goes into the record.
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

// Copies a text file line by line (lines of up to 254 characters) in the "C" locale; false,
// nothing copied, when either file does not open.
bool CopyAdv3DTextFile(const std::string& from, const std::string& to);
// Request 28 for a manager taken out of the registry: 1 whatever copies succeeded.
int32_t CopyBoundaryFiles(CAdv3DInputBoundaryMgr& mgr, Adv3DBoundaryHandOver& record);
