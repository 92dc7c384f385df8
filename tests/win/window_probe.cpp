// Looks at the running LEDs window from outside, as a screen reader does,
// through oleacc: each control's accessible name, role and state, and the
// LEDs' default action. Prints one line per fact:
//   client W H                the window's client area
//   led NAME lit|off ROLE     each LED (ROLE: checkbutton or the number)
//   field NAME TEXT           each row field, its text from its window
//   action NAME ACTION        an LED's default action's name
// `window_probe toggle NAME` runs the named control's default action instead.
// `window_probe walk` walks the window's accessible children one by one,
// as a screen reader reads the window, one line per child:
//   child I | ROLE | NAME | DESCRIPTION | DEFAULT ACTION
// `window_probe message` prints the text of the message box the window
// shows ("message TEXT", its lines joined by " / "), or "no message";
// `window_probe strip` reads the frames strip's items: "frame NAME
// selected|-" for each, then "place I X Y" for each, the middle of item I
// (from 1) in the window's client area; or "no strip".
// `window_probe clipboard FORMAT FILE` puts FILE's bytes on the clipboard
// as FORMAT: "PNG" (the registered format) or "dib" (CF_DIB).
// `window_probe navigate` goes through them with accNavigate instead:
//   first | NAME, last | NAME     the first and the last child
//   next I | NAME                 the child after child I, or "none"
//   previous 1 | NAME             the child before the first, or "none"

#include "windows_common/lean_windows.h"
#include "windows_common/wide_text.h"

#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Narrow(const wchar_t* text) { return text ? windows_common::Utf8FromWide(text) : std::string(); }

std::string RoleText(LONG role)
{
    switch (role) {
    case ROLE_SYSTEM_CHECKBUTTON:
        return "checkbutton";
    case ROLE_SYSTEM_TEXT:
        return "text";
    case ROLE_SYSTEM_PUSHBUTTON:
        return "pushbutton";
    default:
        return std::to_string(role);
    }
}

// A string property of `object`'s `child`, empty when it has none.
template <typename Getter> std::string StringOf(IAccessible* object, const VARIANT& child, Getter get)
{
    BSTR text = nullptr;
    std::string result;
    if ((object->*get)(child, &text) == S_OK)
        result = Narrow(text);
    ::SysFreeString(text);
    return result;
}

IAccessible* WindowObject(HWND form)
{
    IAccessible* window = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(form, DWORD(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(&window))))
        return nullptr;
    return window;
}

VARIANT ChildId(LONG id)
{
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// The name of where accNavigate from `start` in `direction` ends, or "none".
std::string NavigatedTo(IAccessible* window, LONG direction, LONG start)
{
    VARIANT end;
    ::VariantInit(&end);
    if (window->accNavigate(direction, ChildId(start), &end) != S_OK)
        return "none";
    std::string name;
    IAccessible* object = nullptr;
    if (end.vt == VT_DISPATCH && end.pdispVal &&
        SUCCEEDED(end.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&object)))) {
        name = StringOf(object, ChildId(CHILDID_SELF), &IAccessible::get_accName);
        object->Release();
    } else if (end.vt == VT_I4) {
        name = StringOf(window, end, &IAccessible::get_accName);
    }
    ::VariantClear(&end);
    return name;
}

int Navigate(HWND form)
{
    IAccessible* window = WindowObject(form);
    if (!window) {
        std::printf("no accessible object for the window\n");
        return 4;
    }
    std::printf("first | %s\n", NavigatedTo(window, NAVDIR_FIRSTCHILD, CHILDID_SELF).c_str());
    // Bounded: a window of ours has fewer than a thousand children.
    for (LONG id = 1; id < 1000; ++id) {
        const std::string next = NavigatedTo(window, NAVDIR_NEXT, id);
        std::printf("next %ld | %s\n", id, next.c_str());
        if (next == "none")
            break;
    }
    std::printf("last | %s\n", NavigatedTo(window, NAVDIR_LASTCHILD, CHILDID_SELF).c_str());
    std::printf("previous 1 | %s\n", NavigatedTo(window, NAVDIR_PREVIOUS, 1).c_str());
    window->Release();
    std::fflush(stdout);
    return 0;
}

// The window's accessible children as AccessibleChildren hands them out,
// the way a screen reader walks them: a child is an object of its own, or
// an element its parent answers for.
int Walk(HWND form)
{
    IAccessible* window = WindowObject(form);
    if (!window) {
        std::printf("no accessible object for the window\n");
        return 4;
    }
    LONG count = 0;
    window->get_accChildCount(&count);
    std::vector<VARIANT> children(std::size_t(count > 0 ? count : 0));
    LONG obtained = 0;
    if (count > 0 && FAILED(::AccessibleChildren(window, 0, count, children.data(), &obtained))) {
        std::printf("AccessibleChildren failed\n");
        return 5;
    }
    for (LONG i = 0; i < obtained; ++i) {
        VARIANT& child = children[std::size_t(i)];
        IAccessible* object = window;
        VARIANT id = ChildId(CHILDID_SELF);
        IAccessible* own = nullptr;
        if (child.vt == VT_DISPATCH && child.pdispVal &&
            SUCCEEDED(child.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&own))))
            object = own;
        else if (child.vt == VT_I4)
            id.lVal = child.lVal;
        VARIANT role;
        ::VariantInit(&role);
        std::string roleText = "?";
        if (object->get_accRole(id, &role) == S_OK && role.vt == VT_I4)
            roleText = RoleText(role.lVal);
        std::printf("child %ld | %s | %s | %s | %s\n", i + 1, roleText.c_str(),
                    StringOf(object, id, &IAccessible::get_accName).c_str(),
                    StringOf(object, id, &IAccessible::get_accDescription).c_str(),
                    StringOf(object, id, &IAccessible::get_accDefaultAction).c_str());
        if (own)
            own->Release();
        ::VariantClear(&child);
    }
    window->Release();
    std::fflush(stdout);
    return 0;
}

struct ProbedControl {
    HWND Window;
    std::string Class;
    IAccessible* Object = nullptr;
    std::string Name;
};

std::vector<ProbedControl> Controls(HWND form)
{
    std::vector<ProbedControl> controls;
    for (HWND child = ::GetWindow(form, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {};
        ::GetClassNameW(child, className, 64);
        ProbedControl control{child, Narrow(className), nullptr, {}};
        // oleacc asks the window with a bounded WM_GETOBJECT, which a
        // loaded machine can let run out: ask again, for at most 5 s.
        HRESULT got = E_FAIL;
        for (int attempt = 0; attempt < 50 && FAILED(got); ++attempt) {
            if (attempt > 0)
                ::Sleep(100);
            got = ::AccessibleObjectFromWindow(child, DWORD(OBJID_CLIENT), IID_IAccessible,
                                               reinterpret_cast<void**>(&control.Object));
        }
        if (FAILED(got))
            std::printf("no object for a %s: 0x%08lx\n", control.Class.c_str(), static_cast<unsigned long>(got));
        if (SUCCEEDED(got)) {
            VARIANT self;
            self.vt = VT_I4;
            self.lVal = CHILDID_SELF;
            BSTR name = nullptr;
            if (control.Object->get_accName(self, &name) == S_OK) {
                control.Name = Narrow(name);
                ::SysFreeString(name);
            }
        }
        controls.push_back(control);
    }
    return controls;
}

} // namespace

// The message box of the window's process: a dialog box owned by `form`
// that shows some text.
int Message(HWND form)
{
    for (int i = 0; i < 50; ++i) {
        for (HWND box = ::FindWindowW(L"#32770", nullptr); box;
             box = ::FindWindowExW(nullptr, box, L"#32770", nullptr)) {
            if (::GetWindow(box, GW_OWNER) != form || !::IsWindowVisible(box))
                continue;
            std::string text;
            for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                wchar_t className[16] = {}, line[1024] = {};
                ::GetClassNameW(child, className, 16);
                if (std::wstring(className) != L"Static")
                    continue;
                ::SendMessageW(child, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(line));
                if (*line)
                    text += Narrow(line);
            }
            // A box without text is on its way, or a closing file dialog's.
            if (text.empty())
                continue;
            for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
                text.replace(at, 1, " / ");
            std::printf("message %s\n", text.c_str());
            std::fflush(stdout);
            return 0;
        }
        ::Sleep(100);
    }
    std::printf("no message\n");
    return 0;
}

int Strip(HWND form)
{
    HWND strip = ::FindWindowExW(form, nullptr, L"SysListView32", nullptr);
    IAccessible* list = nullptr;
    if (!strip || !::IsWindowVisible(strip) ||
        FAILED(::AccessibleObjectFromWindow(strip, DWORD(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(&list)))) {
        std::printf("no strip\n");
        return 0;
    }
    LONG count = 0;
    list->get_accChildCount(&count);
    for (LONG i = 1; i <= count && i <= 50; ++i) {
        VARIANT state;
        ::VariantInit(&state);
        const bool selected = list->get_accState(ChildId(i), &state) == S_OK && state.vt == VT_I4 &&
                              (state.lVal & STATE_SYSTEM_SELECTED);
        std::printf("frame %s %s\n", StringOf(list, ChildId(i), &IAccessible::get_accName).c_str(),
                    selected ? "selected" : "-");
    }
    for (LONG i = 1; i <= count && i <= 50; ++i) {
        LONG left = 0, top = 0, width = 0, height = 0;
        if (list->accLocation(&left, &top, &width, &height, ChildId(i)) != S_OK)
            continue;
        POINT middle{left + width / 2, top + height / 2};
        ::ScreenToClient(form, &middle);
        std::printf("place %ld %ld %ld\n", i, middle.x, middle.y);
    }
    list->Release();
    std::fflush(stdout);
    return 0;
}

// Puts the file's bytes on the clipboard as `format`; 0 when they are there.
int Clipboard(const std::string& format, const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::printf("cannot read %s\n", path);
        return 2;
    }
    std::vector<char> bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    const UINT id = format == "dib" ? CF_DIB : ::RegisterClipboardFormatW(windows_common::WideFromUtf8(format).c_str());
    HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (void* block = data ? ::GlobalLock(data) : nullptr) {
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(block));
        ::GlobalUnlock(data);
    }
    HWND owner = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!data || !::OpenClipboard(owner)) {
        std::printf("no clipboard\n");
        return 3;
    }
    ::EmptyClipboard();
    const bool set = ::SetClipboardData(id, data) != nullptr;
    ::CloseClipboard();
    if (!set)
        std::printf("not set\n");
    return set ? 0 : 3;
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "clipboard")
        return Clipboard(argv[2], argv[3]);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND form = nullptr;
    // The window may still be on its way.
    for (int i = 0; i < 100 && !form; ++i) {
        form = ::FindWindowW(L"LedsWindow", nullptr);
        if (!form)
            ::Sleep(100);
    }
    if (!form) {
        std::printf("no window\n");
        return 1;
    }
    if (argc == 2 && std::string(argv[1]) == "walk")
        return Walk(form);
    if (argc == 2 && std::string(argv[1]) == "navigate")
        return Navigate(form);
    if (argc == 2 && std::string(argv[1]) == "message")
        return Message(form);
    if (argc == 2 && std::string(argv[1]) == "strip")
        return Strip(form);
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const std::vector<ProbedControl> controls = Controls(form);
    if (argc == 3 && std::string(argv[1]) == "toggle") {
        for (const ProbedControl& control : controls)
            if (control.Object && control.Name == argv[2])
                return control.Object->accDoDefaultAction(self) == S_OK ? 0 : 3;
        std::printf("no control named %s\n", argv[2]);
        return 2;
    }
    RECT client;
    ::GetClientRect(form, &client);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    for (const ProbedControl& control : controls) {
        if (control.Class == "LedsLedButton" && control.Object) {
            VARIANT state, role;
            const bool lit = control.Object->get_accState(self, &state) == S_OK && state.vt == VT_I4 &&
                             (state.lVal & STATE_SYSTEM_CHECKED);
            std::string roleText = "?";
            if (control.Object->get_accRole(self, &role) == S_OK && role.vt == VT_I4)
                roleText = role.lVal == ROLE_SYSTEM_CHECKBUTTON ? "checkbutton" : std::to_string(role.lVal);
            std::printf("led %s %s %s\n", control.Name.c_str(), lit ? "lit" : "off", roleText.c_str());
            BSTR action = nullptr;
            if (control.Object->get_accDefaultAction(self, &action) == S_OK) {
                std::printf("action %s %s\n", control.Name.c_str(), Narrow(action).c_str());
                ::SysFreeString(action);
            }
        } else if (control.Class == "Edit") {
            // WM_GETTEXT itself: GetWindowText gives another process's
            // controls' text as empty.
            wchar_t text[16] = {};
            ::SendMessageW(control.Window, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text));
            std::printf("field %s %s\n", control.Name.c_str(), Narrow(text).c_str());
        }
    }
    std::fflush(stdout);
    return 0;
}
