// The allocator of the price matrix. Growing the vector by resize(n) leaves the new
// elements uninitialised, since the one caller that does so (the prices file reader)
// writes every one of them straight away; resize(n, value) fills as usual. Blocks of a
// megabyte or more are mapped with their pages present at once, so that reading a
// whole file into them takes no page fault per page.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <utility>

namespace tarnwick {

template <class T>
struct BulkAllocator {
  using value_type = T;

  BulkAllocator() = default;
  template <class U>
  BulkAllocator(const BulkAllocator<U>&) {}

  T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < MappedFrom) return static_cast<T*>(::operator new(bytes));
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    // Huge pages where the system offers them: a sweep down the rows then misses the
    // address cache far less often. Both requests are hints; a refusal costs nothing.
    ::madvise(block, bytes, MADV_HUGEPAGE);
    ::madvise(block, bytes, MADV_POPULATE_WRITE);
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < MappedFrom)
      ::operator delete(block);
    else
      ::munmap(block, bytes);
  }

  // Value-initialises only when given arguments: plain resize leaves elements as they are.
  template <class U, class... Args>
  void construct(U* where, Args&&... args) {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void*>(where)) U;
    else
      ::new (static_cast<void*>(where)) U(std::forward<Args>(args)...);
  }

  friend bool operator==(const BulkAllocator&, const BulkAllocator&) { return true; }

 private:
  static constexpr std::size_t MappedFrom = std::size_t(1) << 20;
};

}  // namespace tarnwick
