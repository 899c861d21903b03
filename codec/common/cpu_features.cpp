// SPDX-License-Identifier: MIT
// Processor feature checks through CPUID.
#include "codec/common/cpu_features.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if QK_HAVE_BIT_MANIPULATION_BUILD
#include <cpuid.h>
#endif

namespace codec {

namespace {

#if QK_HAVE_BIT_MANIPULATION_BUILD
constexpr unsigned kExtendedFeatures = 7;               // CPUID leaf: BMI1 and BMI2 in EBX
constexpr unsigned kExtendedProcessorInfo = 0x80000001; // CPUID leaf: LZCNT in ECX

bool portableCodeWanted() {
  // Any non-empty value but "0" counts, so "1" or "yes" selects the portable code, while "0" or an
  // empty value does not.
  const char* value = std::getenv("QUILTKIT_PORTABLE_CODE");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

bool detectAvx2() {
  if (portableCodeWanted()) return false;
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

bool detectBitManipulation() {
  if (portableCodeWanted()) return false;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid_count(kExtendedFeatures, 0, &a, &b, &c, &d) == 0) return false;
  const bool bmi = (b & bit_BMI) != 0 && (b & bit_BMI2) != 0;
  if (__get_cpuid(kExtendedProcessorInfo, &a, &b, &c, &d) == 0) return false;
  return bmi && (c & bit_LZCNT) != 0;
}
#endif

// Starts at the highest build, so there is no cap until limitVectorBuild is called. Relaxed order
// suffices since only the value itself is read.
std::atomic<VectorBuild> gVectorLimit{VectorBuild::Avx2}; // cap set by limitVectorBuild

} // namespace

VectorBuild vectorBuild() {
#if QK_HAVE_BIT_MANIPULATION_BUILD
  // Detected once on the first call, so the environment variable is read then and later changes
  // are ignored. The cap below is reloaded on every call.
  static const VectorBuild best = portableCodeWanted() ? VectorBuild::Portable
                                  : detectAvx2()       ? VectorBuild::Avx2
                                                       : VectorBuild::Sse2;
  const VectorBuild limit = gVectorLimit.load(std::memory_order_relaxed);
  // The lower of the two in enum order Portable < Sse2 < Avx2. Example: AVX2 under a Sse2 cap
  // gives Sse2.
  return best < limit ? best : limit;
#else
  return VectorBuild::Portable;
#endif
}

void limitVectorBuild(VectorBuild limit) { gVectorLimit.store(limit, std::memory_order_relaxed); }

bool cpuHasBitManipulation() {
#if QK_HAVE_BIT_MANIPULATION_BUILD
  static const bool has = detectBitManipulation();
  return has;
#else
  return false;
#endif
}

} // namespace codec
