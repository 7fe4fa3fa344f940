#pragma once
// Walking a window's children: GetWindow with GW_CHILD gives the first (top of the z-order),
// GW_HWNDNEXT the sibling below a child; null at the end or for a window that is gone.
#include "platform/oswin/oswin.h"

enum : UINT { GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5 };

HWND GetWindow(HWND hWnd, UINT command);
