// Gives memory that the program has freed back to the system, where the C
// library keeps it for reuse otherwise (after a very large view shrinks).
#pragma once

namespace vistrel {

void ReleaseFreeMemory();

}  // namespace vistrel
