/*
 * Runs a program with its output and error streams on pipes, and optionally its input too. The
 * constructor forks and keeps the parent's pipe ends, Input() may then feed the child, and
 * Finish() ends the input, drains both streams until they close or time runs out, and reaps the
 * process. An object destroyed without Finish() kills and reaps its child.
 */
#include "tests/support/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments, uid_t uid,
                           bool pipeInput)
{
    int out[2], err[2], in[2] = {-1, -1};
    if (pipe(out) != 0 || pipe(err) != 0 || (pipeInput && pipe(in) != 0))
        return;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        std::signal(SIGPIPE, SIG_DFL); // as a shell starts it, whatever the test does
        if (pipeInput) {
            dup2(in[0], STDIN_FILENO);
            close(in[0]);
            close(in[1]);
        }
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        // Groups and gid go first, since after setuid() to an ordinary user they can no longer be
        // changed. If a step fails, the program is not run and the status is 126.
        if (uid != static_cast<uid_t>(-1) && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
            _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held its own copies of the write ends, Finish() would never read end of
    // file.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    if (pipeInput) {
        close(in[0]);
        in_ = in[1];
    }
}

void ChildProcess::Input(const std::string& text)
{
    std::size_t done = 0;
    while (in_ >= 0 && done < text.size()) {
        const ssize_t n = write(in_, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
}

void ChildProcess::CloseInput()
{
    if (in_ >= 0)
        close(in_);
    in_ = -1;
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
    CloseInput();
}

ChildResult ChildProcess::Finish(int seconds)
{
    CloseInput();
    ChildResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char chunk[4096];
    while (out_ >= 0 || err_ >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // poll() ignores a negative descriptor, so a stream that has ended drops out. After EINTR
        // revents is still 0, and the loop just works out the time left again.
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
        // An exit code of 3 stays 3; death by SIGKILL (9) gives 128 + 9 = 137, as in a shell.
        result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Once reaped, the pid may be reused, so the destructor must not signal it.
        pid_ = -1;
    }
    return result;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments, uid_t uid)
{
    return ChildProcess(program, arguments, uid).Finish();
}
