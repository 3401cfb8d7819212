#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

/// Variables a test sets for a run of the program so that, in a sanitized
/// build, its sanitizers judge only the program's own code: the software OpenGL
/// driver is loaded before the program starts, since the window unloads it at
/// exit and the leaks of a library already unloaded carry no name a
/// suppression could match. Empty in an ordinary build.
std::vector<std::pair<std::string, std::string>> sanitizedRunEnvironment();

/// The same for a test that opens a window itself: in a sanitized build the
/// software OpenGL driver is loaded here for good; nothing otherwise.
void keepOpenGlDriverLoaded();

/// Whether a report of AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer is in the
/// text.
bool hasSanitizerReport(const std::string& text);

}  // namespace testsupport
