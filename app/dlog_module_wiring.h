#pragma once
// The four outside dialog modules reached from the shell and the layers below it through the
// bridges' CallDlogModule (ui/dlogmodules/dlog_modules.h), and their exported callbacks kept in
// the binary.
void WireDlogModules();
