#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brinkel {

enum class DiagLevel {
    warn,
    info,
    debug,
};

// "WARN", "INFO" or "DEBUG".
std::string_view diag_level_name(DiagLevel level);

// A field as the emitter passes it: views, so that an event nobody listens to costs no copies.
struct DiagFieldView {
    std::string_view name;
    std::string_view value;
};

struct DiagField {
    std::string name;
    std::string value;

    bool operator==(DiagField const&) const = default;
};

// One structured event; the target is the emitting module's path, such as "brinkel_lib".
struct DiagEvent {
    DiagLevel level;
    std::string target;
    std::string message;
    std::vector<DiagField> fields;

    // The value of the first field with that name, or null.
    std::string const* field(std::string_view name) const;
};

// Receives events from any thread, possibly from several at once.
class DiagSink {
public:
    virtual ~DiagSink() = default;
    virtual void record(DiagEvent const& event) = 0;
};

// Hands every event to a function: how a loaded module, which has its own sink slot, sends
// its events to the program's.
class ForwardingDiagSink final : public DiagSink {
public:
    explicit ForwardingDiagSink(std::function<void(DiagEvent const&)> forward) : forward_(std::move(forward)) { }
    void record(DiagEvent const& event) override { forward_(event); }

private:
    std::function<void(DiagEvent const&)> forward_;
};

// The process has no sink until one is installed, so by default events go nowhere.
// Installing returns the sink it replaces; a null sink uninstalls.
std::shared_ptr<DiagSink> install_diag_sink(std::shared_ptr<DiagSink> sink);
std::shared_ptr<DiagSink> current_diag_sink();

// Lets an emitter skip building costly field texts when nobody listens.
bool diag_enabled();

void diag_emit(DiagLevel level, std::string_view target, std::string_view message,
               std::initializer_list<DiagFieldView> fields = {});
void diag_warn(std::string_view target, std::string_view message,
               std::initializer_list<DiagFieldView> fields = {});
void diag_info(std::string_view target, std::string_view message,
               std::initializer_list<DiagFieldView> fields = {});
void diag_debug(std::string_view target, std::string_view message,
                std::initializer_list<DiagFieldView> fields = {});

// Installs a sink for its lifetime and puts back whatever was installed before.
class ScopedDiagSink {
public:
    explicit ScopedDiagSink(std::shared_ptr<DiagSink> sink);
    ~ScopedDiagSink();

    ScopedDiagSink(ScopedDiagSink const&) = delete;
    ScopedDiagSink& operator=(ScopedDiagSink const&) = delete;

private:
    std::shared_ptr<DiagSink> previous_;
};

} // namespace brinkel
