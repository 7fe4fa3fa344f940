#pragma once
// Error numbers of the body interface, 1 to 486. Their texts are entries of string list 57
// (entry n for number n). A few are fixed by the callers; the rest are the layer's own.

enum : int {
  kBiErrNotAvailable = 1,     // the call is not built in this modeller
  kBiErrNoModeller = 2,       // no modeller is loaded or initialised
  kBiErrLibraryLoad = 3,      // the modeller module is missing or has no factory entry
  kBiErrBadArgument = 4,      // an argument out of range (a zero size, a negative radius)
  kBiErrNoSuchBody = 5,       // the id names no body of the database
  kBiErrNoSuchEntity = 6,     // the tag or id names no entity
  kBiErrWrongKind = 7,        // the entity is not of the kind the call needs
  kBiErrModellerFailure = 8,  // the modeller raised a failure inside the call
  kBiErrNotDone = 9,          // the modeller's algorithm reported that it could not finish
  kBiErrEmptyResult = 10,     // the operation left nothing
  kBiErrInterrupted = 11,     // the interrupt hook asked to stop
  kBiErrNoSelection = 12,     // the operation needs selected edges or faces and has none
  kBiErrDatabaseDamaged = 13, // a length, count or checksum of the database is wrong
  kBiErrDatabaseForeign = 14, // not a database of ours (magic) or of a later version
  kBiErrBadShape = 15,        // the modeller's own reader refused a checked shape block
  kBiErrNoDatabase = 16,      // no database is open
  kBiErrAttributeDef = 17,    // an attribute definition already exists or is malformed
  kBiErrCheckFault = 18,      // the body check found a fault
  kBiErrNeutralGeometry = 19, // a neutral body's numbers are malformed (counts, knots, NaN)
  kBiErrNeutralTopology = 20, // the modeller rejects the topology of a neutral body
  kBiErrNoAttribute = 21,     // the entity carries no attribute of that kind (name, import id)
  kBiErrTrimmedSurfaceDropped = 169,
  kBiErrFacetBodyBoolean = 331,
  kBiErrCheckFaultAtPoint = 428,
  kBiErrCheckFaultOnFace = 440,
  kBiErrCollapsedSpline = 418,
  EBi_Error_ = 486,  // the last number; also a refused boolean code
};
