/*
 * Holds the one shared event set, built on first use.
 */
#include "kit/AppEvents.h"

namespace kit {

AppEvents& appEvents() {
    static AppEvents events;
    return events;
}

}  // namespace kit
