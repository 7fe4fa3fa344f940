#pragma once
// The shape-offset command: every selected shape (a chain of joined entities) offset by a
// distance to both sides, each side added to the current workgroup as new joined line, arc and
// curve entities. Lines and arcs of the offset path become lines and arcs; a stretch of the
// offset path that comes from one curve entity becomes one offset curve fitted to that curve.
#include <cstddef>
#include <cstdint>

#include "geometry/georef.h"

class CPath;
class CLoopReader;
struct trShapeRec;

// The settings the shape-offset window keeps in the defaults store ('EngV' or 'MetV' 103,
// "ShapeOffset.Met"): 17 bytes, distance and tolerance (little-endian doubles) and the option
// byte (1: sharp corners, no corner arcs).
struct ShapeOffsetSettings {
  double distance = 0.5;
  double tolerance = 0.001;
  uint8_t option = 0;
};
inline constexpr size_t kShapeOffsetSettingsSize = 17;
inline constexpr int16_t kShapeOffsetSettingsId = 103;

ShapeOffsetSettings DefaultShapeOffsetSettings();  // by the part's units
void EncodeShapeOffsetSettings(const ShapeOffsetSettings& s, uint8_t* out);
// False (s unchanged) unless exactly kShapeOffsetSettingsSize bytes are given.
bool DecodeShapeOffsetSettings(const uint8_t* in, size_t len, ShapeOffsetSettings& s);
// The stored settings; a record of another size is removed and the defaults written again.
ShapeOffsetSettings LoadShapeOffsetSettings();
void StoreShapeOffsetSettings(const ShapeOffsetSettings& s);

// Builds the selection's shapes and offsets each to both sides.
void OffsetSelectedShapes(double distance, double tolerance, int32_t option);
// The OK action of the shape-offset window: stores the settings, opens a geometry-edit undo
// state, switches display-bar item 5 (points) on and runs the command.
void ShapeOffsetDialogOK(const ShapeOffsetSettings& settings);

void OffsetShapeToGeometry(trShapeRec& shape, double distance, double tolerance, int32_t option);
// One side (0 left, 1 right) of the shape's path: offset, cleaned of its loops, turned into
// entities. orientation: 1 counter-clockwise, 0 clockwise, 2 open.
void OffsetShapeSide(CLoopReader& reader, double distance, double tolerance, bool closed,
                     int32_t orientation, int32_t side, int32_t option);
// The offset path's elements as joined entities (signedDistance: the offset to the left).
void OffsetPathToEntities(CPath& path, double signedDistance, double tolerance, bool closed);

// Pulls two equal curve parameters at least 1e-7 apart.
void SeparateParams(double& a, double& b);
