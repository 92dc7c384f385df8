// The window's play files under Wine: a save replaces the old file whole or
// not at all, leaving no file of its own behind; an open reads back what
// was saved and names the line of a bad file.

#include "win/play_file.h"

#include "windows_common/lean_windows.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

namespace {

using animation::Frame;

// A folder of the test's own under the temporary folder, gone afterwards.
struct Folder {
    // The process ID keeps parallel runs apart, but two Folders alive in one process would share a
    // directory, so each case makes just one.
    Folder()
    {
        wchar_t base[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, base);
        // Any script in a path: Greek, CJK, and an emoji beyond the BMP.
        Path = std::wstring(base) + L"leds play \u03b4\u6587\U0001F4A1 " + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(Path.c_str(), nullptr);
    }
    // RemoveDirectoryW takes only an empty directory, so the files go first. DeleteFileW fails on
    // a file that is read-only or held open without delete sharing, so a case must close its
    // handles and reset attributes before its Folder goes out of scope.
    ~Folder()
    {
        for (const std::wstring& name : Names())
            ::DeleteFileW((Path + L"\\" + name).c_str());
        ::RemoveDirectoryW(Path.c_str());
    }
    std::wstring File(const std::wstring& name) const { return Path + L"\\" + name; }
    // The names come in the order the file system gives. The cases compare with a list of one, so
    // order does not matter there and a leftover temporary file makes the check fail.
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found{};
        HANDLE search = ::FindFirstFileW((Path + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFileW has already filled in the first entry, so the body runs before the next
        // one is asked for.
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                names.push_back(name);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return names;
    }
    std::wstring Path;
};

// A file that cannot be opened gives "(none)", which keeps it distinct from an empty file, read as
// "".
std::string Contents(const std::wstring& path)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(none)";
    // Reads at most 4096 bytes in one call, then cuts the buffer to the count read; a longer text
    // would be compared only by its start.
    std::string text(4096, '\0');
    DWORD read = 0;
    ::ReadFile(file, text.data(), DWORD(text.size()), &read, nullptr);
    ::CloseHandle(file);
    text.resize(read);
    return text;
}

// Goes round win::WritePlayFile, so that a case can also put down text that is no valid play file.
void Write(const std::wstring& path, const std::string& text)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

// One frame with a hold and one without: the first ends in @120 in the text, the second has no
// suffix and must read back as nullopt. The decimal rows 16 to 128 become 10 to 80 in hex.
const std::vector<Frame> kTwo = {Frame{{0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18},
                                       std::chrono::milliseconds(120)},
                                 Frame{{1, 2, 4, 8, 16, 32, 64, 128}, std::nullopt}};
const std::string kTwoText = "18 3C 7E FF FF 7E 3C 18 @120\n01 02 04 08 10 20 40 80\n";

} // namespace

TEST_CASE("a save is read back, over an old file too, and leaves only the file")
{
    Folder folder;
    const std::wstring path = folder.File(L"heart \u2764.ledplay");
    // The first save creates the file with one line; the next one, with two, goes over an existing
    // file.
    CHECK(win::WritePlayFile(path, {kTwo[1]}).empty());
    CHECK(Contents(path) == "01 02 04 08 10 20 40 80\n");
    CHECK(win::WritePlayFile(path, kTwo).empty());
    CHECK(Contents(path) == kTwoText);
    const auto read = win::ReadAnimationFile(path);
    REQUIRE(std::holds_alternative<win::OpenedFile>(read));
    CHECK(std::get<win::OpenedFile>(read).Frames == kTwo);
    CHECK(std::get<win::OpenedFile>(read).PlayFile);
    CHECK(folder.Names() == std::vector<std::wstring>{L"heart \u2764.ledplay"});
    CHECK(win::FileName(path) == L"heart \u2764.ledplay");
}

TEST_CASE("a save that cannot replace the file leaves it whole, and says why")
{
    Folder folder;
    const std::wstring path = folder.File(L"old.ledplay");
    Write(path, kTwoText);
    struct Case {
        const char* Name;
        std::wstring Target;
    };
    // Held open by another program that lets nobody replace it; a folder
    // that is not there.
    HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The handle shares reading only, neither writing nor deleting, so a replacement is refused
    // while Contents can still look at the file.
    REQUIRE(held != INVALID_HANDLE_VALUE);
    for (const Case& c : {Case{"held open", path}, Case{"no such folder", folder.File(L"gone\\new.ledplay")}}) {
        CAPTURE(c.Name);
        const std::wstring why = win::WritePlayFile(c.Target, {kTwo[1]});
        CHECK_FALSE(why.empty());
        CHECK(Contents(path) == kTwoText);
        CHECK(folder.Names() == std::vector<std::wstring>{L"old.ledplay"});
    }
    ::CloseHandle(held);

    // Marked read-only: not replaced either, as Windows refuses it.
    REQUIRE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // The handle is closed by now, so the attribute alone causes the refusal. It is set back to
    // normal below, or the Folder could not delete the file.
    CHECK_FALSE(win::WritePlayFile(path, {kTwo[1]}).empty());
    CHECK(Contents(path) == kTwoText);
    CHECK(folder.Names() == std::vector<std::wstring>{L"old.ledplay"});
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_CASE("a bad file is refused with its line; a missing one with Windows' reason")
{
    Folder folder;
    const std::wstring path = folder.File(L"bad.ledplay");
    Write(path, "18 3C 7E FF FF 7E 3C 18\n# a comment\n01 02 03\n");
    const auto bad = win::ReadAnimationFile(path);
    REQUIRE(std::holds_alternative<std::wstring>(bad));
    CHECK(std::get<std::wstring>(bad).rfind(L"line 3: ", 0) == 0);
    const auto missing = win::ReadAnimationFile(folder.File(L"none.ledplay"));
    REQUIRE(std::holds_alternative<std::wstring>(missing));
    CHECK_FALSE(std::get<std::wstring>(missing).empty());
}

TEST_CASE("a picture opens as frames, and is no play file to save over")
{
    Folder folder;
    const std::wstring path = folder.File(L"dot.pbm");
    std::string pbm = "P1\n8 8\n";
    for (int r = 0; r < 8; ++r)
        pbm += r == 3 ? "0 0 1 0 0 0 0 0\n" : "0 0 0 0 0 0 0 0\n";
    Write(path, pbm);
    const auto read = win::ReadAnimationFile(path);
    REQUIRE(std::holds_alternative<win::OpenedFile>(read));
    // Bit 0 is the leftmost pixel: the 1 in the third column of row 3 is bit 2, 0x04. A PBM
    // carries no timing, so the hold is nullopt.
    CHECK(std::get<win::OpenedFile>(read).Frames == std::vector<Frame>{{{0, 0, 0, 0x04, 0, 0, 0, 0}, std::nullopt}});
    CHECK_FALSE(std::get<win::OpenedFile>(read).PlayFile);
}
