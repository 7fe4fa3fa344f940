#pragma once
// The toolbox's key preference: which names the program's texts give the modifier keys. It lives
// in the settings store (value "KeyPref" under "Software\Marsk\Korvanex_6_0"), off when never
// set.
#include <cstdint>

void MarskSetKeyPref(uint8_t on);
bool MarskGetKeyPref();
