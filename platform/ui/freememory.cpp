#include "freememory.h"

#include <cstdlib> // names the C library: __GLIBC__

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tavro {

void GiveBackFreeMemory() {
#if defined(__GLIBC__)
    // Also the free pages inside the heap, not only those at its top.
    ::malloc_trim(0);
#endif
}

} // namespace tavro
