#pragma once
// What the heap holds free goes back to the system. A large part opened or let go leaves many
// megabytes of freed blocks (the old part, the reader's buffers) between blocks still in use,
// where the allocator keeps them resident; the machine's other programs need them more.

namespace tavro {

void GiveBackFreeMemory();

} // namespace tavro
