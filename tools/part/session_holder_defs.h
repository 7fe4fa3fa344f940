#pragma once
// The orientations the user last gave a lathe tool holder (per holder class) and a mill tool,
// remembered for each machine used during the run and for each of its turret groups. New tools
// take them; the tool dialog host stores what the user sets. Memory only: nothing reaches a file.
//
// Holder class: holder types 0 and 1 are their own class; types 2 and 3 become class 1 when the
// tool's holder dimension type is not 0, else class 0. Any other type is a class no entry holds.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QVTools {
class QV_LatheTool;
}

// The remembered orientations of one turret group.
struct SessionHolderDef {
  // By holder class. Classes 2 and 3 are never produced by the folding; they keep the holder
  // default so that nothing odd could come of them.
  int32_t holderOrient[4] = {2, 5, 2, 2};
  int32_t millOrient = 3;
};

// What the store asks of the machine area, which lies above the tools.
struct SessionHolderDefsHooks {
  // The list name (key) of the selected machine; false when no machine is selected.
  bool (*currentMachineKey)(std::string& key) = nullptr;
};
void SetSessionHolderDefsHooks(const SessionHolderDefsHooks& hooks);
const SessionHolderDefsHooks& GetSessionHolderDefsHooks();

// Answers of a machine without an entry, a turret group outside it or a class outside 0 to 3.
constexpr int32_t kDefaultHolderOrient = 2;
constexpr int32_t kDefaultMillOrient = 3;

// Folds a holder type into its class for the tool (a null tool counts as dimension type 0).
int32_t HolderOrientClass(int32_t holderType, const QVTools::QV_LatheTool* tool);

class CSessionHolderDefs {
 public:
  CSessionHolderDefs();
  // Empties the map and takes the file-I/O callbacks out again.
  virtual ~CSessionHolderDefs();
  CSessionHolderDefs(const CSessionHolderDefs&) = delete;
  CSessionHolderDefs& operator=(const CSessionHolderDefs&) = delete;

  int32_t GetHolderOrientDefault(int32_t holderType, int32_t turretGroup,
                                 const QVTools::QV_LatheTool* tool) const;
  void SetHolderOrientDefault(int32_t turretGroup, int32_t holderType, int32_t orientation,
                              const QVTools::QV_LatheTool* tool);
  int32_t GetMillOrientDefault(int32_t turretGroup) const;
  void SetMillOrientDefault(int32_t turretGroup, int32_t orientation);
  // 0 when the selected machine has an entry, -1 when not (no machine selected included).
  int32_t HasCurrentMachineDefs() const;
  // One fresh record per turret group of the current machine, under its key (an existing
  // entry's records are replaced). Nothing without a selected machine.
  void BuildCurrentMachineDefs();
  // Forgets every machine (tests; a new run starts so).
  void Clear();

 private:
  SessionHolderDef* Record(int32_t turretGroup);
  const SessionHolderDef* Record(int32_t turretGroup) const;

  // Keyed by the machine's list name; turret group n is element n - 1.
  std::map<std::string, std::vector<SessionHolderDef>> defs_;
};

// The program's one store, made before main.
CSessionHolderDefs& GetSessionHolderDefs();

// The same calls on the program's store.
int32_t GetHolderOrientDefault(int32_t holderType, int32_t turretGroup,
                               const QVTools::QV_LatheTool* tool);
void SetHolderOrientDefault(int32_t turretGroup, int32_t holderType, int32_t orientation,
                            const QVTools::QV_LatheTool* tool);
int32_t GetMillOrientDefault(int32_t turretGroup);
void SetMillOrientDefault(int32_t turretGroup, int32_t orientation);
int32_t HasCurrentMachineDefs();
void BuildCurrentMachineDefs();

// The orientation a new lathe tool and a new mill tool get from the store (the tool list's
// names for GetHolderOrientDefault and GetMillOrientDefault).
inline int32_t GetHolderDefOrientLathe(int32_t holderType, int32_t turretGroup,
                                       const QVTools::QV_LatheTool* tool) {
  return GetHolderOrientDefault(holderType, turretGroup, tool);
}
inline int32_t GetHolderDefOrient(int32_t turretGroup) { return GetMillOrientDefault(turretGroup); }

// A part opened (file-I/O event 1) or made (0): the selected machine gets its entry when it
// has none. An existing entry is never rebuilt, so its orientations last for the run.
void OnMachineOrPartChange(const char* path);
// The machine changed (file-I/O event 5): the same.
void OnMachineChangeHolderDefs(const char* path);
// Start-up: the three callbacks above on file-I/O events 1, 0 and 5.
void RegisterSessionHolderDefs();

// Tool n's holder orientation set from the store for its holder type and turret group (key
// 210). -1 when n is not a lathe tool or the remembered orientation is not a lathe one, else 0.
int32_t SetLatheHolderOrientFromDefault(int32_t tool);

// The tool dialog's side: the orientation the store gives the part's tool (its holder class in
// its turret group for a lathe tool, its turret group's for a mill tool; -1 for no tool), and
// the tool's own choice remembered for the next new tool of its kind in its group.
int32_t HolderDefOrientationOf(int32_t tool);
void RememberToolOrientation(int32_t tool);
