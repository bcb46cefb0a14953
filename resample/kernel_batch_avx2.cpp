// Lanczos3 kernel values four at a time with AVX2. Compiled with -mavx2.
#define VISTREL_BATCH_NAME Lanczos3KernelsAvx2
#define VISTREL_BATCH_LANES 4
#include "resample/kernel_batch_impl.h"
