/*
 * Starts an Xvfb child and reads the display number it picks from a pipe, up to the newline; the
 * destructor stops and reaps it.
 */
#include "tests/support/xvfb_server.h"

#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::XvfbServer(const std::string& screen)
{
    int display[2];
    if (pipe(display) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // no server left behind should the caller crash
        close(display[0]);
        const std::string fd = std::to_string(display[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a child that exits early ends the pipe, so read returns
    // 0 instead of poll waiting out its 10 s.
    close(display[1]);
    std::string number;
    pollfd ready{display[0], POLLIN, 0};
    char c;
    // A server that has not answered in 10 s will not.
    while (pid_ > 0 && poll(&ready, 1, 10000) == 1 && read(display[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(display[0]);
    if (!number.empty())
        display_ = ":" + number;
}

XvfbServer::~XvfbServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}
