/*
 * Routes structured events to a single process-wide sink. An emit takes shared ownership of the
 * installed sink, copies the viewed texts into an owned event only if there is one, and records it
 * outside the lock. Installing swaps the sink and returns the old one, which the scoped installer
 * keeps and puts back on destruction, so nested scopes must end in reverse order of their
 * creation.
 */
#include "support/diagnostics.hpp"

#include <atomic>
#include <mutex>
#include <utility>

namespace brinkel {

namespace {

struct SinkSlot {
    std::mutex mutex;
    std::shared_ptr<DiagSink> sink;
    // Read without the lock so that the usual case, no sink, stays one load.
    std::atomic<bool> installed{false};
};

SinkSlot& sink_slot()
{
    // Built on first use, which the language makes thread-safe, so an emit during another unit's
    // static initialization finds it ready.
    static SinkSlot slot;
    return slot;
}

} // namespace

std::string_view diag_level_name(DiagLevel level)
{
    switch (level) {
    case DiagLevel::warn:
        return "WARN";
    case DiagLevel::info:
        return "INFO";
    case DiagLevel::debug:
        return "DEBUG";
    }
    return "DEBUG";
}

std::string const* DiagEvent::field(std::string_view name) const
{
    for (auto const& entry : fields) {
        if (entry.name == name)
            return &entry.value;
    }
    return nullptr;
}

std::shared_ptr<DiagSink> install_diag_sink(std::shared_ptr<DiagSink> sink)
{
    auto& slot = sink_slot();
    std::lock_guard lock(slot.mutex);
    slot.installed.store(sink != nullptr, std::memory_order_release);
    // The old sink leaves with the return value, so its destructor cannot run while the mutex is
    // held.
    return std::exchange(slot.sink, std::move(sink));
}

std::shared_ptr<DiagSink> current_diag_sink()
{
    auto& slot = sink_slot();
    // Only a shortcut: an uninstall may come between this load and the lock, so the pointer
    // returned below can still be null.
    if (!slot.installed.load(std::memory_order_acquire))
        return nullptr;
    std::lock_guard lock(slot.mutex);
    return slot.sink;
}

bool diag_enabled()
{
    return sink_slot().installed.load(std::memory_order_acquire);
}

void diag_emit(DiagLevel level, std::string_view target, std::string_view message,
               std::initializer_list<DiagFieldView> fields)
{
    // Held by value so that a concurrent uninstall cannot destroy the sink mid-call.
    auto sink = current_diag_sink();
    if (!sink)
        return;
    DiagEvent event{level, std::string(target), std::string(message), {}};
    event.fields.reserve(fields.size());
    for (auto const& entry : fields)
        event.fields.push_back({std::string(entry.name), std::string(entry.value)});
    // The mutex is free by now, so a sink may install another one from here without deadlock.
    sink->record(event);
}

void diag_warn(std::string_view target, std::string_view message,
               std::initializer_list<DiagFieldView> fields)
{
    diag_emit(DiagLevel::warn, target, message, fields);
}

void diag_info(std::string_view target, std::string_view message,
               std::initializer_list<DiagFieldView> fields)
{
    diag_emit(DiagLevel::info, target, message, fields);
}

void diag_debug(std::string_view target, std::string_view message,
                std::initializer_list<DiagFieldView> fields)
{
    diag_emit(DiagLevel::debug, target, message, fields);
}

ScopedDiagSink::ScopedDiagSink(std::shared_ptr<DiagSink> sink)
    : previous_(install_diag_sink(std::move(sink)))
{
}

ScopedDiagSink::~ScopedDiagSink()
{
    install_diag_sink(std::move(previous_));
}

} // namespace brinkel
