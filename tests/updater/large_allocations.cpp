#include "updater/large_allocations.h"

#include <cstdlib>
#include <new>

namespace vx::test {

namespace {

thread_local LargeAllocations* counting = nullptr;

} // namespace

void note_allocation(std::size_t size) noexcept
{
    if (LargeAllocations* counter = counting; counter && size >= counter->at_least_)
        ++counter->count_;
}

LargeAllocations::LargeAllocations(std::size_t at_least) : at_least_(at_least), outer_(counting)
{
    counting = this;
}

LargeAllocations::~LargeAllocations()
{
    counting = outer_;
}

} // namespace vx::test

// The test program's own operator new, on malloc; every form that frees
// its memory is replaced with it, so the sanitizers see malloc and free
// paired.
void* operator new(std::size_t size)
{
    vx::test::note_allocation(size);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    vx::test::note_allocation(size);
    return std::malloc(size ? size : 1);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
