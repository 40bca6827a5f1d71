/*
 * Tunes the allocator and installs the worker hooks before `run`, whose pool may start threads.
 */
#include "app/run.hpp"
#include "support/growing_pool.hpp"
#include "support/program_allocator.hpp"

int main(int argc, char** argv)
{
    brinkel::tune_program_allocator();
    brinkel::set_worker_idle_hook(&brinkel::release_freed_memory);
    brinkel::set_worker_start_hook(&brinkel::prepare_thread_allocator);
    return brinkel::run(argc, argv);
}
