// A compiled message catalogue (the .mo file msgfmt writes), built into the
// program, and its lookup. Private to messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kanji::messages {

// The bytes of the Hungarian catalogue; empty where the build had no msgfmt.
std::string_view hungarian_catalogue();

// The translation of msgid in the catalogue's bytes, if it has one: for a
// message with plural forms, the form for n (the catalogue's forms are
// glibc's for n != 1, as Hungarian's).
std::optional<std::string_view> look_up(std::string_view catalogue, std::string_view msgid,
                                        std::uint64_t n = 1);

} // namespace kanji::messages
