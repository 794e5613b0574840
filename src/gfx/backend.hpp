// The ways a graphics page can reach the terminal, and their names on the
// command line.
#pragma once

#include <optional>
#include <string_view>

namespace iir::gfx {

enum class Backend { Auto, Sixel, Kitty, Text };

// "auto", "sixel", "kitty", "text"; anything else is nullopt.
std::optional<Backend> parseBackend(std::string_view name);
std::string_view backendName(Backend backend);

}  // namespace iir::gfx
