/*
 * Writes and reads files whole, giving failures as text. A write goes to a temporary file beside
 * the target, which is flushed, closed and renamed over it; the first error skips the remaining
 * steps and leads to the temporary's deletion. A read checks the size against the limit before it
 * reserves memory, then loops until the bytes are in or the file ends.
 */
#include "windows_common/whole_file.h"

#include "windows_common/lean_windows.h"
#include "windows_common/system_message.h"

namespace windows_common {

namespace {

class File {
public:
    explicit File(HANDLE handle) : handle_(handle) {}
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    bool Close()
    {
        // A handle that never opened or is already closed counts as closed, so the destructor can
        // follow an explicit Close.
        const bool closed = !Valid() || ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

std::wstring Folder(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
}

} // namespace

std::wstring ReplaceWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return L"It is a folder.";
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return L"The file is read-only.";
    // A name of its own in the same folder, so that the rename stays on
    // one volume and replaces in one step.
    wchar_t temporary[MAX_PATH + 16] = {};
    const std::wstring folder = Folder(path);
    // GetTempFileNameW takes a folder of at most MAX_PATH - 14 characters, 246 with MAX_PATH at
    // 260.
    if (folder.size() > MAX_PATH - 14 || !::GetTempFileNameW(folder.c_str(), L"led", 0, temporary))
        return L"No file can be made in that folder: " + SystemMessage(::GetLastError());
    // GetTempFileNameW has already made this file, hence CREATE_ALWAYS, and hence the deletion
    // below even when this open fails.
    File file(::CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD error = ERROR_SUCCESS;
    if (!file.Valid())
        error = ::GetLastError();
    // Each pass goes on from done, as a write may take less than asked. Success with 0 bytes
    // counts as a fault, or the loop would never end.
    for (std::size_t done = 0; error == ERROR_SUCCESS && done < bytes.size();) {
        DWORD written = 0;
        if (!::WriteFile(file.Get(), bytes.data() + done, DWORD(bytes.size() - done), &written, nullptr))
            error = ::GetLastError();
        else if (written == 0)
            error = ERROR_WRITE_FAULT;
        done += written;
    }
    if (error == ERROR_SUCCESS && !::FlushFileBuffers(file.Get()))
        error = ::GetLastError();
    // The handle shares nothing and would block the rename, so it is closed first; an earlier
    // error is kept over one from closing.
    if (!file.Close() && error == ERROR_SUCCESS)
        error = ::GetLastError();
    if (error == ERROR_SUCCESS &&
        !::MoveFileExW(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    if (error == ERROR_SUCCESS)
        return {};
    ::DeleteFileW(temporary);
    return SystemMessage(error);
}

WholeFile ReadWholeFile(const std::wstring& path, std::size_t limit)
{
    WholeFile whole;
    File file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size{};
    if (!file.Valid() || !::GetFileSizeEx(file.Get(), &size)) {
        whole.Why = SystemMessage(::GetLastError());
        return whole;
    }
    if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        whole.TooLarge = true;
        return whole;
    }
    whole.Bytes.resize(std::size_t(size.QuadPart));
    std::size_t got = 0;
    while (got < whole.Bytes.size()) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), whole.Bytes.data() + got, DWORD(whole.Bytes.size() - got), &read, nullptr)) {
            whole.Why = SystemMessage(::GetLastError());
            whole.Bytes.clear();
            return whole;
        }
        // A successful read of 0 bytes is the end of the file; the resize below then cuts the
        // buffer to what came.
        if (read == 0)
            break;
        got += read;
    }
    whole.Bytes.resize(got);
    return whole;
}

} // namespace windows_common
