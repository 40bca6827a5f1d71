#pragma once

// The tuning of the program's allocator, shared by the program's entry point and the benchmarks
// that must pay what the program pays. Each target that links the allocator defines
// BRINKEL_MIMALLOC; elsewhere these do nothing.

#if defined(BRINKEL_MIMALLOC)
#include <mimalloc.h>
#endif

namespace brinkel {

#if defined(BRINKEL_MIMALLOC)
namespace detail {
// Read before main as well, so a process that never calls the tuning below (a benchmark, a
// test) does not have the delay left at zero by its first collection.
inline long configured_decommit_delay = mi_option_get(mi_option_decommit_delay);
}
#endif

// Read once at start, before any thread allocates much.
inline void tune_program_allocator()
{
#if defined(BRINKEL_MIMALLOC)
    detail::configured_decommit_delay = mi_option_get(mi_option_decommit_delay);
#endif
}

// Each thread keeps the pages it freed for its own next allocations, and a worker that waits
// touches none of them: one large answer would otherwise stay resident in every worker that
// ever carried one. Handing them back once the worker has been out of work a moment costs a
// few page faults at its next task.
inline void release_freed_memory()
{
#if defined(BRINKEL_MIMALLOC)
    // While collecting, what is freed is handed back at once rather than after the delay that
    // keeps a busy thread from handing pages back and taking them again.
    mi_option_set(mi_option_decommit_delay, 0);
    mi_collect(true);
    mi_option_set(mi_option_decommit_delay, detail::configured_decommit_delay);
#endif
}

// The allocator makes a thread's heap at the thread's first allocation, faulting in its pages
// then; a thread started ahead of its work does that before the work comes.
inline void prepare_thread_allocator()
{
#if defined(BRINKEL_MIMALLOC)
    mi_free(mi_malloc(1));
#endif
}

} // namespace brinkel
