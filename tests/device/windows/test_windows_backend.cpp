// The Windows backend end to end under Wine: emulated hidraw devices on the
// Linux side (wine-hid-host), listed and opened through SetupAPI and the HID
// class driver as Wine provides them, and written and read with overlapped
// transfers.
//
// What Wine cannot show: Wine 8 merges the collections of a device with
// several top-level collections into one interface, so one interface per
// collection is tested at the seam (the device list's tests) only. Opens
// are never refused for access or sharing under Wine, and its HID class
// driver is Wine's own.

#include "tests/support/wine/host_link.h"
#include "tests/support/led_reports.h"

#include "editor/matrix_editor.h"
#include "loops/message_event_loop.h"

#include "device/device_list.h"
#include "device/led_matrix.h"
#include "device/windows/windows_error.h"
#include "device/windows/windows_headers.h"

#include <doctest/doctest.h>

#include <cerrno>
#include <map>

using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::chrono::seconds kListWait{20};

// The platform's backend, with a count of every open asked of it.
class CountingBackend : public device::HidBackend {
public:
    explicit CountingBackend(loops::EventLoop& loop) : real_(device::CreatePlatformHidBackend(loop)) {}

    std::vector<device::HidCollectionInfo> Scan() override { return real_->Scan(); }
    device::TopLevelCollection Capabilities(const device::HidCollectionInfo& info) override
    {
        return real_->Capabilities(info);
    }
    device::OpenResult Open(const device::HidCollectionInfo& info) override
    {
        ++Opens[info.Key];
        return real_->Open(info);
    }
    bool Present(const device::HidCollectionInfo& info) override { return real_->Present(info); }
    void SetChangeHandler(std::function<void()> onChange) override
    {
        real_->SetChangeHandler([this, onChange = std::move(onChange)] {
            ++Changes;
            onChange();
        });
    }

    std::map<std::string, int> Opens;
    int Changes = 0;

private:
    std::unique_ptr<device::HidBackend> real_;
};

// A device list over the real backend, and the host's emulated devices.
// Each case runs in a Wine and a testbed of its own (see the CMake file).
struct WineDevices {
    // The entry of the collection with these IDs, or null.
    device::HidDevice* Find(std::uint16_t vendor, std::uint16_t product)
    {
        for (int i = 0; i < Devices.Count(); ++i)
            if (Devices.Device(i).VendorId() == vendor && Devices.Device(i).ProductId() == product)
                return &Devices.Device(i);
        return nullptr;
    }

    // Plugs a device in and follows the change notices until the list holds it.
    std::string Plug(std::uint16_t vendor, std::uint16_t product, const std::string& descriptor)
    {
        const std::string node = Host.Plug(vendor, product, descriptor);
        REQUIRE_MESSAGE(Loop.RunUntil([&] { return Find(vendor, product) != nullptr; }, kListWait),
                        "Wine never listed " << node);
        return node;
    }

    device::HidDevice& Entry(std::uint16_t vendor, std::uint16_t product)
    {
        device::HidDevice* device = Find(vendor, product);
        REQUIRE(device != nullptr);
        return *device;
    }

    loops::MessageEventLoop Loop;
    CountingBackend* Backend = new CountingBackend(Loop);
    device::DeviceList Devices{std::unique_ptr<device::HidBackend>(Backend), Loop};
    HostLink Host;
};

} // namespace

// A matrix is listed with the class driver's own capabilities and report IDs.
TEST_CASE("listing")
{
    WineDevices wine;
    wine.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix");
    const std::string numberedNode = wine.Plug(device::kLedMatrix.VendorId, 0x0141, "led_matrix_numbered");

    device::HidDevice& plain = wine.Entry(device::kLedMatrix.VendorId, 0x0140);
    CHECK(plain.Info().Key.find("vid_07c0&pid_0140") != std::string::npos);
    CHECK(plain.Info().Node == plain.Info().Key);
    CHECK(plain.Caps().UsagePage == 0xFF00);
    CHECK(plain.Caps().Usage == 0x80);
    CHECK(plain.Caps().InputReportByteLength == 9);
    CHECK(plain.Caps().OutputReportByteLength == 9);
    CHECK(device::IsLedMatrix(plain));

    device::HidDevice& numbered = wine.Entry(device::kLedMatrix.VendorId, 0x0141);
    CHECK(numbered.Caps().OutputReportByteLength == 9);
    CHECK(device::IsLedMatrix(numbered));
    // Report ID 1 is this collection's only output report: the LED report
    // goes out with it in byte 0, whatever the buffer holds there.
    device::LedReport unnumbered{};
    unnumbered[1] = 0x81;
    CHECK(device::WriteLedReport(numbered, unnumbered).Ok());
    CHECK(wine.Host.Written(numberedNode, 9) == ReportBytes({0x81}, 9, 1));
    numbered.Close();
}

// A report reaches the node byte for byte; a read returns a fed report, or
// ends at its bound.
TEST_CASE("transfers")
{
    WineDevices wine;
    const std::string plainNode = wine.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix");
    const std::string numberedNode = wine.Plug(device::kLedMatrix.VendorId, 0x0141, "led_matrix_numbered");
    device::HidDevice& plain = wine.Entry(device::kLedMatrix.VendorId, 0x0140);
    device::HidDevice& numbered = wine.Entry(device::kLedMatrix.VendorId, 0x0141);

    {
        device::LedReport report{};
        const Bytes rows = ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
        std::copy(rows.begin(), rows.end(), report.begin());
        const device::IoResult sent = device::WriteLedReport(plain, report);
        CHECK(sent.Ok());
        CHECK(sent.Bytes == 9);
        CHECK(wine.Host.Written(plainNode, 9) == rows);

        report[0] = 1;
        CHECK(device::WriteLedReport(numbered, report).Ok());
        Bytes expected = rows;
        expected[0] = 1;
        CHECK(wine.Host.Written(numberedNode, 9) == expected);
        plain.Close();
        numbered.Close();
    }
    {
        // A device without report IDs sends its 8 bytes; Windows puts ID 0 in
        // front. It keeps reports for the handles open when they arrive.
        REQUIRE(plain.Open().Ok());
        wine.Host.Feed(plainNode, {0xA5, 0x5A, 0x00, 0xFF, 0x01, 0x02, 0x03, 0x04});
        device::LedReport report{};
        const device::IoResult read = device::ReadLedReport(plain, report);
        REQUIRE(read.Ok());
        CHECK(read.Bytes == 9);
        CHECK(Bytes(report.begin(), report.begin() + 9) ==
              ReportBytes({0xA5, 0x5A, 0x00, 0xFF, 0x01, 0x02, 0x03, 0x04}));

        // Nothing fed: the read is cancelled at its bound and says so.
        const device::IoResult silent = device::ReadLedReport(plain, report);
        CHECK(silent.Errno == ETIMEDOUT);
        // The cancelled read left the handle fit for the next one.
        wine.Host.Feed(plainNode, {0x11, 0, 0, 0, 0, 0, 0, 0x22});
        const device::IoResult again = device::ReadLedReport(plain, report);
        CHECK(again.Ok());
        CHECK(report[1] == 0x11);
        CHECK(report[8] == 0x22);
        plain.Close();
    }
}

// A failing device is an error and the next one is still served; a device
// that is not a matrix is never opened.
TEST_CASE("send pass")
{
    WineDevices wine;
    const std::string failing = wine.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix");
    const std::string working = wine.Plug(device::kLedMatrix.VendorId, 0x0141, "led_matrix");
    const std::map<std::string, std::pair<std::uint16_t, std::uint16_t>> strangers = {
        {wine.Plug(0x07C1, 0x0140, "led_matrix"), {0x07C1, 0x0140}}, // another vendor
        {wine.Plug(device::kLedMatrix.VendorId, 0x0160, "led_matrix"),
         {device::kLedMatrix.VendorId, 0x0160}}, // past the product range
        {wine.Plug(device::kLedMatrix.VendorId, 0x0142, "keyboard_046a_0011"),
         {device::kLedMatrix.VendorId, 0x0142}}, // another usage
    };

    {
        // A failing write is an error, and the next device still gets its report.
        wine.Host.FailWrites(failing, EIO);
        device::LedReport report{};
        report[1] = 0x81;
        const device::IoResult refused =
            device::WriteLedReport(wine.Entry(device::kLedMatrix.VendorId, 0x0140), report);
        CHECK_FALSE(refused.Ok());
        CHECK(refused.Errno == EIO);
        CHECK(device::WriteLedReport(wine.Entry(device::kLedMatrix.VendorId, 0x0141), report).Ok());
        CHECK(wine.Host.Written(working, 9) == ReportBytes({0x81}));
        wine.Entry(device::kLedMatrix.VendorId, 0x0140).Close();
        wine.Entry(device::kLedMatrix.VendorId, 0x0141).Close();
    }
    {
        // The editor's click: two reports to every matrix, past the failing
        // one, and nothing opened that is not a matrix.
        auto* formBackend = new CountingBackend(wine.Loop);
        editor::MatrixEditor editor{std::unique_ptr<device::HidBackend>(formBackend), wine.Loop};
        REQUIRE(wine.Loop.RunUntil([&] { return editor.Link().Devices().Count() >= 5; }, kListWait));
        editor.ToggleLed(0, 3);
        Bytes twice = ReportBytes({0x08});
        twice.insert(twice.end(), twice.begin(), twice.end());
        CHECK(wine.Host.Written(working, 18) == twice);
        CHECK(wine.Host.Written(failing, 0).empty());
        for (const auto& [node, ids] : strangers) {
            CAPTURE(node);
            CHECK(formBackend->Opens[wine.Entry(ids.first, ids.second).Info().Key] == 0);
            CHECK(wine.Host.Written(node, 0).empty());
        }
    }
}

// Devices plugged in and pulled out are noticed, and the list follows.
// Under Wine 8 over umockdev, winebus takes no device added after a
// removal, so a device coming back is tested on Linux and at the seam.
TEST_CASE("hot-plug")
{
    // Plugged in while the list is kept: the arrival is noticed and listed.
    WineDevices wine;
    wine.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix");
    const int before = wine.Backend->Changes;
    const std::string node = wine.Plug(device::kLedMatrix.VendorId, 0x0141, "led_matrix");
    CHECK(wine.Backend->Changes > before);
    CHECK(device::IsLedMatrix(wine.Entry(device::kLedMatrix.VendorId, 0x0141)));

    // Pulled out: noticed, and the list keeps only the other one. Its
    // interface is no longer present, which is what makes a failure "gone".
    const device::HidCollectionInfo pulled = wine.Entry(device::kLedMatrix.VendorId, 0x0141).Info();
    const device::HidCollectionInfo kept = wine.Entry(device::kLedMatrix.VendorId, 0x0140).Info();
    CHECK(wine.Backend->Present(pulled));
    const int plugged = wine.Backend->Changes;
    wine.Host.Unplug(node);
    CHECK(wine.Loop.RunUntil([&] { return wine.Find(device::kLedMatrix.VendorId, 0x0141) == nullptr; }, kListWait));
    CHECK(wine.Backend->Changes > plugged);
    CHECK(wine.Find(device::kLedMatrix.VendorId, 0x0140) != nullptr);
    CHECK_FALSE(wine.Backend->Present(pulled));
    CHECK(wine.Backend->Present(kept));
}

// The one table from Windows' errors to the device layer's, which every
// front-end prints alike.
TEST_CASE("errors")
{
    const struct {
        DWORD Windows;
        int Errno;
    } table[] = {
        {ERROR_ACCESS_DENIED, EACCES},  {ERROR_SHARING_VIOLATION, EBUSY},
        {ERROR_FILE_NOT_FOUND, ENODEV}, {ERROR_DEVICE_NOT_CONNECTED, ENODEV},
        {ERROR_BAD_COMMAND, ENODEV},    {ERROR_OPERATION_ABORTED, ETIMEDOUT},
        {ERROR_GEN_FAILURE, EIO},       {ERROR_INVALID_USER_BUFFER, EIO},
        {ERROR_INVALID_PARAMETER, EIO},
    };
    for (const auto& row : table) {
        CAPTURE(row.Windows);
        const device::IoResult failure = device::windows_hid::FailureFromWindowsError(row.Windows, "write");
        CHECK(failure.Errno == row.Errno);
        CHECK(failure.What == "write");
        CHECK_FALSE(failure.Ok());
    }
}

// A command's device list, made as ledsctl makes it without --wait: it lists
// and writes with user32.dll never loaded, and only a wait loads it.
TEST_CASE("command")
{
    REQUIRE(::GetModuleHandleW(L"user32.dll") == nullptr); // this test program imports none
    HostLink host;
    const std::string node = host.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix");
    const auto loop = loops::CreatePlatformEventLoop();
    device::HidBackendOptions options;
    options.WatchChanges = false;
    options.DescribeOnly = device::kLedMatrix;
    device::DeviceList list(device::CreatePlatformHidBackend(*loop, options), *loop);

    // With no notices to follow, scanned again until Wine lists the device.
    device::HidDevice* matrix = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + kListWait;
    while (!matrix && std::chrono::steady_clock::now() < deadline) {
        list.Rescan();
        for (int i = 0; i < list.Count() && !matrix; ++i)
            if (device::IsLedMatrix(list.Device(i)))
                matrix = &list.Device(i);
        if (!matrix)
            ::Sleep(50);
    }
    REQUIRE(matrix != nullptr);
    device::LedReport report{};
    report[1] = 0x18;
    CHECK(device::WriteLedReport(*matrix, report).Ok());
    matrix->Close();
    CHECK(host.Written(node, 9) == ReportBytes({0x18}));
    CHECK(::GetModuleHandleW(L"user32.dll") == nullptr);

    // A wait pumps the thread's messages, through user32. The first check
    // fails and posts a call, so the turn looks at the messages without
    // blocking, and the next check ends the wait.
    int checks = 0;
    CHECK(loop->RunUntil(
        [&] {
            if (checks++ > 0)
                return true;
            loop->Post([] {});
            return false;
        },
        kListWait));
    CHECK(checks == 2);
    CHECK(::GetModuleHandleW(L"user32.dll") != nullptr);
}
