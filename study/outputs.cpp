#include "outputs.h"

#include "cards.h"
#include "file_io.h"
#include "package.h"

namespace kanjistudy {

namespace {

bool is_input(const std::string& path, const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs) {
        if (path == input || kanjiio::same_regular_file(path, input))
            return true;
    }
    return false;
}

// stem + extension, or stem + ".kanji" + extension where that is an input.
std::string free_name(std::string stem, const std::string& extension, const std::vector<std::string>& inputs)
{
    while (is_input(stem + extension, inputs) || kanjideck::is_collection_name(stem + extension))
        stem += ".kanji";
    return stem + extension;
}

} // namespace

output_names outputs_of(const std::string& text, const std::vector<std::string>& inputs)
{
    const std::string stem(kanjiio::without_extension(text));
    output_names names;
    names.page = free_name(stem, ".htm", inputs);
    names.cards = free_name(stem, ".cards.txt", inputs);
    names.package = free_name(stem, ".apkg", inputs);
    if (kanjideck::is_backup_name(names.package)) {
        // backup-NAME stays one with any ending: kanji-backup-NAME.apkg.
        const std::size_t name_at = names.package.size() - kanjiio::file_name(names.package).size();
        names.package.insert(name_at, "kanji-");
    }
    names.title = kanjiio::argument_bytes(kanjiio::file_name(text));
    names.tags = kanjicards::card_tags(stem + ".lst");
    names.deck = kanjideck::deck_name(kanjicards::text_tag(stem + ".lst"));
    return names;
}

std::optional<write_failure> write_outputs(const std::string& page_path,
                                           const kanjipage::page_options& options,
                                           const std::vector<std::uint16_t>& positions,
                                           const kanjihun::dictionary& dict, const std::string& cards_path,
                                           const std::string& cards, const std::string& package_path,
                                           const std::string& package)
{
    kanjiio::output_file page_out;
    kanjiio::output_file cards_out;
    kanjiio::output_file package_out;
    std::optional<write_failure> failed;
    const auto done = [&failed](const std::string& path, const std::string& reason) {
        if (!reason.empty())
            failed = write_failure{path, reason};
        return reason.empty();
    };
    const auto to_page = [&page_out](std::string_view piece) { return page_out.write(piece); };
    const bool written = done(page_path, page_out.open(page_path, false)) &&
                         done(cards_path, cards_out.open(cards_path, false)) &&
                         done(package_path, package_out.open(package_path, false)) &&
                         done(page_path, kanjipage::write_page(options, positions, dict, to_page)) &&
                         done(cards_path, cards_out.write(cards)) &&
                         done(package_path, package_out.write(package)) && done(page_path, page_out.sync()) &&
                         done(cards_path, cards_out.sync()) && done(package_path, package_out.sync()) &&
                         done(page_path, page_out.close()) && done(cards_path, cards_out.close());
    if (written)
        done(package_path, package_out.close());
    return failed;
}

} // namespace kanjistudy
