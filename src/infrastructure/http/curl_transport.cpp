#include "support/start_timeline.hpp"
#include "infrastructure/http/curl_transport.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include <curl/curl.h>
#include <fmt/format.h>

#include "infrastructure/http/body_collector.hpp"
#include "infrastructure/http/response_head.hpp"
#include "infrastructure/http/wire_request.hpp"

namespace brinkel::http {
namespace {

constexpr std::size_t idle_handle_cap = 16;
constexpr long redirect_limit = 10;

Status curl_global_status()
{
    static CURLcode const code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK)
        return std::unexpected(AppError::internal(fmt::format("HTTP client: {}", curl_easy_strerror(code))));
    return {};
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// "Name: value"; an empty value needs curl's "Name;" form or the header would be dropped.
Result<Slist> header_list(WireRequest const& wire, bool sends_body)
{
    std::vector<std::string> lines;
    for (auto const& [name, value] : wire.headers)
        lines.push_back(value.empty() ? fmt::format("{};", name) : fmt::format("{}: {}", name, value));
    // curl would otherwise add its own defaults to bodies.
    lines.emplace_back("Expect:");
    if (sends_body && !wire.has_content_type)
        lines.emplace_back("Content-Type:");

    Slist list;
    for (auto const& line : lines) {
        curl_slist* const grown = curl_slist_append(list.get(), line.c_str());
        if (!grown)
            return std::unexpected(AppError::internal("HTTP client: out of memory"));
        (void)list.release();
        list.reset(grown);
    }
    return list;
}

struct BodyTarget {
    BodyCollector collector;
    CURL* handle = nullptr;
    bool sized = false;
    // For a request without a limit of its own: what has arrived, against the transport's ceiling.
    std::optional<std::size_t> ceiling{};
    std::size_t received = 0;
    bool past_ceiling = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto* target = static_cast<BodyTarget*>(user);
    try {
        // The length is known by the first body byte (the encoded length when compressed,
        // which the decoded body only exceeds).
        if (!target->sized) {
            target->sized = true;
            curl_off_t length = -1;
            if (curl_easy_getinfo(target->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
                target->collector.expect(static_cast<std::size_t>(length));
        }
        if (target->ceiling) {
            target->received += size * count;
            if (target->received > *target->ceiling) {
                target->past_ceiling = true;
                return 0;
            }
        }
        return target->collector.append(std::string_view(data, size * count)) ? size * count : 0;
    } catch (...) {
        return 0;
    }
}

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto* head = static_cast<ResponseHeadReader*>(user);
    try {
        head->line(std::string_view(data, size * count));
        return size * count;
    } catch (...) {
        return 0;
    }
}

// The request never left: no connection was made to send it on.
bool never_left(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return true;
    default:
        return false;
    }
}

// `sent`: request bytes were written to the connection, so the service may have acted on them
// even though no answer came (an empty reply, a reset, a time-out while waiting).
AppError classify_failure(CURLcode code, std::string const& detail, Delivery delivery, bool sent)
{
    if (never_left(code))
        return AppError(AppErrorKind::network_offline);
    if (delivery == Delivery::at_most_once && sent)
        return AppError(AppErrorKind::write_outcome_unknown);
    if (code == CURLE_OPERATION_TIMEDOUT)
        return AppError(AppErrorKind::network_offline);
    return AppError::internal(detail);
}

// libcurl reports here the request bytes it has written; nothing is printed.
int on_debug(CURL*, curl_infotype type, char*, size_t, void* user)
{
    if (type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_OUT)
        *static_cast<bool*>(user) = true;
    return 0;
}

} // namespace

struct CurlTransport::State {
    CurlTransportOptions options;
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks;

    std::mutex idle_mutex;
    std::vector<CURL*> idle;

    ~State()
    {
        for (CURL* handle : idle)
            curl_easy_cleanup(handle);
        if (share)
            curl_share_cleanup(share);
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<State*>(user)->share_locks.at(static_cast<std::size_t>(data)).lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user)
    {
        static_cast<State*>(user)->share_locks.at(static_cast<std::size_t>(data)).unlock();
    }

    CURL* take_handle()
    {
        {
            std::lock_guard guard(idle_mutex);
            if (!idle.empty()) {
                CURL* handle = idle.back();
                idle.pop_back();
                return handle;
            }
        }
        return curl_easy_init();
    }

    // Reset before parking, so an idle handle points at nothing of a finished request;
    // reset keeps its open connections, which is the point of parking it.
    void give_back(CURL* handle)
    {
        curl_easy_reset(handle);
        {
            std::lock_guard guard(idle_mutex);
            if (idle.size() < idle_handle_cap) {
                idle.push_back(handle);
                return;
            }
        }
        curl_easy_cleanup(handle);
    }
};

Result<std::shared_ptr<CurlTransport>> CurlTransport::create(CurlTransportOptions options)
{
    TRY(curl_global_status());
    auto state = std::make_unique<State>();
    state->options = std::move(options);
    state->share = curl_share_init();
    if (!state->share)
        return std::unexpected(AppError::internal("HTTP client: could not create the shared state"));
    bool const configured = curl_share_setopt(state->share, CURLSHOPT_LOCKFUNC, &State::lock) == CURLSHE_OK
                            && curl_share_setopt(state->share, CURLSHOPT_UNLOCKFUNC, &State::unlock) == CURLSHE_OK
                            && curl_share_setopt(state->share, CURLSHOPT_USERDATA, state.get()) == CURLSHE_OK
                            && curl_share_setopt(state->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK
                            && curl_share_setopt(state->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK;
    if (!configured)
        return std::unexpected(AppError::internal("HTTP client: could not configure the shared state"));
    return std::shared_ptr<CurlTransport>(new CurlTransport(std::move(state)));
}

CurlTransport::CurlTransport(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}

CurlTransport::~CurlTransport() = default;

// What one exchange left behind; the caller judges the code against its own sink.
struct CurlTransport::Exchange {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string error_text;
    Delivery delivery = Delivery::repeatable;
    bool sent = false; // known only for at_most_once

    AppError failure() const { return classify_failure(code, error_text, delivery, sent); }
};

struct CurlTransport::BodySink {
    curl_write_callback write;
    void* data;
    CURL** handle_slot = nullptr; // for a sink that asks curl about the answer
};

// Sends the request with `sink` receiving the body. `decoded` lets the server compress the
// body, which a byte-exact download must not ask for.
Result<CurlTransport::Exchange> CurlTransport::perform(HttpRequest request, BodySink sink, bool decoded, ResponseHeadReader& head)
{
    bool const body_method = request.method == HttpMethod::post || request.method == HttpMethod::put
                             || request.method == HttpMethod::patch;
    auto const timeout = request.total_timeout.value_or(state_->options.total_timeout);
    auto const delivery = request.delivery;
    auto const wire = TRY(prepare_wire_request(std::move(request)));
    // Body-carrying methods always send one, if empty, so that a Content-Length goes out.
    bool const sends_body = wire.body.has_value() || body_method;
    auto const headers = TRY(header_list(wire, sends_body));

    // Declared before the handle is taken: parking it again runs before these go away.
    std::array<char, CURL_ERROR_SIZE> error_buffer{};
    Exchange exchange;
    exchange.delivery = delivery;
    static std::string const empty;
    std::string const& body = wire.body ? *wire.body : empty;

    CURL* const handle = state_->take_handle();
    if (!handle)
        return std::unexpected(AppError::internal("HTTP client: could not create a request handle"));
    struct Parking {
        State& state;
        CURL* handle;
        ~Parking() { state.give_back(handle); }
    } const parking{*state_, handle};
    if (sink.handle_slot)
        *sink.handle_slot = handle;

    curl_easy_setopt(handle, CURLOPT_SHARE, state_->share);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer.data());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_URL, wire.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (delivery == Delivery::at_most_once) {
        // libcurl resends only over a reused connection; a redirect would send the write again.
        curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &on_debug);
        curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &exchange.sent);
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, redirect_limit);
    }
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, state_->options.user_agent.c_str());
    if (decoded)
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, sink.write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, sink.data);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &head);
    if (sends_body) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    // The method names are literals, so data() ends in a NUL.
    if (wire.method != (sends_body ? "POST" : "GET"))
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, wire.method.data());

#ifdef BRINKEL_TEST_HOOKS
    mark_start_step("http> " + wire.url);
#endif
    exchange.code = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &exchange.status);
#ifdef BRINKEL_TEST_HOOKS
    mark_start_step("http< " + wire.url);
#endif
    exchange.error_text = error_buffer[0] != '\0' ? error_buffer.data() : curl_easy_strerror(exchange.code);
    return exchange;
}

Result<HttpResponse> CurlTransport::send(HttpRequest request)
{
    auto const max_body_bytes = request.max_body_bytes;
    BodyTarget target{BodyCollector(max_body_bytes)};
    if (!max_body_bytes)
        target.ceiling = state_->options.largest_answer;
    BodyCollector& collector = target.collector;
    ResponseHeadReader head;
    auto exchange = TRY(perform(std::move(request), {&on_body, &target, &target.handle}, true, head));
    if (target.past_ceiling) {
        exchange.error_text = fmt::format("answer larger than {} bytes", *target.ceiling);
        return std::unexpected(exchange.failure());
    }
    // A write refused because the body limit was passed is the limit working, not a failure.
    bool const stopped_at_limit = exchange.code == CURLE_WRITE_ERROR && !collector.wants_more();
    if (exchange.code != CURLE_OK && !stopped_at_limit)
        return std::unexpected(exchange.failure());

    HttpResponse response;
    response.status = static_cast<std::uint16_t>(std::clamp(exchange.status, 0L, 65'535L));
    response.retry_after_secs = head.retry_after_secs();
    response.continuation_token = head.continuation_token();
    auto collected = std::move(collector).finish();
    response.body = std::move(collected.text);
    response.body_truncated = collected.truncated;
    return response;
}

namespace {

struct DownloadSink {
    CURL* handle = nullptr;
    DownloadChunkObserver const* on_chunk = nullptr;
    std::optional<std::size_t> limit;
    std::string bytes;
    bool refused_status = false;
    bool passed_limit = false;
};

size_t on_download(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<DownloadSink*>(user);
    std::size_t const length = size * count;
    try {
        // The status is known by the first body byte; an error page is not the package.
        long status = 0;
        curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            sink->refused_status = true;
            return 0;
        }
        if (sink->limit && sink->bytes.size() + length > *sink->limit) {
            sink->passed_limit = true;
            return 0;
        }
        sink->bytes.append(data, length);
        curl_off_t content_length = -1;
        curl_easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &content_length);
        std::optional<std::uint64_t> total;
        if (content_length >= 0)
            total = static_cast<std::uint64_t>(content_length);
        if (*sink->on_chunk)
            (*sink->on_chunk)(length, total);
        return length;
    } catch (...) {
        return 0;
    }
}

} // namespace

Result<HttpDownload> CurlTransport::download(HttpRequest request, DownloadChunkObserver const& on_chunk)
{
    DownloadSink sink;
    sink.on_chunk = &on_chunk;
    sink.limit = request.max_body_bytes;
    ResponseHeadReader head;
    auto const exchange = TRY(perform(std::move(request), {&on_download, &sink, &sink.handle}, false, head));
    HttpDownload result;
    result.status = static_cast<std::uint16_t>(std::clamp(exchange.status, 0L, 65'535L));
    if (sink.refused_status)
        return result;
    if (exchange.code != CURLE_OK && !sink.passed_limit)
        return std::unexpected(exchange.failure());
    result.bytes = std::move(sink.bytes);
    result.body_truncated = sink.passed_limit;
    return result;
}

} // namespace brinkel::http
