#include "app/measuring/LowPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace framepair {

void lowerThisThreadsPriority() {
    // On Linux a thread's nice value is its own: PRIO_PROCESS with a thread's id sets it.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

}  // namespace framepair
