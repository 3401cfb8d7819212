/*
 * Starts other programs for the tests in two ways. ChildProcess sends the output to files and
 * leaves the program running, to be polled, awaited or stopped; runProgram gathers both streams
 * through pipes and returns once the program has ended or been killed at its deadline. Either way
 * the child gets a process group of its own, and its end is told as the exit code, or 128 plus the
 * signal number. A child that cannot enter its folder leaves with 126, and one whose exec fails
 * with 127.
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
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

namespace {

/// Points a standard stream of the child at a file; runs between fork and exec.
void redirect(int fd, const char* path) {
    const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit, not exit: the forked child must not run the parent's exit handlers or flush its
    // copied stdio buffers a second time.
    if (file < 0) ::_exit(126);
    ::dup2(file, fd);
    ::close(file);
}

// Monotonic seconds, unmoved by changes to the wall clock; only differences between two calls mean
// anything.
double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

// Returns as soon as the fork is done, so a program that cannot be executed shows up later, as
// exit status 127.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const LaunchOptions& options) {
    if (argv.empty()) return;
    // Everything the child needs is prepared before fork: after it only
    // async-signal-safe calls are made.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> setEntries;
    for (const auto& [name, value] : options.setVariables) setEntries.push_back(name + "=" + value);
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        bool removed = false;
        // The "=" makes the whole name match: unsetting DISPLAY leaves an entry such as
        // DISPLAY_MODE=1 alone. Variables to be set are dropped here too, so each is not also
        // passed on with its inherited value.
        for (const std::string& name : options.unsetVariables)
            removed = removed || entry.rfind(name + "=", 0) == 0;
        for (const auto& set : options.setVariables)
            removed = removed || entry.rfind(set.first + "=", 0) == 0;
        if (!removed) environment.push_back(*variable);
    }
    // Pointers are taken only now that setEntries is complete; a later push_back could move the
    // strings and leave them dangling.
    for (std::string& entry : setEntries) environment.push_back(entry.data());
    environment.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ != 0) return;  // the parent, or a failed fork (pid_ < 0)

    ::setpgid(0, 0);  // its own group, so no terminal signal meant for the test reaches it
    if (!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0) ::_exit(126);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
        ::dup2(devNull, 0);
        ::close(devNull);
    }
    // Opened after the chdir, so relative output paths are taken from the working folder.
    redirect(1, options.stdoutPath.c_str());
    redirect(2, options.stderrPath.c_str());
    // Dropped last, so the folder and the output files above are still opened with the rights of
    // the test itself.
    if (options.withoutPermissionOverride && !dropPermissionOverride())
        ::_exit(cannotDropPermissionOverride);
    ::execvpe(args[0], args.data(), environment.data());
    ::_exit(127);
}

// Can take about two seconds when the program ignores SIGTERM.
ChildProcess::~ChildProcess() { stop(); }

// True means nothing is left to wait for, which includes a program that never started. Once
// status_ is set the pid is not waited on again, as the system may have given it to another
// process. A program ended by SIGTERM (15) is stored as 143.
bool ChildProcess::reap(bool block) {
    if (pid_ <= 0 || status_) return true;
    int raw = 0;
    const pid_t done = ::waitpid(pid_, &raw, block ? 0 : WNOHANG);
    if (done != pid_) return false;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

// Not a pure query: when the program has ended, this call collects it and stores its status.
bool ChildProcess::running() { return pid_ > 0 && !reap(false); }

std::optional<int> ChildProcess::waitForExit(double seconds) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The child is checked before the clock, so a wait of 0 seconds still notices a program that
    // has already ended.
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

void ChildProcess::stop() {
    if (pid_ <= 0 || reap(false)) return;
    // A polite request first lets a server remove its socket and lock files.
    ::kill(pid_, SIGTERM);
    // Tests whether there is a status, not its value, so an exit code of 0 counts as ended.
    if (waitForExit(2)) return;
    ::kill(pid_, SIGKILL);
    // Blocking is fine here, because SIGKILL cannot be caught or ignored.
    reap(true);
}

// Gives up the capabilities that let root pass over file permissions, so that permission errors
// occur as for an ordinary user. It changes the calling thread for good, hence its place in the
// child. A caller without CAP_SETPCAP gets false, since the bounding set refuses it.
bool dropPermissionOverride() {
    const int overrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    // Pid 0 means the calling thread; version 3 spreads the capabilities over two 32-bit words,
    // hence data[2].
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    for (int cap : overrides) {
        // The bounding set keeps a program started later from getting them back.
        if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno != EINVAL) return false;
        // CAP_DAC_READ_SEARCH is 2, so word 0 loses the bit of value 4.
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
        data[cap / 32].inheritable &= ~(1u << (cap % 32));
    }
    return syscall(SYS_capset, &header, data) == 0;
}

RunResult runProgram(const std::vector<std::string>& argv, const LaunchOptions& options) {
    RunResult result;
    int outPipe[2], errPipe[2];
    // O_CLOEXEC closes the pipe ends at exec, while the dup2 copies on 1 and 2 stay open, as dup2
    // does not pass the flag on.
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
        setpgid(0, 0);
        if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) _exit(126);
        // Unset comes before set, so a name in both lists ends up set.
        for (const std::string& name : options.unsetVariables) unsetenv(name.c_str());
        for (const auto& [name, value] : options.setVariables)
            setenv(name.c_str(), value.c_str(), 1);
        if (options.withoutPermissionOverride && !dropPermissionOverride())
            _exit(cannotDropPermissionOverride);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent's write ends must go, or read would never report the end of the streams.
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
        // The added millisecond rounds up: with 0.4 ms left the cast gives 0, and poll would
        // return at once and spin.
        if (poll(fds, 2, static_cast<int>(left * 1000) + 1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other stream can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    // The negative pid reaches the whole group made by setpgid, including helpers the program
    // started.
    if (result.timedOut) kill(-pid, SIGKILL);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The kill above would read as 137; -1 sets a timeout apart from a program killed by someone
    // else.
    if (result.timedOut)
        result.status = -1;
    else if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.status = 128 + WTERMSIG(status);
    return result;
}

RunResult runWithoutDisplay(const std::vector<std::string>& argv, double timeoutSeconds) {
    LaunchOptions options;
    options.unsetVariables = {"DISPLAY"};
    options.timeoutSeconds = timeoutSeconds;
    return runProgram(argv, options);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// "a\n\nb\n" gives "a", "" and "b": inner blank lines are kept, and the final newline adds none.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace testsupport
