/* The export header compiles as C, with its layouts. */
#include "kestin.h"

#include <stddef.h>

size_t KestinCSettingTableSize(void) {
    return sizeof(KestinSettingTable);
}

size_t KestinCCompPOffset(void) {
    return offsetof(KestinSettingTable, COMPP);
}

size_t KestinCGlobalBlockSize(void) {
    return sizeof(KestinGlobalBlock);
}
