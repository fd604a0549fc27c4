// The allocator of the price matrix. Growing the vector by resize(n) leaves the new
// elements uninitialised, since the one caller that does so (the prices file reader)
// writes every one of them straight away; resize(n, value) fills as usual. Blocks of a
// megabyte or more are mapped on whole huge pages with their pages present at once, so
// that reading a whole file into them takes no page fault per page and a walk down the
// rows no page-table walk per row.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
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
    // A huge page is only used where a whole one lies inside the mapping and starts on
    // its own boundary: the block is mapped with a huge page to spare, and the spare
    // parts before and after the aligned block are given back.
    const std::size_t length = mappedLength(bytes);
    void* mapped = ::mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<char*>(mapped);
    const std::size_t lead = (HugePage - reinterpret_cast<std::uintptr_t>(start) % HugePage) % HugePage;
    if (lead > 0) ::munmap(start, lead);
    ::munmap(start + lead + length, HugePage - lead);
    char* block = start + lead;
    // Both requests are hints; a refusal costs nothing.
    ::madvise(block, length, MADV_HUGEPAGE);
    ::madvise(block, length, MADV_POPULATE_WRITE);
    return reinterpret_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < MappedFrom)
      ::operator delete(block);
    else
      ::munmap(block, mappedLength(bytes));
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
  static constexpr std::size_t HugePage = std::size_t(2) << 20;
  static std::size_t mappedLength(std::size_t bytes) { return (bytes + HugePage - 1) / HugePage * HugePage; }
};

}  // namespace tarnwick
