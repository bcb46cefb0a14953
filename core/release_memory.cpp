/*
 * Asks glibc's allocator to return its freed heap to the system; with any other C library it does
 * nothing.
 */
#include "core/release_memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vistrel {

void ReleaseFreeMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace vistrel
