#include "platform/gtk/main_loop_call.hpp"

#include <glib.h>

namespace brinkel::platform {

namespace {

gboolean run_task(gpointer data)
{
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void free_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

} // namespace

void call_on_main_loop(std::function<void()> task)
{
    // g_idle_add_full is thread-safe and wakes the context; the default priority keeps answers
    // ahead of redraws instead of behind them.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)), free_task);
}

} // namespace brinkel::platform
