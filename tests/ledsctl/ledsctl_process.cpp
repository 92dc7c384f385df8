/*
 * Starts ledsctl.exe on three pipes and gathers what it prints. The constructor hands the child
 * its ends, closes the parent's copies of them and starts a reader thread for each output pipe
 * still open. A reader runs until the last write end of its pipe is closed, so Finish waits for
 * the process first, then joins the readers, and only then uses the texts they filled. A child
 * still running when the object goes is terminated.
 */
#include "tests/ledsctl/ledsctl_process.h"

#include "windows_common/wide_text.h"

#include <doctest/doctest.h>

namespace {

// ledsctl.exe of this build, found from the test's own place in it: the
// test in the build's tests/ledsctl/, the program in its ledsctl/.
std::wstring LedsctlPath()
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    // From C:\b\tests\ledsctl\t.exe the three cuts leave C:\b\, as the last one keeps its
    // backslash.
    path.erase(path.find_last_of(L'\\'));     // the test's name
    path.erase(path.find_last_of(L'\\'));     // ledsctl
    path.erase(path.find_last_of(L'\\') + 1); // tests
    return path + L"ledsctl\\ledsctl.exe";
}

std::string Drain(HANDLE pipe)
{
    std::string text;
    char chunk[4096];
    DWORD read = 0;
    while (::ReadFile(pipe, chunk, sizeof chunk, &read, nullptr) && read > 0)
        text.append(chunk, read);
    std::erase(text, '\r');
    return text;
}

} // namespace

LedsctlProcess::LedsctlProcess(const std::vector<std::string>& arguments, LedsctlOutput output, DWORD flags)
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE inRead = nullptr, outWrite = nullptr, errWrite = nullptr;
    ::CreatePipe(&inRead, &in_, &inherit, 0);
    ::CreatePipe(&out_, &outWrite, &inherit, 0);
    ::CreatePipe(&err_, &errWrite, &inherit, 0);
    // All six ends were made inheritable. Ours are taken back, since a child that held the write
    // end of its own input would never see that input end.
    for (HANDLE ours : {in_, out_, err_})
        ::SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
    if (output == LedsctlOutput::Broken) {
        ::CloseHandle(out_);
        // Null means no reader thread below and no second close in the destructor.
        out_ = nullptr;
    }
    std::wstring commandLine = L"\"" + LedsctlPath() + L"\"";
    for (const std::string& argument : arguments)
        commandLine += L" \"" + windows_common::WideFromUtf8(argument) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = output == LedsctlOutput::Missing ? nullptr : outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. If it
    // fails, process_ stays null: Ended then answers false, and Finish stops at its first REQUIRE.
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                         &info)) {
        process_ = info.hProcess;
        id_ = info.dwProcessId;
        ::CloseHandle(info.hThread);
    }
    ::CloseHandle(inRead);
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    if (out_)
        outReader_ = std::thread([this] { outText_ = Drain(out_); });
    errReader_ = std::thread([this] { errText_ = Drain(err_); });
}

LedsctlProcess::~LedsctlProcess()
{
    CloseInput();
    // The readers end only when the child's write ends are closed, so the child goes before the
    // joins, and the pipes are closed after them.
    if (process_) {
        ::TerminateProcess(process_, 1);
        ::WaitForSingleObject(process_, 10'000);
    }
    if (outReader_.joinable())
        outReader_.join();
    if (errReader_.joinable())
        errReader_.join();
    if (process_)
        ::CloseHandle(process_);
    if (out_)
        ::CloseHandle(out_);
    ::CloseHandle(err_);
}

bool LedsctlProcess::Ended(DWORD ms) { return process_ && ::WaitForSingleObject(process_, ms) == WAIT_OBJECT_0; }

void LedsctlProcess::Input(const std::string& text)
{
    DWORD written = 0;
    if (in_)
        ::WriteFile(in_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void LedsctlProcess::CloseInput()
{
    if (in_)
        ::CloseHandle(in_);
    in_ = nullptr;
}

LedsctlResult LedsctlProcess::Finish()
{
    CloseInput();
    REQUIRE(process_ != nullptr);
    REQUIRE(::WaitForSingleObject(process_, 60'000) == WAIT_OBJECT_0);
    if (outReader_.joinable())
        outReader_.join();
    // join throws on a thread already joined, so Finish can be called once only.
    errReader_.join();
    DWORD status = 0;
    ::GetExitCodeProcess(process_, &status);
    return {static_cast<int>(status), outText_, errText_};
}

LedsctlResult RunLedsctl(const std::vector<std::string>& arguments, LedsctlOutput output)
{
    return LedsctlProcess(arguments, output).Finish();
}
