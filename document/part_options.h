#pragma once
// Options of the open part that posting and the links between operations read.
//
// Local CP1: the work piece's part offset is used as it stands, not carried into the operation's
// frame (the post sets it; the clearance levels of rotary-table links follow it). The option is
// the open part's: the one-byte purgeable resource 'LCP1' 0 of the part holds 0 or 1. A part
// without it takes 1 when "d_trav_cp1_loc.opt" lies in the system folder, 0 otherwise, and gets
// the resource then. The option is 0 while no part is open.
#include <cstdint>

inline constexpr const char* kLocalCP1OptionFile = "d_trav_cp1_loc.opt";

bool GetHaasLocalCP1();
// Reads the option of the part just opened or made (called by the open and new flows).
void LoadHaasLocalCP1();
// Nothing when the value is the option already or no part is open; otherwise the part's
// resource is replaced by one holding the value, and the option follows.
void SetHaasLocalCP1Ex(bool value);

// The internal plug-in interface's calls: the option (0 or 1) into *out, -1 for a null out, else
// 0; the setter stores the flag as 0 or 1 and answers 0.
extern "C" {
int32_t qvi_GetHaasLocalCP1(int32_t* out);
int32_t qvi_SetHaasLocalCP1(int32_t flag);
}
