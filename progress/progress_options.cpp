#include "progress_options.h"

namespace kanjiprogress {

namespace {

std::optional<std::uint32_t> days_of(const std::string& digits)
{
    if (digits.empty() || digits.size() > 5)
        return std::nullopt;
    std::uint32_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return n;
}

} // namespace

std::optional<options> parse_arguments(const std::vector<std::string>& args, collection_test is_collection)
{
    options o;
    bool named_profile = false;
    std::vector<std::string> rest;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--anki" && has_value && !named_profile) {
            o.profile = args[++i];
            named_profile = true;
            if (o.profile.empty())
                return std::nullopt;
        } else if (a == "-o" && has_value) {
            o.page = args[++i];
            if (o.page.empty())
                return std::nullopt;
        } else if (a == "--known-interval" && has_value) {
            const auto days = days_of(args[++i]);
            if (!days)
                return std::nullopt;
            o.min_interval = *days;
        } else if (a == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            return std::nullopt;
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() > 2 || (named_profile && rest.size() > 1))
        return std::nullopt;
    if (rest.size() == 2) {
        o.collection = rest[0];
        o.text = rest[1];
    } else if (rest.size() == 1) {
        if (!named_profile && is_collection(rest[0]))
            o.collection = rest[0];
        else
            o.text = rest[0];
    }
    return o;
}

} // namespace kanjiprogress
