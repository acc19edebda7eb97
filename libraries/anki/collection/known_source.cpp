/*
 * Splits the options that choose the known kanji from a program's arguments, then turns a
 * collection into a list of known positions. take_known_options runs first and fills the
 * known_options that read_known later works from. read_known finds the profile's collection if
 * Anki was asked for, reads it whole, and filters its positions by the interval rule.
 */
#include "collection/known_source.h"

#include <algorithm>
#include <utility>

#include "collection/anki_collection.h"
#include "fileio/arguments.h"
#include "places/anki_profiles.h"
#include "table/kanji_table.h"

namespace kanji::collection {

namespace {

constexpr std::string_view anki_option = "--anki";
constexpr std::string_view interval_option = "--known-interval";

bool days_of(std::string_view text, std::uint32_t& days)
{
    // Six digits at most, so stoul can neither throw nor overflow; 99999 gets through here and is
    // refused by the range check below.
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    days = static_cast<std::uint32_t>(std::stoul(std::string(text)));
    return days <= longest_interval;
}

// The option's value after '=', or no value.
bool with_value(std::string_view arg, std::string_view option, std::string_view& value)
{
    // The size test comes before the index, so a bare "--anki" is no match, while "--anki="
    // matches with an empty value.
    if (!arg.starts_with(option) || arg.size() <= option.size() || arg[option.size()] != '=')
        return false;
    value = arg.substr(option.size() + 1);
    return true;
}

} // namespace

bool take_known_options(std::vector<std::string>& args, std::size_t plain_with_anki, known_options& out)
{
    std::vector<std::string> rest;
    std::size_t anki_at = 0; // in rest, where the argument after --anki would stand
    bool anki_open = false;  // --anki without '=': a NAME may follow
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string_view value;
        if (i > 0 && arg == interval_option) {
            if (out.interval_given || i + 1 >= args.size() || !days_of(args[i + 1], out.min_interval))
                return false;
            out.interval_given = true;
            ++i;
        } else if (i > 0 && with_value(arg, interval_option, value)) {
            if (out.interval_given || !days_of(value, out.min_interval))
                return false;
            out.interval_given = true;
        } else if (i > 0 && arg == anki_option) {
            if (out.anki)
                return false;
            out.anki = anki_open = true;
            // An index into rest, not args, since options taken out earlier shift what follows.
            anki_at = rest.size();
        } else if (i > 0 && with_value(arg, anki_option, value)) {
            if (out.anki || value.empty())
                return false;
            out.anki = true;
            out.profile = value;
        } else {
            rest.push_back(arg);
        }
    }
    // The program's name and its plain arguments, and one more: the NAME.
    if (anki_open && anki_at < rest.size() && rest.size() > plain_with_anki + 1) {
        // With plain_with_anki 1, "prog --anki Name story.txt" leaves three in rest, more than 2,
        // so Name is taken; "prog --anki story.txt" leaves two, and the text stays.
        out.profile = rest[anki_at];
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(anki_at));
    }
    // Reached only on success: a false return leaves args whole, though out may be partly filled.
    args = std::move(rest);
    return true;
}

std::string opens_as_collection(const std::string& path, bool& is_collection)
{
    std::string head;
    std::string reason = read_header(path, head);
    is_collection = reason.empty() && looks_like_collection(head);
    return reason;
}

known_report read_known(const known_options& options, std::string& path, std::vector<std::uint16_t>& known)
{
    if (options.anki) {
        if (auto reason = kanji::places::find_anki_collection(options.profile, path); !reason.empty())
            return {std::string(anki_option), reason, {}};
    }
    collection_progress progress;
    if (auto reason = read_collection(path, progress); !reason.empty())
        return {path, reason, {}};
    // Cleared only after a successful read, so a failure leaves the caller's list as it was.
    known.clear();
    for (int p = 1; p <= kanji::table::kanji_count; ++p) {
        if (kanji::collection::known(progress.by_position[static_cast<std::size_t>(p)], options.min_interval))
            known.push_back(static_cast<std::uint16_t>(p));
    }
    return {path, {}, std::move(progress.warnings)};
}

} // namespace kanji::collection
