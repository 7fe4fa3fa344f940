#pragma once
// The catch of qvi::AtBoundary, kept apart so that the framing header reads as its contract.
#include <new>
#include <stdexcept>

namespace qvi {

template <class Body>
int32_t AtBoundary(int32_t status, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return status;
  } catch (const std::runtime_error&) {
    return status;
  } catch (const std::logic_error&) {
    return status;
  }
}

}  // namespace qvi
