#pragma once
// Bodies read from foreign solid files arrive as neutral topology. ImportNeutralBody turns one
// into modeller bodies; when the modeller rejects its topology the body is rebuilt as one sheet
// per face and imported again, so that at least its faces arrive as sheets.
#include <memory>

#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"

// The sheets and solids made of the body (other kinds are destroyed at once); none, with the
// modeller's message shown, when even the face sheets are refused. The body stays the caller's.
// importFlag must be given; it is passed on to the modeller's import.
CBiIds ImportNeutralBody(const CUiBody* body, bool* importFlag);
// A new body of one sheet per face that has a surface; the faces' loops of a kind other than 0
// whose every coedge has an edge with a curve. Edges and vertices are shared within one face's
// sheet only. The given body is left unchanged.
std::unique_ptr<CUiBody> ExplodeBodyToFaceSheets(const CUiBody& body);
