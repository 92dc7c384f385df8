// Looks at the running LEDs window from outside, as a screen reader does,
// through oleacc: each control's accessible name, role and state, and the
// LEDs' default action. Prints one line per fact:
//   client W H                the window's client area
//   led NAME lit|off ROLE     each LED (ROLE: checkbutton or the number)
//   field NAME TEXT           each row field, its text from its window
//   action NAME ACTION        an LED's default action's name
// `window_probe toggle NAME` runs the named LED's default action instead.

#include "lean_windows.h"
#include "wide_text.h"

#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Narrow(const wchar_t* text) { return text ? Utf8FromWide(text) : std::string(); }

struct Control {
    HWND Window;
    std::string Class;
    IAccessible* Object = nullptr;
    std::string Name;
};

std::vector<Control> Controls(HWND form)
{
    std::vector<Control> controls;
    for (HWND child = ::GetWindow(form, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {};
        ::GetClassNameW(child, className, 64);
        Control control{child, Narrow(className), nullptr, {}};
        const HRESULT got = ::AccessibleObjectFromWindow(child, DWORD(OBJID_CLIENT), IID_IAccessible,
                                                          reinterpret_cast<void**>(&control.Object));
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

int main(int argc, char** argv)
{
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND form = nullptr;
    // The window may still be on its way.
    for (int i = 0; i < 100 && !form; ++i) {
        form = ::FindWindowW(L"LedsWindow", L"LEDs");
        if (!form)
            ::Sleep(100);
    }
    if (!form) {
        std::printf("no window\n");
        return 1;
    }
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const std::vector<Control> controls = Controls(form);
    if (argc == 3 && std::string(argv[1]) == "toggle") {
        for (const Control& control : controls)
            if (control.Object && control.Name == argv[2])
                return control.Object->accDoDefaultAction(self) == S_OK ? 0 : 3;
        std::printf("no control named %s\n", argv[2]);
        return 2;
    }
    RECT client;
    ::GetClientRect(form, &client);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    for (const Control& control : controls) {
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
