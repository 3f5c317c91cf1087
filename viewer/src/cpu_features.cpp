/*
 * Reports whether the processor runs both AVX2 and FMA, checked once and cached.
 */
#include "cpu_features.h"

namespace viewer::detail {

bool HasAvx2() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool has = __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
  return has;
#else
  return false;
#endif
}

}  // namespace viewer::detail
