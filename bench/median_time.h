// Timing for the benchmarks: the median of repeated runs, which a
// busy neighbour on a shared machine moves less than the mean.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

inline double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double MedianMs(int repetitions, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    const double start = NowMs();
    body();
    times.push_back(NowMs() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}
