#pragma once
// The import filter (what a foreign file contributes and how) and the placement state that maps
// every incoming position into the part: the file matrix F a reader declares, the import matrix
// I applied to each point, the shrinkage scale, and the workgroups and CSs an import creates.
//
// One import runs at a time, so the placement state is program-wide. Readers set F and the layer
// as they go; the entity sink asks for UpdateImportPlacement before every transform.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vecmat.h"

// 'filt' 0 of the defaults file, 62 bytes little-endian.
inline constexpr size_t kImportFilterSize = 62;
inline constexpr int16_t kImportFilterId = 0;

struct ImportFilter {
  uint8_t MatchByPlane = 0;
  uint8_t LayersToWorkgroups = 1;
  uint8_t WorkgroupPerCS = 0;
  uint8_t UseBaseCS = 0;  // 1 on a plain lathe, whatever was stored
  uint8_t FoldWorkgroupFrames = 1;
  uint8_t unused5 = 0;
  uint8_t ImportPoints = 0;
  uint8_t ImportLines = 1;
  uint8_t ImportArcs = 1;
  uint8_t ImportConics = 1;
  uint8_t ImportCurves = 1;
  uint8_t ImportSolids = 1;
  uint8_t IgnoreEntityStatus = 0;
  uint8_t ImportHidden = 0;
  uint8_t ImportAnnotation = 0;
  // Carried for the plug-in import calls, which set them from their options block.
  uint8_t apiByte15 = 1;
  uint8_t apiByte16 = 1;
  int32_t apiValue17 = 1;
  uint8_t apiByte21 = 0;
  uint8_t WriteErrorLog = 1;  // forced to 1 on every load
  int32_t apiValue23 = 0;
  uint8_t SameZOnly = 1;
  int32_t SameZPlane = 0;    // 0 XY, 1 XZ, 2 YZ of the first work piece
  int32_t EndPointMode = 2;  // 0 none, 1 created, 2 created and joined
  uint8_t SecondPassAnyZ = 1;
  uint8_t UseJoinTolerance = 0;
  double JoinTolerance = 0;  // the system zero tolerance while UseJoinTolerance is clear
  double apiDouble46 = 0.005;
  double ShrinkagePercent = 0;
};

void EncodeImportFilter(const ImportFilter& f, uint8_t out[kImportFilterSize]);
void DecodeImportFilter(const uint8_t in[kImportFilterSize], ImportFilter& f);
// The factory record for the part now open (UseBaseCS on a plain lathe, the zero tolerance).
ImportFilter DefaultImportFilter();
// A lathe part without live tooling.
bool ImportOnPlainLathe();

// Reads 'filt' 0 (the defaults when missing or short) and applies the forced values.
void LoadImportFilter(ImportFilter& out);
// Writes the 62 bytes into 'filt' 0, adding it as "Import Filter" when missing; then purgeable.
void SaveImportFilter(const ImportFilter& filter);

// ---- Shrinkage scale -------------------------------------------------------------------------
struct ImportScale {
  bool active = false;
  TPt3d factors{1, 1, 1};
};
void ShrinkageToScale(double percent, bool& active, TPt3d& scale);
ImportScale& ImportShrinkageScale();
// Inactive, factors 1 (an import into a new part).
void ResetImportScale();
// With the scale active and a translating matrix: the translation column multiplied (invert:
// divided) by the factors.
void ScaleMatrixForImport(trMatrix& m, bool invert);

// ---- Placement -------------------------------------------------------------------------------
// The filter the placement works by: a reader loads it (LoadImportFilter) before it starts.
ImportFilter& ImportPlacementFilter();

void ResetImportMatrices();
void ResetImportCSMatrix();
void SetImportFileMatrix(const trMatrix pair[2]);  // F := pair[0], I := pair[1]
void SaveImportMatrices(trMatrix pair[2]);
void SetImportLayerName(const char* text);
const char* GetImportLayerName();
void GetImportMatrix(trMatrix& out);
void ImportTransformPos(TPt3d& p);
void ImportTransformNorm(TPt3d& v);
void UpdateImportPlacement();
void SelectImportWorkgroup();
bool WorkgroupMatchesImport(int32_t entry);
void NewImportWorkgroup();
int16_t NewImportCS(const trMatrix& m);
// One undo step for a whole import: the first call after ResetImportUndoStep (at BeginImport)
// records it (an undoable CS change), every later one does nothing.
void ResetImportUndoStep();
void PushImportUndoStep();

// State the sink and the joiner read.
bool ImportMirrorFlag();
bool ImportWorkgroupChosen();
void ClearImportWorkgroupChosen();
const std::vector<int16_t>& ImportWorkgroupList();
int32_t ImportCurrentWorkgroupEntry();
const std::vector<int16_t>& ImportCSList();
const trMatrix& ImportFileMatrix();
// The import's lists and reference records forgotten (the sink's finishing step).
void ClearImportPlacementLists();

// The sink's four reservation counters; the placement reseeds them from a newly chosen
// workgroup's lowest free slots (slots below the lowest free one count as reserved).
struct ImportReservations {
  int32_t points = 0, lines = 0, arcs = 0, curves = 0;
};
ImportReservations& GetImportReservations();
