#pragma once

// Heap preparation for the catalogue load. Loading builds about 14 MB of rows out of some 70,000
// small allocations; on a virtual machine every first touch of a fresh 4 KiB page is a fault of
// several microseconds, which made faults cost more than the reading itself. Backing the heap
// that the rows are built in with 2 MiB pages turns thousands of faults into a few.

namespace quorvane::LoadHeap {

// Prepares the heap of the calling thread (the process's main heap, or the thread's own arena)
// for many allocations: the first call in the process makes every heap grow in 32 MiB steps and
// keeps allocations below 32 MiB on the heap (what the allocator's own adaptive limit allows);
// each call then grows the calling thread's heap by one step now and advises the heap's
// address range for huge pages. Untouched pages of the step cost no memory; a touched 2 MiB
// page is resident as a whole. Only standard allocator settings and advice are used: where
// they are not supported the heap works as before.
void prepareThisThread();

}  // namespace quorvane::LoadHeap
