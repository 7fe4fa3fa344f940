#pragma once
// The headless secondary instance's place in the program: its server as the "-minimarsk"
// start-up step, the program's quit as its exit, and the quit signals ending its wait for a
// client. Run once before start-up (from WirePartDocument).
void WireHeadlessServer();
