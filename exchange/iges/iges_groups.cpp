#include "exchange/iges/iges_groups.h"

#include "exchange/iges/iges_entity.h"
#include "exchange/iges/iges_reader.h"
#include "solids/exchange/import_filter.h"

bool IgesReadGroupMembers(int16_t form, std::vector<int32_t>& members) {
  members.clear();
  IgesReadInt();
  if (form == 16) IgesReadInt();  // the entry count
  const int32_t n = IgesReadInt();
  if (form == 16) IgesReadInt();  // the matrix pointer
  // Nothing is allocated from a count the Parameter data cannot hold.
  if (n < 0 || !IgesCountFits(n, 1)) {
    IgesEntityFailed(9);
    return false;
  }
  members.reserve(size_t(n));
  for (int32_t k = 0; k < n; ++k) {
    const int32_t pointer = IgesReadInt();
    if (!IgesDirPointerValid(pointer)) {
      IgesEntityFailed(7);
      members.clear();
      return false;
    }
    members.push_back(pointer);
  }
  return true;
}

namespace {

IgesEntityResult ReadGroup(const IgesEntityCall& call) {
  const int16_t form = call.dir.form;
  // Forms 14 and 15 (coordinate systems of one sender) have their own reader.
  if (form != 1 && form != 7 && form != 16) return {};
  std::vector<int32_t> members;
  if (!IgesReadGroupMembers(form, members)) return {};
  trMatrix saved[2];
  SaveImportMatrices(saved);
  IgesEntityResult result;
  for (int32_t pointer : members) {
    // Members that are not dependent come, or came, in at top level.
    const bool go = IgesImportEntity((pointer + 1) / 2, false, true, true);
    SetImportFileMatrix(saved);
    if (!go) {
      result.keepGoing = false;
      break;
    }
  }
  SetImportFileMatrix(saved);
  return result;
}

}  // namespace

void RegisterIgesGroupReaders() { RegisterIgesEntityReader(402, ReadGroup); }
