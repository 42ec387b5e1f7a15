#pragma once
// Commands that edit what the active profile blocks. Each writes the
// settings file, also when nothing changed; the error is the finished text
// of the current language, and then nothing changed.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

struct Core;

void set_app_preset(Core& core, std::string_view id, bool enabled);
void set_site_preset(Core& core, std::string_view id, bool enabled);

// Adds a program unless one with the same executable name (ASCII letters
// compared without case) is there already.
std::expected<void, std::string> insert_custom_app(Core& core, std::string_view name, std::string_view exe,
                                                   const std::optional<std::string>& path);
std::expected<void, std::string> add_custom_app(Core& core, std::string_view name, std::string_view exe,
                                                const std::optional<std::string>& path);
// The program picked as a file: named after the file, matched by its image name.
std::expected<void, std::string> add_custom_app_from_path(Core& core, std::string_view path);
void remove_custom_app(Core& core, std::string_view id);

std::expected<void, std::string> add_custom_site(Core& core, std::string_view input);
void remove_custom_site(Core& core, std::string_view domain);

// The bare domain typed by the user, or none when it does not look like one.
std::optional<std::string> normalize_site(std::string_view input);
// The last component of a picked path ("\" and "/" both separate); none for
// an empty path, a drive or root alone, or one ending in "..".
std::optional<std::string> path_file_name(std::string_view path);

} // namespace vx
