#pragma once
// Finding a window among the program's top-level windows by its caption and
// window class, apart from any window, so it is tested on its own.
// form_procedures.h applies it to the forms that are open.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quella::formhelpers {

// Pattern match, case-sensitive: "*" any run of characters, "?" any one
// character, "#" one digit, "[list]" one character of the list (ranges as
// "a-z"), "[!list]" one character not in it. An unclosed "[" matches nothing.
bool MatchesPattern(std::string_view text, std::string_view pattern);

// A window as the lookup sees it, in the order the windows are visited.
struct WindowEntry {
    std::string caption;
    std::string className;
};

// Captions and class names are read up to this many characters.
inline constexpr std::size_t WindowTextLimit = 254;

// The index of the first window whose caption and class both match; -1 when none.
int FindWindowByCaptionAndClass(const std::vector<WindowEntry>& windows, std::string_view captionPattern,
                                std::string_view classPattern);

// The window classes of the program family's main windows and forms, in the
// order they are searched.
inline constexpr std::array<const char*, 8> ProgramWindowClasses = {
    "ThunderMDIForm",   "ThunderRT6MDIForm", "ThunderRT5MDIForm", "ThunderFormDC",
    "ThunderRT6FormDC", "ThunderForm",       "ThunderRT6Form",    "ThunderRT5Form"};

// For each class in order: a caption equal to the text, then one ending with
// it, then one beginning with it. The text is a pattern itself. -1 when none.
int FindProgramWindowByCaption(const std::vector<WindowEntry>& windows, std::string_view caption);

}  // namespace quella::formhelpers
