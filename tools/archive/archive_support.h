#pragma once
// For the archive sources only (never include it from a header others use): the wide XML
// archives, the class versions and keys of the tool family, and the helpers every element set
// uses. One serialize body per class serves both directions.
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/level.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_options.h"
#include "tools/classes/mill_shank.h"
#include "tools/classes/mill_tool.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"

namespace QVTools::archive {

using OArchive = boost::archive::xml_woarchive;
using IArchive = boost::archive::xml_wiarchive;

// A read that must not hand on what it has made (a null record, a foreign object).
class ToolArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The general form of "%.17g": 0.5 is "0.5", 1 is "1", 0.1 is "0.10000000000000001".
std::wstring FormatDouble(double v);
// The stream conversion of the whole text (either number form); throws on anything else.
double ParseDouble(const std::wstring& text);

using boost::serialization::make_nvp;

// The pointer elements being read, innermost last. The reader makes the object a text names,
// whatever the pointer's class; every object then claims the pointer for its own root class
// (or record) before it reads anything of its own, so that an object of another family fails
// while the reader still owns it and frees it.
void PushExpected(const std::type_info& declared);
void PopExpected();
void ClaimExpected(const std::type_info& root);

// The classes the reader has met, by name, as the serialization library numbers them: a
// pointer element may name only a class number it has given out, or the next one for a class
// it has not met (any other number would index past its class table).
void NoteClass(const char* name);
// Checks the start tag the reader is about to take for a pointer whose declared class is
// `declared` (null for an abstract one); throws ToolArchiveError when its class number
// cannot be right.
void CheckPointerTag(const char* declared, bool polymorphic);

// Every object the reader makes, until an owner takes it: what a failed read has made and
// nobody owns is freed when the read ends.
void NoteMade(void* object, void (*destroy)(void*));
void NoteAdopted(void* object);

template <class T>
const char* DeclaredName() {
  return typeid(T).name();
}
template <>
inline const char* DeclaredName<QV_MillOptions>() {
  return "QV_MillOptions";
}
template <>
inline const char* DeclaredName<QV_MillShank>() {
  return "QV_MillShank";
}

// Before reading a pointer to T.
template <class T>
void BeforePointer() {
  CheckPointerTag(std::is_abstract_v<T> ? nullptr : DeclaredName<T>(), std::is_polymorphic_v<T>);
}

template <class Root, class A>
void Claim(A&) {
  if constexpr (!A::is_saving::value) ClaimExpected(typeid(Root));
}

// While a pointer to T is read: its tag checked, then T expected of the object made for it.
template <class T>
class PointerScope {
 public:
  PointerScope() {
    BeforePointer<T>();
    PushExpected(typeid(T));
  }
  ~PointerScope() { PopExpected(); }
  PointerScope(const PointerScope&) = delete;
  PointerScope& operator=(const PointerScope&) = delete;
};

// A double element: written by FormatDouble, read by ParseDouble; a value that is not finite
// is not written.
template <class A>
void Num(A& ar, const char* name, double& v) {
  if constexpr (A::is_saving::value) {
    // "nan" and "inf" would be written, but never read back: the tool would be lost.
    if (!std::isfinite(v)) throw ToolArchiveError(std::string("a number that is not finite at ") + name);
    std::wstring text = FormatDouble(v);
    ar << make_nvp(name, text);
  } else {
    std::wstring text;
    ar >> make_nvp(name, text);
    v = ParseDouble(text);
  }
}

// A fixed array of two doubles: its "count", then one "item" per value. A shorter count
// leaves the rest at their defaults; a longer one cannot fit ("array size too short").
struct DoublePair {
  double* v;

  template <class A>
  void serialize(A& ar, unsigned /*version*/) {
    uint64_t count = 2;
    ar& make_nvp("count", count);
    if constexpr (!A::is_saving::value) {
      if (count > 2)
        throw boost::archive::archive_exception(
            boost::archive::archive_exception::array_size_too_short);
    }
    for (uint64_t i = 0; i < count; ++i) Num(ar, "item", v[i]);
  }
};

template <class A>
void Pair(A& ar, const char* name, double (&v)[2]) {
  DoublePair pair{v};
  ar& make_nvp(name, pair);
}

// An owned object or record behind a pointer element. A record the class always holds must
// not come back null: the next write could not be read again.
template <class A, class T>
void Owned(A& ar, const char* name, std::unique_ptr<T>& p) {
  if constexpr (A::is_saving::value) {
    T* raw = p.get();
    ar << make_nvp(name, raw);
  } else {
    T* raw = nullptr;
    {
      PointerScope<T> scope;
      ar >> make_nvp(name, raw);
    }
    if (!raw) throw ToolArchiveError(std::string("null pointer at ") + name);
    NoteAdopted(raw);
    p.reset(raw);
  }
}

// The element of the class's base B, named after it.
template <class B, class A, class D>
void Base(A& ar, const char* name, D& self) {
  if constexpr (!A::is_saving::value) NoteClass(name);
  ar& make_nvp(name, boost::serialization::base_object<B>(self));
}

// Forces the static registrations of an archive source into every program that reads or
// writes tool archives (a static library drops an object file nobody calls into).
void LinkBaseRecords();
void LinkMillRecords();
void LinkLatheRecords();

}  // namespace QVTools::archive

// The reader makes every class it creates through this, so that it knows what it has made.
#define KV_ARCHIVE_CONSTRUCT(T)                                                      \
  namespace boost::serialization {                                                   \
  template <class Archive>                                                           \
  inline void load_construct_data(Archive&, QVTools::T* t, const unsigned int) {     \
    ::new (t) QVTools::T();                                                          \
    QVTools::archive::NoteMade(t, [](void* p) { delete static_cast<QVTools::T*>(p); }); \
  }                                                                                  \
  }

// The pair is written like a plain array: no class attributes of its own.
BOOST_CLASS_IMPLEMENTATION(QVTools::archive::DoublePair, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(QVTools::archive::DoublePair, boost::serialization::track_never)

#define KV_ARCHIVE_INSTANTIATE(T)                                                          \
  template void T::serialize<QVTools::archive::OArchive>(QVTools::archive::OArchive&,     \
                                                         unsigned);                       \
  template void T::serialize<QVTools::archive::IArchive>(QVTools::archive::IArchive&, unsigned)

// Class versions other than 0.
BOOST_CLASS_VERSION(QVTools::MarskTool, 2)
BOOST_CLASS_VERSION(QVTools::QV_FaceMill, 1)
BOOST_CLASS_VERSION(QVTools::QV_MillOptions, 1)
BOOST_CLASS_VERSION(QVTools::MillOptions, 1)
BOOST_CLASS_VERSION(QVTools::Mill3DForm, 1)
BOOST_CLASS_VERSION(QVTools::LatheTool, 4)
BOOST_CLASS_VERSION(QVTools::Form2DLT, 1)
BOOST_CLASS_VERSION(QVTools::QV_2DFormLT, 2)
BOOST_CLASS_VERSION(QVTools::QV_3DFormLT, 2)

// Class keys: the class names.
#define KV_TOOL_KEY(T) BOOST_CLASS_EXPORT_KEY2(QVTools::T, #T)
KV_TOOL_KEY(QV_BallEndMill)
KV_TOOL_KEY(QV_FinishEndMill)
KV_TOOL_KEY(QV_RoughEndMill)
KV_TOOL_KEY(QV_ShellMill)
KV_TOOL_KEY(QV_FlyCutter)
KV_TOOL_KEY(QV_SpotFaceTool)
KV_TOOL_KEY(QV_FaceMill)
KV_TOOL_KEY(QV_KeyCutter)
KV_TOOL_KEY(QV_ConvexTipMill)
KV_TOOL_KEY(QV_Drill)
KV_TOOL_KEY(QV_SpotDrill)
KV_TOOL_KEY(QV_CenterDrill)
KV_TOOL_KEY(QV_CounterSink)
KV_TOOL_KEY(QV_Tap)
KV_TOOL_KEY(QV_RigidTap)
KV_TOOL_KEY(QV_Bore)
KV_TOOL_KEY(QV_BackBore)
KV_TOOL_KEY(QV_Reamer)
KV_TOOL_KEY(QV_RoundOver)
KV_TOOL_KEY(QV_ThrdMillHalf)
KV_TOOL_KEY(QV_Lollipop)
KV_TOOL_KEY(QV_BarrelMill)
KV_TOOL_KEY(QV_DoveTailMill)
KV_TOOL_KEY(QV_Mill2DForm)
KV_TOOL_KEY(QV_Mill3DForm)
KV_TOOL_KEY(QV_TaperMillOptions)
KV_TOOL_KEY(QV_NonCuttionOptions)
KV_TOOL_KEY(QV_TopCornerOptions)
KV_TOOL_KEY(QV_TCRNDraftOptions)
KV_TOOL_KEY(QV_LollipopOpts)
KV_TOOL_KEY(QV_StraightShank)
KV_TOOL_KEY(QV_TaperedShank)
KV_TOOL_KEY(QV_SteppedShank)
KV_TOOL_KEY(QV_ThreadLT)
KV_TOOL_KEY(QV_80DiamondCLT)
KV_TOOL_KEY(QV_55DiamondDLT)
KV_TOOL_KEY(QV_35DiamondVLT)
KV_TOOL_KEY(QV_75DiamondELT)
KV_TOOL_KEY(QV_SquareSLT)
KV_TOOL_KEY(QV_RoundRLT)
KV_TOOL_KEY(QV_TriangleTLT)
KV_TOOL_KEY(QV_TrigonWLT)
KV_TOOL_KEY(QV_PentagonPLT)
KV_TOOL_KEY(QV_RectangleLLT)
KV_TOOL_KEY(QV_ParallelKLT)
KV_TOOL_KEY(QV_ProfileVNLT)
KV_TOOL_KEY(QV_CutOffLT)
KV_TOOL_KEY(QV_GrooveLT)
KV_TOOL_KEY(QV_ThreadNLT)
KV_TOOL_KEY(QV_ThreadLLT)
KV_TOOL_KEY(QV_2DFormLT)
KV_TOOL_KEY(QV_3DFormLT)
KV_TOOL_KEY(QV_UtilLT)
#undef KV_TOOL_KEY
