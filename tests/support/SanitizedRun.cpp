/*
 * With FRAMEPAIR_GL_DRIVER defined at compile time, a child process gets the driver through its
 * environment and a test process loads it directly; without it, both steps do nothing.
 */
#include "SanitizedRun.h"

#include <dlfcn.h>

#include <cstdlib>

namespace testsupport {

std::vector<std::pair<std::string, std::string>> sanitizedRunEnvironment() {
#ifdef FRAMEPAIR_GL_DRIVER
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Earlier ASAN_OPTIONS stay in front, so the appended setting wins if both name it.
    return {{"LD_PRELOAD", FRAMEPAIR_GL_DRIVER},
            // The driver comes before the sanitizer's runtime in the list of libraries.
            {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
#else
    return {};
#endif
}

void keepOpenGlDriverLoaded() {
#ifdef FRAMEPAIR_GL_DRIVER
    // RTLD_NODELETE keeps the library mapped even after a dlclose.
    dlopen(FRAMEPAIR_GL_DRIVER, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
}

bool hasSanitizerReport(const std::string& text) {
    return text.find("ERROR: AddressSanitizer") != std::string::npos ||
           text.find("ERROR: LeakSanitizer") != std::string::npos ||
           text.find("runtime error:") != std::string::npos;
}

}  // namespace testsupport
