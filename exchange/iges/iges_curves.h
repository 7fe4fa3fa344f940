#pragma once
// The readers of the IGES point, line, arc and copious-data entities, which decode the
// Parameter data at the current line and add part geometry through the import sink.
#include <vector>

#include "platform/vecmat.h"

struct IgesArc {
  TPt3d start, end, centre;
  double radius = 0;
  int direction = 1;  // counter-clockwise
};

IgesArc IgesReadArc(double* startAngle = nullptr, double* endAngle = nullptr);
void IgesReadLine(TPt3d& start, TPt3d& end);
void IgesReadPointEntity(TPt3d& point);
// False, with the entity failed, when the count is larger than the data can hold.
bool IgesReadCopious(std::vector<TPt3d>& points);

// Registers the readers of types 100, 106, 110 and 116 with the dispatcher.
void RegisterIgesCurveReaders();
