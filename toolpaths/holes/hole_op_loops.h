#pragma once
// The creation loops of the hole and face-mill process classes: every selected process of the
// class, in turn, gets its operations from a plug-in's custom process or from the creator of its
// operation kind (drilling, thread milling, face milling).
#include <cstdint>
#include <string>
#include <vector>

class CUtProgress;
class FeatureGroupContext;
struct GeoRef;

// Class drivers, registered with the creation run: result is emptied first and holds the numbers
// of the operations made, in creation order.
void CreateHoleOps(std::vector<int16_t>& result);
void CreateFaceMillOps(std::vector<int16_t>& result);

// The per-process loops. Each appends the data slot of every operation it makes to slots and
// stops after the process during which the run was aborted. With a feature group context, group
// `group`'s values are written into each process before it is looked at.
void CreateHoleOpsForProcesses(const std::vector<int16_t>& processes, std::vector<int16_t>& slots,
                               const GeoRef& firstHole, FeatureGroupContext* groups = nullptr,
                               int32_t group = -1);
void CreateFaceMillOpsForProcesses(const std::vector<int16_t>& processes,
                                   std::vector<int16_t>& slots, CUtProgress& progress,
                                   FeatureGroupContext* groups = nullptr, int32_t group = -1);

// The answer of the process's custom type (name) to event 8, value its second value (the
// address of the further-operation count): 1 the loop makes the operations, 2 the plug-in made
// them itself (a usage row is written for either); 0 when the process is not a custom one.
int32_t AskCustomProcess(int16_t p, const std::string& name, int64_t value);

// The first hole feature of the selection in selection order; {0, hole feature} and false when
// none is selected.
bool FirstSelectedHoleFeature(GeoRef& out);

// Registers the drivers for list classes 0 (holes), 3 and 4 (face milling).
void InstallHoleOpCreators();
