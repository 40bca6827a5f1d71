#include "app/run.hpp"
#include "support/growing_pool.hpp"

#if defined(BRINKEL_MIMALLOC)
#include <mimalloc.h>

namespace {

// Each thread keeps the pages it freed for its own next allocations, and a worker that waits
// touches none of them: one large answer would otherwise stay resident in every worker that
// ever carried one. Handing them back when the worker runs out of work costs a few page
// faults at its next task.
long configured_decommit_delay = 0;

void release_freed_memory()
{
    // While collecting, what is freed is handed back at once rather than after the delay that
    // keeps a busy thread from handing pages back and taking them again.
    mi_option_set(mi_option_decommit_delay, 0);
    mi_collect(true);
    mi_option_set(mi_option_decommit_delay, configured_decommit_delay);
}

} // namespace
#endif

int main(int argc, char** argv)
{
#if defined(BRINKEL_MIMALLOC)
    configured_decommit_delay = mi_option_get(mi_option_decommit_delay);
    brinkel::set_worker_idle_hook(&release_freed_memory);
#endif
    return brinkel::run(argc, argv);
}
