/*
 * Runs a program as a child process and collects its output and exit status. The constructor forks
 * with stdout and stderr on two pipes, Finish() drains both until they close or time runs out and
 * then reaps the child, and the destructor kills a child not yet reaped.
 */
#include "child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments, uid_t uid)
{
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        // setuid() comes last, as it gives up the privilege the other two need; -1 keeps the
        // caller's user. Status 126 means the switch failed, 127 that execv() did.
        if (uid != static_cast<uid_t>(-1) && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
            _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held a write end, reading that pipe would never reach end of file.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
    if (err_ >= 0)
        close(err_);
}

ChildResult ChildProcess::Finish(int seconds)
{
    ChildResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char chunk[4096];
    while (out_ >= 0 || err_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // poll() skips a negative descriptor, so a closed stream drops out while the other is
        // still read.
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                (i == 0 ? result.Out : result.Err).append(chunk, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                (i == 0 ? out_ : err_) = -1;
            }
        }
    }
    if (pid_ > 0) {
        if (out_ >= 0 || err_ >= 0)
            kill(pid_, SIGKILL); // it ran past the bound
        int status = 0;
        waitpid(pid_, &status, 0);
        // A child killed by SIGKILL gives 128 + 9 = 137.
        result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Keeps the destructor from signalling a reaped pid, which may belong to another process
        // by then.
        pid_ = -1;
    }
    return result;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments, uid_t uid)
{
    return ChildProcess(program, arguments, uid).Finish();
}
