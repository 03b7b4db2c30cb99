#include "platform/PlaneMemory.h"

#include <sys/mman.h>

namespace pix {

// Plain pages, not transparent huge ones: on the machines measured, the
// system zeroes a huge page several times slower than the same memory in
// ordinary pages (and stalls to assemble it when memory is fragmented),
// which cost the 8192 x 8192 poster's plane up to a second.
uint8_t* AllocateSystemPlane(size_t bytes)
{
    void* plane = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return plane == MAP_FAILED ? nullptr : static_cast<uint8_t*>(plane);
}

void ReleaseSystemPlane(uint8_t* plane, size_t bytes)
{
    munmap(plane, bytes);
}

} // namespace pix
