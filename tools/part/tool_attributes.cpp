/*
 * Carries a tool's attributes between the part and a resource file, one block for the custom
 * holder and one for the whole attribute list. Writing goes through the table's tool numbers,
 * clears the old blocks of each and stores what the tool has now. Reading takes the blocks of a
 * source number and applies them to a part tool that may have another number, matching attributes
 * by name and installing definitions the part lacks. ValueOf and SetValue are the two halves of
 * one byte layout, so a change to one needs the same change in the other.
 */
#include "tools/part/tool_attributes.h"

#include <algorithm>
#include <cstring>

#include "geometry/attr_lists.h"
#include "geometry/le_codec.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/log.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_file_blocks.h"
#include "tools/part/tool_table.h"

using namespace QVTools;
using toolfiles::AddBlock;
using toolfiles::BytesOf;
using toolfiles::ReadBlock;
using toolfiles::RemoveBlock;
using toolfiles::UsingFile;

namespace {

const ResType kTlat = FourCC("tlat");
const ResType kStab = FourCC("stab");
const char* const kTlatName = "Tool Attribute";
const char* const kStabName = "saved tool atts";
constexpr int32_t kBinaryType = 4;
// Both the filter in WriteSavedAttributes and the default branch of ValueOf use this limit.
constexpr int32_t kLastSavedType = 7;

// The value of an attribute as the 'stab' record carries it; false for a type not written.
bool ValueOf(const Attribute* att, int32_t type, std::vector<uint8_t>& out) {
  out.clear();
  switch (type) {
    case 0:
      return true;
    case kAttrInt: {
      int32_t v = 0;
      if (!GetAttrInt(att, &v)) return false;
      out.resize(4);
      lecodec::PutI32(out.data(), v);
      return true;
    }
    case kAttrReal: {
      double v = 0;
      if (!GetAttrReal(att, &v)) return false;
      out.resize(8);
      // Unlike the integer, which goes through the little-endian codec, a real is copied in the
      // byte order of memory; SetValue copies it back the same way.
      std::memcpy(out.data(), &v, 8);
      return true;
    }
    case kAttrText: {
      const int32_t size = AttrTextSize(att);
      if (size < 0) return false;
      // The buffer is one byte longer than the text, and that byte stays out of the record: a text
      // of 5 bytes uses a buffer of 6 and saves 5.
      std::vector<char> text(size_t(size) + 1);
      if (!GetAttrText(att, text.data(), text.size())) return false;
      out.assign(text.begin(), text.begin() + size);
      return true;
    }
    case kAttrBinary: {
      const int32_t size = AttrBinarySize(att);
      if (size < 0) return false;
      out.resize(size_t(size));
      // An empty block counts as a value read, without asking the store to fill a buffer of no
      // bytes.
      return size == 0 || GetAttrBinary(att, out.data(), out.size());
    }
    case kAttrPoint:
    case kAttrVector: {
      double v[3];
      if (!GetAttrPoint(att, v)) return false;
      out.resize(sizeof v);
      std::memcpy(out.data(), v, sizeof v);
      return true;
    }
    default:
      // Types the part's store keeps no value for travel with an empty value.
      return type > 0 && type <= kLastSavedType;
  }
}

// Sets an attribute from a record; types without a value here set nothing.
void SetValue(Attribute* att, const SavedAttribute& rec) {
  const auto& v = rec.value;
  // Fixed-size values are only checked for a minimum length. A shorter value leaves the attribute
  // as it was, and bytes beyond the needed ones are ignored.
  switch (rec.type) {
    case kAttrInt:
      if (v.size() >= 4) SetAttrInt(att, lecodec::GetI32(v.data()));
      break;
    case kAttrReal:
      if (v.size() >= 8) {
        double d = 0;
        std::memcpy(&d, v.data(), 8);
        SetAttrReal(att, d);
      }
      break;
    case kAttrText: {
      // The store keeps text without a terminator: a NUL inside the value ends it.
      const std::string text(v.begin(), v.end());
      SetAttrText(att, text.c_str());
      break;
    }
    case kAttrBinary:
      SetAttrBinary(att, v.data(), v.size());
      break;
    case kAttrPoint:
    case kAttrVector:
      if (v.size() >= 24) {
        double p[3];
        std::memcpy(p, v.data(), sizeof p);
        SetAttrPoint(att, p);
      }
      break;
    default:
      break;
  }
}

}  // namespace

// For k = 1234 the letter is 'B' and the digits are 2, 3 and 4, so the bytes from the lowest up
// read "B234"; k = 12 gives "A012". The remainder by 10 keeps the thousands out of the hundreds
// digit, as the letter already carries them.
ResType PathTypeCode(int32_t k) {
  const uint32_t letter = uint32_t('A' + k / 1000);
  const uint32_t h = uint32_t('0' + (k / 100) % 10);
  const uint32_t t = uint32_t('0' + (k / 10) % 10);
  const uint32_t o = uint32_t('0' + k % 10);
  return ResType(letter | (h << 8) | (t << 16) | (o << 24));
}

// ---- Custom holder record ---------------------------------------------------------------------

int32_t WriteHolderRecord(int16_t file, int32_t n) {
  const int32_t def = FindAttrDefKey(kCustomHolderAttName);
  if (def < 0) return -1;
  QV_MarskTool* tool = GetTool(n);
  AttList* list = tool ? tool->GetAttList() : nullptr;
  if (!list) return -2;
  const Attribute* att = FindAttrDef(list, def);
  if (!att) return -3;
  const int32_t size = AttrBinarySize(att);
  // A size of 0 or less becomes an empty block, which is still passed to AddBlock;
  // ReadHolderRecord treats an empty block as nothing to restore.
  std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
  if (size > 0 && !GetAttrBinary(att, bytes.data(), bytes.size())) return -3;
  AddBlock(file, bytes, kTlat, n, kTlatName);
  return 0;
}

// The id names the block in the file and n the tool in the part; the two may differ.
int32_t ReadHolderRecord(int16_t file, int16_t id, int32_t n) {
  const std::vector<uint8_t> bytes = ReadBlock(file, kTlat, id);
  if (bytes.empty()) return 0;
  int32_t def = FindAttrDefKey(kCustomHolderAttName);
  if (def < 0) {
    if (!InstallAttDef(kCustomHolderAttName, kBinaryType)) return -1;
    // InstallAttDef is only tested for success here, so the index of the new definition has to be
    // looked up by name.
    def = FindAttrDefKey(kCustomHolderAttName);
    if (def < 0) return -1;
  }
  QV_MarskTool* tool = GetTool(n);
  AttList* list = tool ? tool->AddAttList() : nullptr;
  if (!list) return -2;
  Attribute* att = AddAttribute(list, def);
  if (!att) return -3;
  // A definition of that name with another type holds no binary value: the record is refused.
  if (!SetAttrBinary(att, bytes.data(), bytes.size())) {
    KvLogInfo("tool %d: its holder record does not fit the part's \"%s\" (type %d)", n,
              kCustomHolderAttName, GetPartAttDefType(def));
    return -3;
  }
  return 0;
}

// ---- Saved attributes -------------------------------------------------------------------------

int32_t WriteSavedAttributes(int16_t file, int32_t n) {
  QV_MarskTool* tool = GetTool(n);
  AttList* list = tool ? tool->GetAttList() : nullptr;
  if (!list) return -1;
  const int32_t count = GetAttListCount(list);
  // Leaving here also keeps a negative count from becoming a huge vector size.
  if (count <= 0) return -2;
  std::vector<Attribute*> atts(static_cast<size_t>(count));
  GetAttListAtts(list, atts.data(), nullptr);
  std::vector<uint8_t> block;
  for (const Attribute* a : atts) {
    SavedAttribute rec;
    rec.type = AttrTypeOf(a);
    // One attribute whose value cannot be read is skipped and the others are still saved. The
    // custom holder attribute is not filtered out by name, so it can travel in this block as well
    // as in its own.
    if (rec.type > kLastSavedType || !ValueOf(a, rec.type, rec.value)) continue;
    rec.name = AttrName(a);
    AppendSavedAttribute(block, rec);
  }
  // If every attribute was skipped, the block is empty, and ReadSavedAttributes answers -1 for an
  // empty block.
  AddBlock(file, block, kStab, n, kStabName);
  return 0;
}

int32_t ReadSavedAttributes(int16_t file, int16_t id, int32_t n) {
  const std::vector<uint8_t> bytes = ReadBlock(file, kStab, id);
  if (bytes.empty()) return -1;
  bool damaged = false;
  const std::vector<SavedAttribute> recs = ParseSavedAttributes(bytes.data(), bytes.size(), &damaged);
  if (damaged)
    KvLogInfo("tool %d: 'stab' %d is damaged after %zu attribute(s); the rest is not read", n,
              int(id), recs.size());
  QV_MarskTool* tool = GetTool(n);
  // Each record stands alone: one that cannot be installed is passed over, and the result is 0
  // even if none took effect.
  for (const SavedAttribute& rec : recs) {
    if (rec.name.empty()) continue;
    int32_t def = FindAttrDefKey(rec.name.c_str());
    if (def < 0) {
      if (!InstallAttDef(rec.name.c_str(), rec.type)) continue;
      def = FindAttrDefKey(rec.name.c_str());
      if (def < 0) continue;
    }
    AttList* list = tool ? tool->AddAttList() : nullptr;
    if (!list) continue;
    // This comes before the type comparison, so a record whose type differs from the part's
    // definition still gives the tool the attribute, only without the saved value.
    Attribute* att = AddAttribute(list, def);
    if (!att) continue;
    // A part definition of that name with another type keeps its own value.
    if (GetPartAttDefType(def) == rec.type) SetValue(att, rec);
  }
  return 0;
}

// ---- Holder kinds -----------------------------------------------------------------------------

// The holder kind as the tool's own class answers it (a solid holder whose solid is gone counts
// as none).
namespace {
// The custom type is asked for only when the holder type says the holder is custom. The -1 for all
// else, a null tool included, must stay distinct from 0, which HasPathCustomHolder takes as a real
// kind.
int32_t CustomHolderKind(const QV_MarskTool* tool) {
  if (const QV_LatheTool* l = tool ? GetLatheTool(tool) : nullptr)
    return l->GetHolderType() == 3 ? int32_t(l->GetCustomHolderType()) : -1;
  if (const QV_MillTool* m = tool ? GetMillTool(tool) : nullptr)
    return m->GetHolderType() == 1 ? int32_t(m->GetCustomHolderType()) : -1;
  return -1;
}
}  // namespace

bool HasSolidCustomHolder(const QV_MarskTool* tool) { return CustomHolderKind(tool) == 4; }

bool HasPathCustomHolder(const QV_MarskTool* tool) { return CustomHolderKind(tool) == 0; }

// ---- Whole tools ------------------------------------------------------------------------------

void WriteToolAttributeRecords(int16_t file) {
  for (int32_t n = 1; n <= 999; ++n) {
    // Records an earlier write left (of a tool since deleted, or whose attributes went) would
    // travel with the tools as if they were current.
    RemoveBlock(file, kTlat, int16_t(n));
    RemoveBlock(file, kStab, int16_t(n));
    // This test has to follow the removals: if number 7 is no longer in use, its old blocks must
    // go although nothing new is written for it.
    if (GetToolTableStatus(n) == 0) continue;
    // The results of both writers are ignored, since a tool without a custom holder or without
    // attributes is an ordinary case, and the lack of one record does not hold back the other.
    WriteHolderRecord(file, n);
    WriteSavedAttributes(file, n);
  }
}

void ReadToolAttributeRecords(int16_t file, int16_t source, int32_t n) {
  // Both readers can install definitions in the part before they find that the tool is missing, so
  // a number without a tool is turned away first.
  if (!GetTool(n)) return;
  ReadHolderRecord(file, source, n);
  // Runs after the holder record, so where both blocks carry the same attribute, the value from
  // this one is set last.
  ReadSavedAttributes(file, source, n);
}
