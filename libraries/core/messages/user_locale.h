// The user's settings as the system gives them, and turning a message into
// their codeset. Private to messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "messages/messages.h"

namespace kanji::messages {

settings settings_of_user();

// UTF-8 text in the codeset of s; none where the codeset cannot hold it.
std::optional<std::string> in_codeset(std::string_view utf8, const settings& s);

} // namespace kanji::messages
