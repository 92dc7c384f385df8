// The Windows window's start-up, in its own process under Wine: the window
// and its controls paint before the device list starts, and the list starts
// by itself once the first frame is out, with nothing opened or sent; what
// only a screen reader needs is loaded when one first asks, not before.

#include "win/leds_window.h"
#include "device/memory_hid_backend.h"
#include "loops/message_event_loop.h"
#include "device/led_matrix.h"

#include <doctest/doctest.h>

#include <chrono>
#include <commctrl.h>
#include <cwchar>
#include <objbase.h>
#include <oleacc.h>
#include <string>

TEST_CASE("window start-up")
{
    // As leds.exe starts.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    loops::MessageEventLoop loop;
    auto* backend = new device::MemoryHidBackend(loop);
    const std::string matrix =
        backend->Plug(device::kLedMatrix.VendorId, 0x0140, device::MemoryHidBackend::Collection(0x80, 9, 9));
    win::LedsWindow window(std::unique_ptr<device::HidBackend>(backend), loop);
    REQUIRE(window.Handle() != nullptr);
    const device::DeviceList& list = window.Editor().Link().Devices();

    // Not shown, no frame: the loop turns, the list waits.
    // Each check posts a call, so no turn blocks.
    int turns = 0;
    CHECK(loop.RunUntil(
        [&] {
            loop.Post([] {});
            return ++turns > 3;
        },
        std::chrono::seconds(5)));
    CHECK_FALSE(list.Started());

    // Show paints the window and its controls, with the list not started.
    window.Show(SW_SHOWNORMAL);
    RECT update{};
    CHECK_FALSE(::GetUpdateRect(window.Handle(), &update, FALSE));
    CHECK_FALSE(::GetUpdateRect(window.Led(7, 7)->Handle(), &update, FALSE));
    CHECK_FALSE(list.Started());
    for (const wchar_t* library : {L"oleacc.dll", L"oleaut32.dll", L"msimg32.dll"}) {
        CAPTURE(std::string(library, library + std::wcslen(library)));
        CHECK(::GetModuleHandleW(library) == nullptr);
    }

    // Then it starts by itself, lists the matrix and touches nothing.
    CHECK(loop.RunUntil([&] { return list.Started(); }, std::chrono::seconds(5)));
    CHECK(list.Count() == 1);
    CHECK(backend->Opens(matrix) == 0);
    CHECK(backend->Writes().empty());

    // A screen reader's first question loads oleacc, and gets an answer.
    CHECK(::SendMessageW(window.Handle(), WM_GETOBJECT, 0, LPARAM(OBJID_CLIENT)) != 0);
    CHECK(::GetModuleHandleW(L"oleacc.dll") != nullptr);
}
