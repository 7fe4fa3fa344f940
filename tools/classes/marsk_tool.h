#pragma once
// The root of the tool class family. Each class level keeps its data in one plain record behind
// an owned pointer; the record field names are the keys of the tool archives. Lengths are kept
// in the tool's own units (defined_units) and converted only by getters asked for part units.
// Every setter compares, stores only a change and then sends the change notice; tools are
// never copied by assignment but made by the store's factory and filled with PreserveData.
#include <cstdint>
#include <memory>
#include <string>

#include "tools/classes/archive_access.h"
#include "tools/classes/tool_types.h"

class CPath;

// A list of the part's attribute store (geometry/attr_lists.h).
struct AttList;

namespace QVTools {

struct TPoint3 {
  double h = 0;
  double v = 0;
  double d = 0;
};

struct qv_trToolHolderInfo {
  qv_teToolHolderType eToolHolderType = 0;
  int32_t iAutomatic = 0;
  double xDimensions[2] = {0, 0};  // tool units
  int32_t iSolidRef = -1;
  std::wstring comment;
  double offset = 0;  // tool units
};

struct MarskTool {
  int32_t cell_index = -1;  // the store's slot; never archived
  qv_teToolUnits defined_units = kToolInch;
  qv_teToolMaterial material = 1;
  int32_t len_offset = 0;  // relative to the base offset while a part is open
  int32_t toolgroup = 1;
  int32_t toolgroup_pos = 1;
  bool use_tool_id = false;
  int32_t tool_id = 1;
  int32_t att_index = -1;
  double holder_id = -1.0;
  bool use_sub_pos = false;
  double sub_pos = 0;
  TPoint3 preset_pt;
  TPoint3 tc_shift;
  std::wstring custom_name;
  std::wstring it_cs_name;
  std::wstring comment;
  qv_trToolHolderInfo custom_holder_info;
  bool use_as_full_offsets = false;
};

class QV_MarskTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_MarskTool();
  QV_MarskTool(const QV_MarskTool&) = delete;
  QV_MarskTool& operator=(const QV_MarskTool&) = delete;

  // Overridable operations, in slot order.
  virtual ~QV_MarskTool();
  virtual void SetPresetPt(const double pt[3]);
  virtual void GetPresetPt(double pt[3]) const;
  virtual void SetUsePresetAsFull(bool on);
  virtual bool UsePresetAsFull() const;
  virtual void SetTCShift(const double pt[3]);
  virtual void GetTCShift(double pt[3], bool inPartUnits) const;
  virtual qv_teToolUnits GetUnits() const;
  virtual void SetUnits(qv_teToolUnits units);
  virtual void PreserveData(const QV_MarskTool* other);
  virtual std::string GetCustomName() const;
  virtual void CreateProfile(CPath& path) = 0;
  virtual double GetHolderID() const;
  virtual void SetHolderID(double id);
  virtual bool HasIT();
  // The intermediate-tooling positions the plug-in callback "cbDoesPosHaveIT" reports for the
  // tool's position; 0 without the callback.
  int32_t ITPositionCount();
  virtual qv_teToolTypes GetType() const = 0;
  virtual double GetStickOutLen(bool inPartUnits) const = 0;
  virtual void SetStickOutLen(double len) = 0;
  // Writes at most kToolTextSize bytes, terminating zero included.
  virtual void GetTileString(char* out) const;
  virtual const char* GetPostTypeString() const;
  virtual const char* GetTypeString() const;

  // Store bookkeeping: no notice.
  int32_t GetCellIndex() const { return p_marskTool->cell_index; }
  void SetCellIndex(int32_t cell) { p_marskTool->cell_index = cell; }
  // The tool number whose table entry holds this tool's cell; -1 when none.
  int32_t GetCell() const;

  // The text setters refuse (false, the field and the tool unchanged) a text holding U+0000:
  // the archive's text ends at the first NUL, so the tool could not be read back.
  std::wstring GetComment() const { return p_marskTool->comment; }
  bool SetComment(const std::wstring& text);
  std::wstring GetITCSName() const { return p_marskTool->it_cs_name; }
  bool SetITCSName(const std::wstring& name);
  qv_teToolMaterial GetMaterial() const { return p_marskTool->material; }
  void SetMaterial(qv_teToolMaterial m);
  int32_t GetAttIndex() const { return p_marskTool->att_index; }
  void SetAttIndex(int32_t index);
  // The tool's list in the part's attribute store (by its attribute index); AddAttList makes one
  // when the tool has none. Null while the store is not active.
  AttList* AddAttList();
  bool DeleteAttList();
  AttList* GetAttList() const;
  double GetSubPos() const { return p_marskTool->sub_pos; }
  // Refuses (false, unchanged) a position that is not finite: the archive could not read it.
  bool SetSubPos(double pos);
  bool GetUseSubPos() const { return p_marskTool->use_sub_pos; }
  void SetUseSubPos(bool on);
  int32_t GetTG() const { return p_marskTool->toolgroup; }
  void SetTG(int32_t tg);
  int32_t GetTGPos() const;
  void SetTGPos(int32_t pos);
  bool UseID() const;
  void SetUseID(bool on);
  int32_t GetID() const;
  void SetID(int32_t id);
  int32_t GetLenOffset() const;
  void SetLenOffset(int32_t offset);
  int32_t GetRawLenOffset() const;
  int32_t GetBaseOffset() const;
  qv_teToolHolderType GetCustomHolderType() const {
    return p_marskTool->custom_holder_info.eToolHolderType;
  }
  void SetCustomHolderType(qv_teToolHolderType type);
  int32_t GetCustomHolderAutomatic() const { return p_marskTool->custom_holder_info.iAutomatic; }
  void SetCustomHolderAutomatic(int32_t on);
  void GetCustomHolderDims(double dims[2], bool inPartUnits) const;
  void SetCustomHolderDim(const double dims[2]);
  int32_t GetCustomHolderSolidRef() const { return p_marskTool->custom_holder_info.iSolidRef; }
  void SetCustomHolderSolidRef(int32_t ref);
  std::wstring GetCustomHolderComment() const { return p_marskTool->custom_holder_info.comment; }
  bool SetCustomHolderComment(const std::wstring& text);
  double GetCustomHolderOffset(bool inPartUnits) const;
  void SetCustomHolderOffset(double offset);
  // A length of this tool in the part's units when inPartUnits is set.
  double ScaleValue(double x, bool inPartUnits) const;
  // The change notice: nothing while no part is open.
  void ChangedData();

  // The record, read-only, for the archives and tests.
  const MarskTool& Record() const { return *p_marskTool; }

  // Class-wide values, read and replaced through the managed binding only.
  static qv_teToolTypes type;
  static std::string custom_name;

 protected:
  // Stores v into field and sends the notice when they differ (a NaN always differs).
  template <typename T>
  bool Store(T& field, const T& v) {
    if (field == v) return false;
    field = v;
    ChangedData();
    return true;
  }
  // Offset numbers are stored relative to the base offset while a part is open; reading one
  // gives 0 for "no offset" and never a negative number.
  int32_t OffsetFromStored(int32_t stored) const;
  void StoreOffset(int32_t& field, int32_t offset);
  // Point setters: nothing when every component lies within the geometric tolerance.
  bool StorePoint(double* field, const double* v, int n);

 private:
  // Turret group or position: a change also clears the intermediate-tooling CS name.
  void StorePlacement(int32_t& field, int32_t v);

  std::unique_ptr<MarskTool> p_marskTool;
};

// Class of a tool; 99 for no tool.
qv_teToolClass GetToolClass(const QV_MarskTool* tool);
// True when the class-wide type is 100 or 500, whatever the tool's own kind; false for no tool.
bool IsCustomTool(const QV_MarskTool* tool);
// Item `item` of string list `list` into text (256 bytes), or "" when not named; returns text.
const char* KindName(char* text, bool named, int16_t list, int32_t item);
// Writes value with `decimals` decimals into out (kToolTextSize bytes).
void FormatToolNumber(char* out, double value, int decimals);

}  // namespace QVTools
