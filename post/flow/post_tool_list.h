#pragma once
// The tool list of the post's tool loop: which tools the loop walks (the tools of the current
// flow's operations, or of the tool table) with the length offset of each, and which tool and
// offset the loop stands on.
#include <cstdint>
#include <string>
#include <vector>

#include "pathdata/steppers/mach_tree.h"

struct PostToolListEntry {
  int32_t tool = 0;
  int32_t offset = 0;
};

// Fills the list for the keyword ("USEDTHISFLOW", "USEDTHISFLOWWITHOFFSETS",
// "USEDTHISFLOWTOOLORDER", "THISFLOW", anything else: the tools of all flows) or, with
// allTools, from the tool table of all flows; the loop stands on the first entry.
void BuildPostToolList(bool allTools, const std::string& keyword);
// One entry on; true when the loop is finished (the count is then -1: no tool loop runs).
bool NextPostToolInList();
const std::vector<PostToolListEntry>& PostToolList();
// The number of entries while a tool loop runs; 0 or less when none runs (-1 after one ended).
int32_t PostToolListCount();
int32_t PostToolListIndex();
// The tool and the length offset number the post uses for an operation: the tool loop's entry
// while one runs, else the operation's post record (post error "Invalid Post Op" without one).
int32_t GetPostOpTool(const OpInstID& op);
int32_t GetPostOpTLOffset(const OpInstID& op);
// No tool loop (a run's start).
void ClearPostToolList();
// Fills the flow hooks' tool-list entries; the keyword is the literal after the command.
void InstallToolListHooks();
