#pragma once
// The five depths at which every description of the stock is sliced. Each test's stock is laid
// out so that its geometry gives an area worked by hand at each of them: 1 lies above a stock
// whose top is at 0, -0.5 and -2 lie between its stored levels at -1 and -3, -4.9 just above a
// bottom at -5 and -7 below it.
#include <vector>

namespace stocktest {

inline const std::vector<double> kDepths{1, -0.5, -2, -4.9, -7};

}  // namespace stocktest
