#pragma once
// The kind of the tool a kind takes data over from: null when it is of another kind.
namespace QVTools {

class QV_MarskTool;

template <typename T>
const T* As(const QV_MarskTool* other) {
  return dynamic_cast<const T*>(other);
}

}  // namespace QVTools
