/*
 * Runs a program as a child process and collects its exit status and both outputs. The parent
 * forks, reads two pipes until both end or the deadline passes, then reaps the child. Between fork
 * and exec the child sets up its own directory, environment and capabilities, so the calling
 * process keeps its own.
 */
#include "Process.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace hardening {

namespace {

// Monotonic, so setting the system clock cannot shorten or stretch a timeout.
double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

bool dropPermissionOverride() {
    const int overrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface splits the capability sets into two 32-bit words, hence two
    // elements.
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    // EINVAL means the kernel does not know the capability, so there is nothing to drop; other
    // errors end the attempt.
    for (int cap : overrides) {
        // The bounding set keeps a program started later from getting them back.
        if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno != EINVAL) return false;
        // The quotient picks the word and the remainder the bit: CAP_DAC_OVERRIDE is 1, so bit 1
        // of word 0 is cleared.
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
        data[cap / 32].inheritable &= ~(1u << (cap % 32));
    }
    return syscall(SYS_capset, &header, data) == 0;
}

RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    RunResult result;
    int outPipe[2], errPipe[2];
    // Close-on-exec drops the original pipe ends at exec, while the copies dup2 makes on 1 and 2
    // stay open.
    if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // A group of its own lets the timeout kill the program together with the children it
        // started.
        setpgid(0, 0);
        if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
        if (options.withoutPermissionOverride && !dropPermissionOverride())
            _exit(cannotDropPermissionOverride);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // Returns only on failure. _exit then skips the exit handlers and stdio buffers inherited
        // from the parent.
        execvp(args[0], args.data());
        _exit(127);
    }
    // While the parent held these write ends, its reads would never see the end of the output.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }

    // Both pipes are drained while the program runs, so a chatty program never blocks.
    const double deadline = now() + options.timeoutSeconds;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        const double left = deadline - now();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        // The cast rounds down, so 0.4 ms left would become a zero wait and a busy loop; adding 1
        // avoids that.
        if (poll(fds, 2, static_cast<int>(left * 1000) + 1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll ignores negative descriptors, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    if (result.timedOut) kill(-pid, SIGKILL);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A timeout keeps -1 instead of the 137 that SIGKILL would give; a crash by signal 11 gives
    // 139.
    if (result.timedOut)
        result.status = -1;
    else if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.status = 128 + WTERMSIG(status);
    return result;
}

}  // namespace hardening
