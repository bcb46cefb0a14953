// Lanczos3 kernel values eight at a time with AVX-512. Compiled with -mavx512f.
#define VISTREL_BATCH_NAME Lanczos3KernelsAvx512
#define VISTREL_BATCH_LANES 8
#include "resample/kernel_batch_impl.h"
