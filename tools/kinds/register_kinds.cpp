// The factory entries of the built-in tool kinds: a new object of the kind, born with its own
// options and shank, then filled from the template when one is given.
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"

namespace QVTools {

namespace {

// Each kind gets its own instantiation, and all share one signature, so RegisterToolKind can take
// any of them as a plain function pointer. Nothing here keeps the new object; whoever receives the
// raw pointer has to dispose of it.
template <typename T>
QV_MarskTool* MakeKind(const QV_MarskTool* tmpl) {
  auto* tool = new T();
  if (tmpl) tool->PreserveData(tmpl);
  return tool;
}

template <typename T>
void Register() {
  // A throwaway object is built just to ask for its type number, so the number registered cannot
  // drift from the class that MakeKind<T> builds. Each T therefore needs a default constructor
  // that works at registration time.
  const T probe;
  RegisterToolKind(probe.GetType(), "", &MakeKind<T>);
}

}  // namespace

void RegisterToolKinds() {
  Register<QV_RoughEndMill>();
  Register<QV_FinishEndMill>();
  Register<QV_BallEndMill>();
  Register<QV_ShellMill>();
  Register<QV_FaceMill>();
  Register<QV_KeyCutter>();
  Register<QV_SpotFaceTool>();
  Register<QV_FlyCutter>();
  Register<QV_ThrdMillHalf>();
  Register<QV_RoundOver>();
  Register<QV_Mill2DForm>();
  Register<QV_Mill3DForm>();
  Register<QV_Lollipop>();
  Register<QV_ConvexTipMill>();
  Register<QV_BarrelMill>();
  Register<QV_DoveTailMill>();
  Register<QV_Drill>();
  Register<QV_CenterDrill>();
  Register<QV_SpotDrill>();
  Register<QV_Bore>();
  Register<QV_Tap>();
  Register<QV_CounterSink>();
  Register<QV_Reamer>();
  Register<QV_BackBore>();
  Register<QV_RigidTap>();
  Register<QV_80DiamondCLT>();
  Register<QV_55DiamondDLT>();
  Register<QV_35DiamondVLT>();
  Register<QV_RoundRLT>();
  Register<QV_SquareSLT>();
  Register<QV_TriangleTLT>();
  Register<QV_TrigonWLT>();
  Register<QV_PentagonPLT>();
  Register<QV_ParallelKLT>();
  Register<QV_RectangleLLT>();
  Register<QV_GrooveLT>();
  Register<QV_CutOffLT>();
  Register<QV_ThreadNLT>();
  Register<QV_ThreadLLT>();
  Register<QV_ProfileVNLT>();
  Register<QV_2DFormLT>();
  Register<QV_3DFormLT>();
  Register<QV_UtilLT>();
  Register<QV_75DiamondELT>();
  // The mark goes last, so code that tests it finds the whole list registered and not just a part.
  MarkToolKindsRegistered();
}

}  // namespace QVTools
