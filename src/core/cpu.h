// Instructions beyond SSE2, which are chosen at run time and must give the same bytes.
#pragma once

namespace mivo {

// Tests clear this to reach the SSE2 code on a machine that has more.
inline constinit bool avx2Allowed = true;

// Also false when the operating system does not save the wide registers.
inline bool HasAvx2() {
    return avx2Allowed && __builtin_cpu_supports("avx2");
}

template <class Work>
[[gnu::target("avx2"), gnu::flatten]] void RunAsAvx2(Work& work) {
    work();
}

// Runs loops that the compiler vectorises, from a second copy compiled for AVX2 where that can be used. All that
// `work` calls in its own source file is copied with it.
template <class Work>
void WithWidestVectors(Work work) {
    HasAvx2() ? RunAsAvx2(work) : work();
}

}  // namespace mivo
