/*
 * Runs a command as a child process with its own environment, working directory and output files,
 * and makes sure it is gone when its object is. The constructor forks and executes; afterwards
 * everything that asks about the child goes through one reaping step, which collects the exit
 * status once and keeps it. The destructor stops a child that still runs. A helper builds on this
 * to run a command to its end and return its status and both outputs as text.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "Clips.h"

namespace e2e {

namespace {

/// Points a standard stream of the child at a file; runs between fork and exec.
void redirect(int fd, const char* path) {
    const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 stands for a failed setup and 127 for a failed exec. _exit skips the exit handlers and
    // stream buffers copied from the parent.
    if (file < 0) ::_exit(126);
    ::dup2(file, fd);
    ::close(file);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const LaunchOptions& options) {
    if (argv.empty()) return;
    // Everything the child needs is prepared before fork: after it only
    // async-signal-safe calls are made.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Filled completely before pointers into its strings are taken below, since growth could move
    // them.
    std::vector<std::string> setEntries;
    for (const auto& [name, value] : options.setVariables) setEntries.push_back(name + "=" + value);
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        bool removed = false;
        // The "=" keeps longer names apart: removing HOME leaves HOMEPAGE=x alone.
        for (const std::string& name : options.unsetVariables)
            removed = removed || entry.rfind(name + "=", 0) == 0;
        // An inherited entry of the same name is dropped, so the child never sees two values for
        // it.
        for (const auto& set : options.setVariables)
            removed = removed || entry.rfind(set.first + "=", 0) == 0;
        if (!removed) environment.push_back(*variable);
    }
    for (std::string& entry : setEntries) environment.push_back(entry.data());
    environment.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ != 0) return;  // the parent, or a failed fork (pid_ < 0)

    ::setpgid(0, 0);  // its own group, so no terminal signal meant for the test reaches it
    // Comes before the redirections, so relative output paths are resolved in the new directory,
    // as is a relative program path.
    if (!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0) ::_exit(126);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
        ::dup2(devNull, 0);
        ::close(devNull);
    }
    redirect(1, options.stdoutPath.c_str());
    redirect(2, options.stderrPath.c_str());
    ::execvpe(args[0], args.data(), environment.data());
    ::_exit(127);
}

ChildProcess::~ChildProcess() { stop(); }

// True means there is nothing left to wait for. Once the status is stored, waitpid isn't called
// again, as the system may give the number to another process.
bool ChildProcess::reap(bool block) {
    if (pid_ <= 0 || status_) return true;
    int raw = 0;
    const pid_t done = ::waitpid(pid_, &raw, block ? 0 : WNOHANG);
    if (done != pid_) return false;
    // Death by a signal is reported as a shell does it: SIGKILL, 9, gives 137.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

bool ChildProcess::running() { return pid_ > 0 && !reap(false); }

// Polls every 10 ms and checks the child before the clock, so even a wait of 0 seconds reports one
// that has ended. A timeout leaves it running.
std::optional<int> ChildProcess::waitForExit(double seconds) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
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
    // Tests whether there is a status, not its value, so an exit with 0 counts too.
    if (waitForExit(2)) return;
    ::kill(pid_, SIGKILL);
    reap(true);
}

CommandResult runCommand(const std::vector<std::string>& argv, double timeoutSeconds,
                         const LaunchOptions& options) {
    testsupport::TempDir outputs;
    LaunchOptions withOutputs = options;
    withOutputs.stdoutPath = outputs.file("out");
    withOutputs.stderrPath = outputs.file("err");
    CommandResult result;
    {
        // The inner scope ends the child before its files are read; a timeout gives status -1.
        ChildProcess child(argv, withOutputs);
        result.status = child.waitForExit(timeoutSeconds).value_or(-1);
    }  // stopped here if it overran
    result.out = readFile(withOutputs.stdoutPath);
    result.err = readFile(withOutputs.stderrPath);
    return result;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A final newline adds no empty line, but empty lines between others are kept: "a\n\nb\n" gives a,
// an empty string and b.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace e2e
