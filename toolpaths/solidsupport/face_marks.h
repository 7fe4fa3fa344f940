#pragma once
// The face marks live with the modeller services; the machining code reaches them here.
#include "solids/modeller/face_marks.h"
