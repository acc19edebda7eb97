/*
 * Derives the names of a run's outputs from the text's path, then writes those outputs as one set.
 * The names are settled against the inputs before anything is opened, so that no output replaces a
 * file the run reads. Writing goes phase by phase over all the files rather than file by file, and
 * the first step that fails ends it and is what the caller gets.
 */
#include "kanjistudy/outputs.h"

#include "cards/cards.h"
#include "fileio/arguments.h"
#include "fileio/output_file.h"
#include "fileio/path_names.h"
#include "fileio/read_blocks.h"
#include "package/package.h"

namespace kanji::kanjistudy {

namespace {

// Equal strings settle it without asking the file system; the second test finds one file under two
// different paths.
bool is_input(const std::string& path, const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs) {
        if (path == input || kanji::fileio::same_regular_file(path, input))
            return true;
    }
    return false;
}

// stem + extension, or stem + ".kanji" + extension where that is an input.
std::string free_name(std::string stem, const std::string& extension, const std::vector<std::string>& inputs)
{
    // Each new name is tested again, since it may be taken too: with article.htm and
    // article.kanji.htm both inputs, the page becomes article.kanji.kanji.htm.
    while (is_input(stem + extension, inputs) || kanji::package::is_collection_name(stem + extension))
        stem += ".kanji";
    return stem + extension;
}

} // namespace

output_names outputs_of(const std::string& text, const std::vector<std::string>& inputs)
{
    const std::string stem(kanji::fileio::without_extension(text));
    output_names names;
    names.page = free_name(stem, ".htm", inputs);
    names.cards = free_name(stem, ".cards.txt", inputs);
    names.package = free_name(stem, ".apkg", inputs);
    if (kanji::package::is_backup_name(names.package)) {
        // backup-NAME stays one with any ending: kanji-backup-NAME.apkg.
        const std::size_t name_at = names.package.size() - kanji::fileio::file_name(names.package).size();
        // name_at is the length of the folder part, so the prefix lands on the file name:
        // dir/backup-a.apkg has 17 bytes, its name 13, and the insertion at 4 gives
        // dir/kanji-backup-a.apkg.
        names.package.insert(name_at, "kanji-");
    }
    names.title = kanji::fileio::argument_bytes(kanji::fileio::file_name(text));
    // Made from the text's own stem, not from names.cards or names.package, so a ".kanji" added
    // there reaches neither the tags nor the deck.
    names.tags = kanji::cards::card_tags(stem + ".lst");
    names.deck = kanji::package::deck_name(kanji::cards::text_tag(stem + ".lst"));
    return names;
}

std::optional<write_failure> write_outputs(const std::string& page_path, const std::string& page,
                                           const std::string& cards_path, const std::string& cards,
                                           const std::string& package_path,
                                           const kanji::package::package_file& package)
{
    kanji::fileio::output_file page_out;
    kanji::fileio::output_file cards_out;
    kanji::fileio::output_file package_out;
    std::optional<write_failure> failed;
    const auto done = [&failed](const std::string& path, const std::string& reason) {
        if (!reason.empty())
            failed = write_failure{path, reason};
        return reason.empty();
    };
    // Each step of an output that this run makes; nothing for one it does
    // not.
    const auto step = [&done](const std::string& path, const auto& action) {
        // An empty path counts as success without running the action, so the chain below goes on
        // to the next output. The page has no such way out: it calls done directly, as every run
        // makes one.
        return path.empty() || done(path, action());
    };
    // The order is open all, write all, sync all, close all. Because && stops at the first false,
    // no later step runs after a failure, and failed keeps the path and reason of that one step.
    const bool written =
        done(page_path, page_out.open(page_path, false)) &&
        step(cards_path, [&] { return cards_out.open(cards_path, false); }) &&
        step(package_path, [&] { return package_out.open(package_path, false); }) &&
        done(page_path, page_out.write(page)) && step(cards_path, [&] { return cards_out.write(cards); }) &&
        step(package_path, [&] { return kanji::package::write_package(package_out, package); }) && done(page_path, page_out.sync()) &&
        step(cards_path, [&] { return cards_out.sync(); }) &&
        step(package_path, [&] { return package_out.sync(); }) && done(page_path, page_out.close(false)) &&
        step(cards_path, [&] { return cards_out.close(false); }) &&
        step(package_path, [&] { return package_out.close(false); });
    // Only the renames are left, which nothing can take back once made.
    if (written && done(page_path, page_out.take_name()) &&
        step(cards_path, [&] { return cards_out.take_name(); }))
        step(package_path, [&] { return package_out.take_name(); });
    return failed;
}

} // namespace kanji::kanjistudy
