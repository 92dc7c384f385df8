#include "win/play_file.h"

#include "windows_common/lean_windows.h"
#include "windows_common/wide_text.h"

#include "animation/limits.h"
#include "animation/file_format.h"
#include "animation/play_format.h"

namespace win {

namespace {

// Windows' own words for an error, without the line break it ends with.
std::wstring SystemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    if (text)
        ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message;
}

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

std::wstring FileName(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::variant<OpenedFile, std::wstring> ReadAnimationFile(const std::wstring& path)
{
    File file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid())
        return SystemMessage(::GetLastError());
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size))
        return SystemMessage(::GetLastError());
    if (size.QuadPart > LONGLONG(animation::kMaxFileBytes))
        return L"The file is larger than " + std::to_wstring(animation::kMaxFileBytes / (1024 * 1024)) +
               L" MiB: it is no play file.";
    std::string text(std::size_t(size.QuadPart), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), text.data() + got, DWORD(text.size() - got), &read, nullptr))
            return SystemMessage(::GetLastError());
        if (read == 0)
            break;
        got += read;
    }
    text.resize(got);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const animation::FileFormat format = animation::ChooseFormat(bytes, windows_common::Utf8FromWide(path));
    auto read = animation::ReadAnimation(format, bytes, animation::PictureOptions{});
    if (const auto* why = std::get_if<std::string>(&read))
        return windows_common::WideFromUtf8(*why);
    return OpenedFile{std::get<std::vector<animation::Frame>>(std::move(read)), format == animation::FileFormat::Play};
}

std::wstring WritePlayFile(const std::wstring& path, const std::vector<animation::Frame>& frames)
{
    const std::string text = animation::WriteFrames(frames);
    // Windows refuses to replace a read-only file; Wine run by root does
    // not: ask first, the same everywhere.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return L"The file is read-only.";
    // A name of its own in the same folder, so that the rename stays on
    // one volume and replaces in one step.
    wchar_t temporary[MAX_PATH + 16] = {};
    const std::wstring folder = Folder(path);
    if (folder.size() > MAX_PATH - 14 || !::GetTempFileNameW(folder.c_str(), L"led", 0, temporary))
        return L"No file can be made in that folder: " + SystemMessage(::GetLastError());
    File file(::CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD error = ERROR_SUCCESS;
    if (!file.Valid())
        error = ::GetLastError();
    for (std::size_t done = 0; error == ERROR_SUCCESS && done < text.size();) {
        DWORD written = 0;
        if (!::WriteFile(file.Get(), text.data() + done, DWORD(text.size() - done), &written, nullptr))
            error = ::GetLastError();
        else if (written == 0)
            error = ERROR_WRITE_FAULT;
        done += written;
    }
    if (error == ERROR_SUCCESS && !::FlushFileBuffers(file.Get()))
        error = ::GetLastError();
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

} // namespace win
