// The functions that sweep rows in vectors are built twice, for AVX2 and for plain x86-64,
// and the one the processor runs is taken when the program loads. Both give the same
// results bit for bit. A build with TARNWICK_PLAIN_KERNELS has only the plain x86-64 one:
// the sanitizer build of the tests uses it, so that the tests run both.
#pragma once

#if defined(TARNWICK_PLAIN_KERNELS)
#define TARNWICK_VECTOR_KERNEL
#else
#define TARNWICK_VECTOR_KERNEL __attribute__((target_clones("avx2", "default")))
#endif
