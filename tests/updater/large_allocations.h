#pragma once
// Counts the allocations through operator new of at least a given size that
// the calling thread makes while the counter lives: how many times a large
// body was held, whatever else the process does meanwhile.

#include <cstddef>

namespace vx::test {

class LargeAllocations {
public:
    explicit LargeAllocations(std::size_t at_least);
    ~LargeAllocations();
    LargeAllocations(const LargeAllocations&) = delete;
    LargeAllocations& operator=(const LargeAllocations&) = delete;

    int count() const { return count_; }

private:
    friend void note_allocation(std::size_t size) noexcept;
    std::size_t at_least_;
    int count_ = 0;
    LargeAllocations* outer_;
};

} // namespace vx::test
