#pragma once
// The icon slots the modelling dialogs' interaction tools draw with are slots of the program's
// one off-screen picture table (LoadToolPictures, LoadToolPicture, FreeToolPictures).
#include "services/ctool.h"
