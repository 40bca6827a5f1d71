#include "support/rfc3339.hpp"

#include <optional>

#include "support/result.hpp"

namespace brinkel {

namespace {

bool is_digit(char character)
{
    return character >= '0' && character <= '9';
}

// Walks the text left to right. Like the common parsers, a field is judged as soon as it is
// read: "2025-13" is out of range although it is also cut short.
class Rfc3339Reader {
public:
    explicit Rfc3339Reader(std::string_view text)
        : rest_(text)
    {
    }

    bool at_end() const { return rest_.empty(); }

    // Exactly `width` digits, between `low` and `high`.
    std::expected<int, Rfc3339Error> number(std::size_t width, int low, int high)
    {
        if (rest_.size() < width)
            return std::unexpected(Rfc3339Error::premature_end);
        int value = 0;
        for (std::size_t index = 0; index < width; ++index) {
            if (!is_digit(rest_[index]))
                return std::unexpected(Rfc3339Error::invalid_characters);
            value = value * 10 + (rest_[index] - '0');
        }
        rest_.remove_prefix(width);
        if (value < low || value > high)
            return std::unexpected(Rfc3339Error::out_of_range);
        return value;
    }

    std::expected<void, Rfc3339Error> expect(char wanted)
    {
        if (rest_.empty())
            return std::unexpected(Rfc3339Error::premature_end);
        if (rest_.front() != wanted)
            return std::unexpected(Rfc3339Error::invalid_characters);
        rest_.remove_prefix(1);
        return {};
    }

    std::expected<void, Rfc3339Error> date_time_separator()
    {
        if (rest_.empty())
            return std::unexpected(Rfc3339Error::premature_end);
        auto const separator = rest_.front();
        if (separator != 'T' && separator != 't' && separator != ' ')
            return std::unexpected(Rfc3339Error::invalid_characters);
        rest_.remove_prefix(1);
        return {};
    }

    // The optional fraction, in nanoseconds: at least one digit after '.', the first nine kept.
    std::expected<std::int64_t, Rfc3339Error> fraction()
    {
        if (rest_.empty() || rest_.front() != '.')
            return 0;
        rest_.remove_prefix(1);
        if (rest_.empty())
            return std::unexpected(Rfc3339Error::premature_end);
        if (!is_digit(rest_.front()))
            return std::unexpected(Rfc3339Error::invalid_characters);
        std::int64_t nanos = 0;
        int kept = 0;
        while (!rest_.empty() && is_digit(rest_.front())) {
            if (kept < 9) {
                nanos = nanos * 10 + (rest_.front() - '0');
                ++kept;
            }
            rest_.remove_prefix(1);
        }
        for (; kept < 9; ++kept)
            nanos *= 10;
        return nanos;
    }

    // The offset east of UTC in seconds.
    std::expected<std::int64_t, Rfc3339Error> offset()
    {
        if (rest_.empty())
            return std::unexpected(Rfc3339Error::premature_end);
        auto const sign = rest_.front();
        if (sign == 'Z' || sign == 'z') {
            rest_.remove_prefix(1);
            return 0;
        }
        if (sign != '+' && sign != '-')
            return std::unexpected(Rfc3339Error::invalid_characters);
        rest_.remove_prefix(1);
        // The hours are judged after the minutes, so "+24:x" is a bad character, not a bad range.
        auto const hours = TRY(number(2, 0, 99));
        TRY(expect(':'));
        auto const minutes = TRY(number(2, 0, 59));
        if (hours > 23)
            return std::unexpected(Rfc3339Error::out_of_range);
        std::int64_t const seconds = hours * 3600 + minutes * 60;
        return sign == '-' ? -seconds : seconds;
    }

private:
    std::string_view rest_;
};

struct DateTimeFields {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    std::int64_t nanos;
    std::int64_t offset_seconds;
};

std::expected<DateTimeFields, Rfc3339Error> read_fields(std::string_view text)
{
    Rfc3339Reader reader(text);
    DateTimeFields fields{};
    fields.year = TRY(reader.number(4, 0, 9999));
    TRY(reader.expect('-'));
    fields.month = TRY(reader.number(2, 1, 12));
    TRY(reader.expect('-'));
    fields.day = TRY(reader.number(2, 1, 31));
    TRY(reader.date_time_separator());
    fields.hour = TRY(reader.number(2, 0, 23));
    TRY(reader.expect(':'));
    fields.minute = TRY(reader.number(2, 0, 59));
    TRY(reader.expect(':'));
    fields.second = TRY(reader.number(2, 0, 60));
    fields.nanos = TRY(reader.fraction());
    fields.offset_seconds = TRY(reader.offset());
    if (!reader.at_end())
        return std::unexpected(Rfc3339Error::trailing_input);
    return fields;
}

} // namespace

std::string_view rfc3339_error_text(Rfc3339Error error)
{
    switch (error) {
    case Rfc3339Error::premature_end:
        return "premature end of input";
    case Rfc3339Error::out_of_range:
        return "input is out of range";
    case Rfc3339Error::invalid_characters:
        return "input contains invalid characters";
    case Rfc3339Error::trailing_input:
        return "trailing input";
    }
    return "input contains invalid characters";
}

std::expected<CalendarInstant, Rfc3339Error> parse_rfc3339_calendar(std::string_view text)
{
    using namespace std::chrono;
    auto const fields = TRY(read_fields(text));
    if (fields.year == 0)
        return std::unexpected(Rfc3339Error::out_of_range);

    // Day 31 of a short month, or 29 February outside a leap year, is judged only once the
    // whole text has been read, as the common parsers do.
    year_month_day const date{year(fields.year), month(static_cast<unsigned>(fields.month)),
                              day(static_cast<unsigned>(fields.day))};
    if (!date.ok())
        return std::unexpected(Rfc3339Error::out_of_range);

    // A leap second counts as second 60 of its minute, which is the next minute's first.
    std::int64_t const local_seconds = static_cast<std::int64_t>(sys_days(date).time_since_epoch().count()) * 86'400
                                       + fields.hour * 3600 + fields.minute * 60 + fields.second;
    return CalendarInstant{local_seconds - fields.offset_seconds, static_cast<std::uint32_t>(fields.nanos)};
}

std::expected<UtcInstant, Rfc3339Error> parse_rfc3339(std::string_view text)
{
    auto const instant = TRY(parse_rfc3339_calendar(text));
    auto const within_span = utc_instant_from_calendar(instant);
    if (!within_span)
        return std::unexpected(Rfc3339Error::out_of_range);
    return *within_span;
}

} // namespace brinkel
