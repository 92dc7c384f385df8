/*
 * Puts the program's questions to Windows and turns the answers into plain values. The four path
 * questions end in AskPath; import and export go there through AskFormatPath, which gets its
 * filter list from FormatFilterOf and turns the chosen filter's index back into a format. The
 * comdlg32 and shell32 functions are looked up at first use and kept in static tables. The
 * clipboard readers copy what they need before closing the clipboard, and AskHold builds its
 * dialog in memory and shares a HoldAnswer with HoldProcedure.
 */
#include "win/system_dialogs.h"

#include "windows_common/system_library.h"

#include "animation/bmp_image.h"
#include "animation/limits.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

namespace win {

namespace {

// The pointers take their types from the SDK's declarations without linking to the functions. Both
// must be found for Get to give the table; the first attempt decides for good, so a failed load is
// not tried again.
struct DialogCalls {
    decltype(&::GetOpenFileNameW) GetOpenFileNameW = nullptr;
    decltype(&::GetSaveFileNameW) GetSaveFileNameW = nullptr;

    static const DialogCalls* Get()
    {
        static DialogCalls calls;
        static const bool loaded = [] {
            HMODULE comdlg32 = windows_common::LoadSystemLibrary(L"comdlg32.dll");
            return comdlg32 && windows_common::Resolve(comdlg32, "GetOpenFileNameW", calls.GetOpenFileNameW) &&
                   windows_common::Resolve(comdlg32, "GetSaveFileNameW", calls.GetSaveFileNameW);
        }();
        return loaded ? &calls : nullptr;
    }
};

struct DropCalls {
    decltype(&::DragQueryFileW) DragQueryFileW = nullptr;
    decltype(&::DragFinish) DragFinish = nullptr;

    static const DropCalls* Get()
    {
        static DropCalls calls;
        static const bool loaded = [] {
            HMODULE shell32 = windows_common::LoadSystemLibrary(L"shell32.dll");
            return shell32 && windows_common::Resolve(shell32, "DragQueryFileW", calls.DragQueryFileW) &&
                   windows_common::Resolve(shell32, "DragFinish", calls.DragFinish);
        }();
        return loaded ? &calls : nullptr;
    }
};

// Pairs of a label and a pattern, each closed by a NUL; the literal's own NUL after the last one
// ends the list.
constexpr wchar_t kFilter[] = L"LEDs animations (*.ledplay)\0*.ledplay\0All files (*.*)\0*.*\0";
// Room for a long path: the dialogs take \\?\ paths beyond MAX_PATH.
constexpr DWORD kPathRoom = 32768;

struct PathQuestion {
    const wchar_t* Title = nullptr; // the dialog's own when none
    const wchar_t* Filter = kFilter;
    const wchar_t* DefaultExtension = L"ledplay";
    bool Save = false;
    bool InFolder = false; // start in `current`'s folder, the name empty
};

// The path, and the 1-based index of the filter chosen.
std::optional<std::pair<std::wstring, DWORD>> AskPath(HWND owner, const std::wstring& current,
                                                      const PathQuestion& question)
{
    const DialogCalls* calls = DialogCalls::Get();
    if (!calls)
        return std::nullopt;
    // Holds the name the dialog starts with and then its answer. Being all NULs, it needs no
    // terminator after the copy below, which takes only a `current` that leaves one free.
    std::wstring path(kPathRoom, L'\0');
    std::wstring folder;
    const std::size_t slash = current.find_last_of(L"\\/");
    // The slash stays with the folder, so "C:\x.ledplay" gives "C:\" and not the drive-relative
    // "C:". Without a slash the folder is empty and the dialog picks its own.
    if (question.InFolder)
        folder = slash == std::wstring::npos ? std::wstring() : current.substr(0, slash + 1);
    else if (current.size() < kPathRoom)
        std::wmemcpy(path.data(), current.data(), current.size());
    OPENFILENAMEW dialog{};
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = question.Filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = kPathRoom;
    dialog.lpstrTitle = question.Title;
    dialog.lpstrDefExt = question.DefaultExtension;
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                   (question.Save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    const BOOL chosen = question.Save ? calls->GetSaveFileNameW(&dialog) : calls->GetOpenFileNameW(&dialog);
    if (!chosen)
        return std::nullopt;
    path.resize(std::wcslen(path.c_str()));
    return std::pair{path, dialog.nFilterIndex};
}

// The core's formats as the dialog's filters, "Title (*.a;*.b)" and
// "*.a;*.b" each, then "All files" where reading; and the format of each.
struct FormatFilter {
    std::wstring Text; // with its NULs, ending in two
    // Formats[i] belongs to the filter with index i + 1 in Text.
    std::vector<animation::FileFormat> Formats;
};

FormatFilter FormatFilterOf(bool writing)
{
    FormatFilter filter;
    for (const animation::FormatInfo& info : animation::Formats()) {
        if (!(writing ? info.Writable : info.Readable))
            continue;
        std::wstring patterns;
        std::string_view extensions = info.Extensions;
        // Extensions are parted by single spaces and bring their own dot: ".a .b" becomes
        // "*.a;*.b". For the last one `space` is npos, so substr takes the rest and the loop ends.
        while (!extensions.empty()) {
            const std::size_t space = extensions.find(' ');
            const std::string_view extension = extensions.substr(0, space);
            patterns += (patterns.empty() ? L"*" : L";*") + std::wstring(extension.begin(), extension.end());
            extensions = space == std::string_view::npos ? std::string_view() : extensions.substr(space + 1);
        }
        filter.Text += std::wstring(info.Title.begin(), info.Title.end()) + L" (" + patterns + L")";
        filter.Text += L'\0' + patterns + L'\0';
        filter.Formats.push_back(info.Format);
    }
    // The length is given because the string would otherwise stop at the first NUL: 15 characters
    // of label, 3 of pattern and 2 NULs make 20. No entry in Formats goes with it.
    if (!writing)
        filter.Text += std::wstring(L"All files (*.*)\0*.*\0", 20);
    // The list ends at an empty string, so a second NUL follows the last pattern's.
    filter.Text += L'\0';
    return filter;
}

std::optional<ChosenFile> AskFormatPath(HWND owner, const std::wstring& current, bool writing)
{
    const FormatFilter filter = FormatFilterOf(writing);
    PathQuestion question;
    question.Title = writing ? L"Export" : L"Import";
    question.Filter = filter.Text.c_str();
    // The window gives a name without an extension the chosen format's;
    // the work's own file is never offered to be written over.
    question.DefaultExtension = nullptr;
    question.InFolder = true;
    question.Save = writing;
    const auto answer = AskPath(owner, current, question);
    if (!answer)
        return std::nullopt;
    ChosenFile chosen{answer->first, std::nullopt};
    // With three formats read, indexes 1 to 3 give Formats[0] to Formats[2], and 4, "All files",
    // leaves Filter empty.
    if (answer->second >= 1 && answer->second <= filter.Formats.size())
        chosen.Filter = filter.Formats[answer->second - 1];
    return chosen;
}

// A clipboard block's bytes, at most `limit`.
std::vector<std::uint8_t> BlockBytes(HANDLE data, std::size_t limit)
{
    std::vector<std::uint8_t> bytes;
    // GlobalSize may be more than was asked for at allocation, so some bytes after the data can
    // come along.
    const SIZE_T size = ::GlobalSize(data);
    if (const void* block = ::GlobalLock(data)) {
        const auto* first = static_cast<const std::uint8_t*>(block);
        bytes.assign(first, first + std::min<std::size_t>(size, limit));
        ::GlobalUnlock(data);
    }
    return bytes;
}

// The hold dialog: a template in memory, laid out in dialog units.
constexpr int kHoldField = 100;

// An item must start on a 4-byte boundary: 9 words, 18 bytes, get one zero word to make 20.
void Align(std::vector<WORD>& words)
{
    if (words.size() % 2)
        words.push_back(0);
}

void AddText(std::vector<WORD>& words, const wchar_t* text)
{
    for (; *text; ++text)
        words.push_back(WORD(*text));
    words.push_back(0);
}

void AddItem(std::vector<WORD>& words, DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
             const wchar_t* text)
{
    Align(words);
    DLGITEMTEMPLATE item{WS_CHILD | WS_VISIBLE | style, 0, x, y, cx, cy, id};
    const WORD* raw = reinterpret_cast<const WORD*>(&item);
    words.insert(words.end(), raw, raw + sizeof(item) / sizeof(WORD));
    words.push_back(0xFFFF); // a predefined class by its atom
    words.push_back(atom);
    AddText(words, text);
    words.push_back(0); // no creation data
}

// Lives in AskHold while its modal dialog runs; HoldProcedure reaches it by the pointer in
// DWLP_USER.
struct HoldAnswer {
    std::wstring Start;
    std::wstring Typed;
};

INT_PTR CALLBACK HoldProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that come before WM_INITDIALOG, such as WM_SETFONT; apart from
    // WM_INITDIALOG, which sets it anew, only the OK branch uses it.
    HoldAnswer* answer = reinterpret_cast<HoldAnswer*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        answer = reinterpret_cast<HoldAnswer*>(lParam);
        ::SetDlgItemTextW(dialog, kHoldField, answer->Start.c_str());
        ::SendDlgItemMessageW(dialog, kHoldField, EM_LIMITTEXT, 7, 0);
        // TRUE lets the dialog give the focus to its first tab stop, the number field.
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            wchar_t text[16] = {};
            ::GetDlgItemTextW(dialog, kHoldField, text, 16);
            answer->Typed = text;
            ::EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

std::optional<std::wstring> AskOpenPath(HWND owner, const std::wstring& current)
{
    const auto answer = AskPath(owner, current, PathQuestion{});
    return answer ? std::optional(answer->first) : std::nullopt;
}

std::optional<std::wstring> AskSavePath(HWND owner, const std::wstring& current)
{
    PathQuestion question;
    question.Save = true;
    const auto answer = AskPath(owner, current, question);
    return answer ? std::optional(answer->first) : std::nullopt;
}

std::optional<ChosenFile> AskImportPath(HWND owner, const std::wstring& current)
{
    return AskFormatPath(owner, current, false);
}

std::optional<ChosenFile> AskExportPath(HWND owner, const std::wstring& current)
{
    return AskFormatPath(owner, current, true);
}

std::vector<std::wstring> DroppedFiles(HDROP drop)
{
    std::vector<std::wstring> files;
    const DropCalls* calls = DropCalls::Get();
    if (!calls)
        return files;
    const UINT count = calls->DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The first call gives the length without the NUL, the second the number copied; the one
        // extra character is cut off.
        std::wstring file(calls->DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        file.resize(calls->DragQueryFileW(drop, i, file.data(), UINT(file.size())));
        files.push_back(file);
    }
    // Frees `drop`, so the names have to be copied out before.
    calls->DragFinish(drop);
    return files;
}

std::optional<std::wstring> ClipboardText(HWND owner)
{
    if (!::OpenClipboard(owner))
        return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        // Bounded by what a play file may hold, and by the block's own size.
        const SIZE_T room = ::GlobalSize(data) / sizeof(wchar_t);
        if (const wchar_t* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
            // Counting may go one past the limit: with a limit of 10, a longer text comes out 11
            // long, so a later check of the size can still tell that it is too large. The block's
            // size stops the count where no NUL does.
            std::size_t length = 0;
            while (length < room && length <= animation::kMaxFileBytes && chars[length])
                ++length;
            text = std::wstring(chars, length);
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

bool SetClipboardText(HWND owner, const std::wstring& text)
{
    // The clipboard takes movable memory. The block is made before the clipboard is opened and
    // emptied, so a failed allocation leaves the old contents there.
    HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!data)
        return false;
    if (void* chars = ::GlobalLock(data)) {
        std::memcpy(chars, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        ::GlobalUnlock(data);
    }
    if (!::OpenClipboard(owner)) {
        ::GlobalFree(data);
        return false;
    }
    ::EmptyClipboard();
    // On success the system owns the block and it must not be freed; only after a failure is it
    // still ours.
    const bool set = ::SetClipboardData(CF_UNICODETEXT, data) != nullptr;
    if (!set)
        ::GlobalFree(data);
    ::CloseClipboard();
    return set;
}

std::optional<ClipboardPicture> ClipboardPictureFile(HWND owner)
{
    // Registering a name again gives the same number; 0 is a failure, and the bitmap formats are
    // then tried.
    static const UINT png = ::RegisterClipboardFormatW(L"PNG");
    if (!::OpenClipboard(owner))
        return std::nullopt;
    std::optional<ClipboardPicture> picture;
    const std::size_t limit = animation::kMaxImageBytes + 1;
    if (HANDLE data = png ? ::GetClipboardData(png) : nullptr) {
        picture = ClipboardPicture{animation::FileFormat::Png, BlockBytes(data, limit)};
    } else {
        HANDLE dib = ::GetClipboardData(CF_DIBV5);
        if (!dib)
            dib = ::GetClipboardData(CF_DIB);
        if (dib) {
            // A DIB that is no bitmap's body still goes to the core, which
            // refuses it with its reason.
            const std::vector<std::uint8_t> body = BlockBytes(dib, limit);
            auto file = animation::BmpFromDib(body);
            picture = ClipboardPicture{animation::FileFormat::Bmp, file ? std::move(*file) : body};
        }
    }
    ::CloseClipboard();
    return picture;
}

// Three kinds of answer: an empty outer optional for a cancel, a failed dialog or a number out of
// range; an empty inner one for an empty field; else the hold.
std::optional<std::optional<std::chrono::milliseconds>> AskHold(HWND owner,
                                                                std::optional<std::chrono::milliseconds> current)
{
    std::vector<WORD> words;
    // The 4 is the number of items and must match the AddItem calls below.
    DLGTEMPLATE dialog{
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 4, 0, 0, 180, 62};
    const WORD* raw = reinterpret_cast<const WORD*>(&dialog);
    words.insert(words.end(), raw, raw + sizeof(dialog) / sizeof(WORD));
    // The parts after the header have a fixed order: menu, class, title and, because of
    // DS_SETFONT, the font's size and face.
    words.push_back(0); // no menu
    words.push_back(0); // the standard dialog class
    AddText(words, L"Hold time - LEDs");
    words.push_back(8); // the font's size, in points
    AddText(words, L"MS Shell Dlg");
    // The label comes just before the field because its Alt+M moves on to the next control that
    // takes the focus.
    AddItem(words, SS_LEFT, 7, 7, 166, 10, 0xFFFF, 0x0082, L"&Milliseconds (empty: the play's interval):");
    AddItem(words, WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 7, 20, 166, 13, kHoldField, 0x0081, L"");
    AddItem(words, WS_TABSTOP | BS_DEFPUSHBUTTON, 69, 41, 50, 14, IDOK, 0x0080, L"OK");
    AddItem(words, WS_TABSTOP | BS_PUSHBUTTON, 123, 41, 50, 14, IDCANCEL, 0x0080, L"Cancel");
    Align(words);
    HoldAnswer answer{current ? std::to_wstring(current->count()) : L"", L""};
    if (::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                  owner, &HoldProcedure, reinterpret_cast<LPARAM>(&answer)) != IDOK)
        return std::nullopt;
    // An empty inner optional makes the outer one full; std::nullopt here would mean a cancel.
    if (answer.Typed.empty())
        return std::optional<std::chrono::milliseconds>();
    // ES_NUMBER guards typing only; a text that does not start with a number reads as 0, which the
    // range check refuses.
    const long long ms = std::wcstoll(answer.Typed.c_str(), nullptr, 10);
    if (ms <= 0 || ms > animation::kMaxHold.count()) {
        const std::wstring why =
            L"A hold is from 1 to " + std::to_wstring(animation::kMaxHold.count()) + L" milliseconds.";
        ::MessageBoxW(owner, why.c_str(), L"LEDs", MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
    return std::optional<std::chrono::milliseconds>(std::chrono::milliseconds(ms));
}

} // namespace win
