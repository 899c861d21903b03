// What the processor offers beyond the baseline the codec is built for.
#pragma once

namespace codec {

// True on x86-64 processors with BMI1, BMI2 and LZCNT (from about 2013 on),
// which the hottest routines have a build for. Setting the environment
// variable QUILTKIT_PORTABLE_CODE (to anything but "0") makes it false, so
// that the portable builds can be tested on any machine.
bool cpuHasBitManipulation();

} // namespace codec

// The attribute that builds a routine for those processors, empty elsewhere.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QK_HAVE_BIT_MANIPULATION_BUILD 1
#define QK_BIT_MANIPULATION_BUILD [[gnu::target("bmi,bmi2,lzcnt")]]
#else
#define QK_HAVE_BIT_MANIPULATION_BUILD 0
#define QK_BIT_MANIPULATION_BUILD
#endif
