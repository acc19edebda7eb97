/*
 * Sorts the command line in passes over a shrinking list: -o and its page go first, then the known
 * options, and what is left is collection or text. The caller's two tests are asked only where a
 * lone argument is ambiguous. An empty result means that the usage text is due.
 */
#include "kanjiprogress/progress_options.h"

#include "collection/known_source.h"

namespace kanji::kanjiprogress {

std::optional<options> parse_arguments(std::vector<std::string> args, collection_test is_collection,
                                       existence_test exists)
{
    options o;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0 && args[i] == "-o") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return std::nullopt;
            o.page = args[++i];
        } else {
            rest.push_back(args[i]);
        }
    }
    // What directly follows a bare --anki, for a NAME without a TEXT.
    std::string after_anki;
    // Noted before take_known_options() changes rest, since the neighbour of --anki cannot be told
    // afterwards.
    for (std::size_t i = 1; i + 1 < rest.size(); ++i) {
        if (rest[i] == "--anki")
            after_anki = rest[i + 1];
    }
    kanji::collection::known_options known;
    if (!kanji::collection::take_known_options(rest, 1, known))
        return std::nullopt;
    // With "--anki Bela" and no file Bela, Bela becomes the profile and no text remains.
    if (known.anki && known.profile.empty() && rest.size() == 2 && rest[1] == after_anki &&
        !exists(after_anki)) {
        known.profile = after_anki;
        rest.pop_back();
    }
    o.anki = known.anki;
    o.profile = known.profile;
    o.min_interval = known.min_interval;
    rest.erase(rest.begin());
    for (const std::string& a : rest) {
        // A lone "-" passes as a path.
        if (a.size() > 1 && a[0] == '-')
            return std::nullopt;
    }
    if (rest.empty() && !o.anki)
        return std::nullopt;
    if (rest.size() > (o.anki ? 1u : 2u))
        return std::nullopt;
    if (rest.size() == 2) {
        o.collection = rest[0];
        o.text = rest[1];
    } else if (rest.size() == 1) {
        if (!o.anki && is_collection(rest[0]))
            o.collection = rest[0];
        else
            o.text = rest[0];
    }
    // Also turns the profile on for a lone text given without --anki.
    o.anki = o.collection.empty();
    return o;
}

} // namespace kanji::kanjiprogress
