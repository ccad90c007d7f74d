#pragma once
// Counts the allocations made on the calling thread while a counter is alive (this test program
// replaces the global operator new to do so).

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    long Count() const;
};
