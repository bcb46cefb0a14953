// Which vector instruction sets this processor has (and its system saves the
// registers of), asked once. Always false where the build has no x86 kernels.
#pragma once

namespace vistrel::cpu {

bool HasAvx2Fma();  // AVX2 and FMA
bool HasAvx512();   // AVX-512 F and BW, with AVX2 and FMA

}  // namespace vistrel::cpu
