#pragma once
// A fault of the test kit's plane cuts, for the callers' error paths.

namespace bi {

// While not 0, every cut by a plane (BiSlice) fails with this error number and makes nothing.
// A fresh kit (InstallTestKit) starts without it.
void SetTestKitSliceError(int number);

}  // namespace bi
