#pragma once

// Heap preparation for the catalogue load. Loading builds about 14 MB of rows out of some 70,000
// small allocations; on a virtual machine every first touch of a fresh 4 KiB page is a fault of
// several microseconds, which made faults cost more than the reading itself. Backing the heap
// that the rows are built in with 2 MiB pages turns thousands of faults into a few.

namespace quorvane::LoadHeap {

// Prepares the heap of the calling thread (the process's main heap, or the thread's own arena)
// for many allocations: heaps grow in 32 MiB steps until endOfLoad, allocations below 32 MiB
// stay on the heap and up to 64 MiB of free room stays at its top (the most the allocator's
// own adaptive limits allow, which fixed settings replace for good); the calling
// thread's heap grows by one step now and its address range is advised for huge pages.
// Untouched pages of the step cost no memory; a touched 2 MiB page is resident as a whole.
// Only standard allocator settings and advice are used: where they are not supported the heap
// works as before.
void prepareThisThread();

// Once the loading threads are done: heaps grow and give memory back in small steps again.
void endOfLoad();

// Gives the free room of every heap back to the system (the room set aside stays).
void trim();

}  // namespace quorvane::LoadHeap
