#pragma once
// Options of the open part that posting and the links between operations read. The local CP1
// option is a flag of the program until the part's options record holds it.

// Local CP1: the work piece's part offset is used as it stands, not carried into the operation's
// frame (the post sets it; the clearance levels of rotary-table links follow it).
bool GetHaasLocalCP1();
void SetHaasLocalCP1Ex(bool value);
