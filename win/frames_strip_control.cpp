#include "win/frames_strip_control.h"

#include "win/accessible_proxy.h"
#include "win/window_object.h"

#include <string>

namespace win {

namespace {

constexpr int kCell = 3; // a thumbnail LED, in pixels, at 96 dpi
constexpr int kThumbnail = 8 * kCell;
constexpr UINT_PTR kSubclassId = 1;

} // namespace

FramesStripControl::FramesStripControl(HWND parent, RECT bounds)
{
    window_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"Frames",
                                WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                                    LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER,
                                bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(window_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                   LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    images_ = ::ImageList_Create(kThumbnail + 2, kThumbnail + 2, ILC_COLOR32, 1, 0);
    ::ImageList_SetImageCount(images_, 1);
    ::SendMessageW(window_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = bounds.right - bounds.left - ::GetSystemMetrics(SM_CXVSCROLL) - 4;
    ::SendMessageW(window_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowSubclass(window_, &Subclass, kSubclassId, 0);
}

FramesStripControl::~FramesStripControl()
{
    if (window_) {
        ::RemoveWindowSubclass(window_, &Subclass, kSubclassId);
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
    if (images_)
        ::ImageList_Destroy(images_);
}

void FramesStripControl::Place(RECT bounds)
{
    ::SetWindowPos(window_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(window_, LVM_SETCOLUMNWIDTH, 0, bounds.right - bounds.left - ::GetSystemMetrics(SM_CXVSCROLL) - 4);
}

void FramesStripControl::Show(const std::vector<animation::Frame>& frames, std::size_t current)
{
    frames_ = &frames;
    current_ = current;
    showing_ = true;
    ::SendMessageW(window_, LVM_SETITEMCOUNT, frames.size(), LVSICF_NOSCROLL);
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(window_, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(window_, LVM_SETITEMSTATE, current, reinterpret_cast<LPARAM>(&state));
    ::SendMessageW(window_, LVM_ENSUREVISIBLE, current, FALSE);
    ::InvalidateRect(window_, nullptr, FALSE);
    showing_ = false;
}

bool FramesStripControl::OnNotify(const NMHDR& notice, LRESULT& result)
{
    if (notice.hwndFrom != window_ || !frames_)
        return false;
    switch (notice.code) {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(notice)).item;
        const std::size_t index = std::size_t(item.iItem);
        if (index >= frames_->size())
            return false;
        if (item.mask & LVIF_TEXT) {
            text_ = ItemText(index);
            ::lstrcpynW(item.pszText, text_.c_str(), item.cchTextMax);
        }
        if (item.mask & LVIF_IMAGE)
            item.iImage = 0;
        result = 0;
        return true;
    }
    case LVN_ITEMCHANGED: {
        const NMLISTVIEW& change = reinterpret_cast<const NMLISTVIEW&>(notice);
        if (!showing_ && change.iItem >= 0 && (change.uNewState & LVIS_SELECTED) &&
            !(change.uOldState & LVIS_SELECTED) && std::size_t(change.iItem) != current_ && OnChoose)
            OnChoose(std::size_t(change.iItem));
        result = 0;
        return true;
    }
    case NM_CUSTOMDRAW: {
        const NMLVCUSTOMDRAW& draw = reinterpret_cast<const NMLVCUSTOMDRAW&>(notice);
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT)
            result = CDRF_NOTIFYITEMDRAW;
        else if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            result = CDRF_NOTIFYPOSTPAINT;
        else {
            if (draw.nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT)
                Draw(draw);
            result = CDRF_DODEFAULT;
        }
        return true;
    }
    default:
        return false;
    }
}

std::wstring FramesStripControl::ItemText(std::size_t index) const
{
    const animation::Frame& frame = (*frames_)[index];
    return L"Frame " + std::to_wstring(index + 1) + L" of " + std::to_wstring(frames_->size()) + L", " +
           std::to_wstring(frame.Hold.value_or(animation::kDefaultHold).count()) + L" ms";
}

LRESULT CALLBACK FramesStripControl::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR)
{
    if (message == WM_GETOBJECT) {
        // The items, as the list's own object does not tell them everywhere.
        // The object may outlive this control: ask the window each time.
        const auto self = [window] { return WindowObject<FramesStripControl>(window); };
        AccessibleFacts facts;
        facts.Name = [] { return std::wstring(L"Frames"); };
        facts.ItemCount = [self] {
            const FramesStripControl* strip = self();
            return strip && strip->frames_ ? LONG(strip->frames_->size()) : 0;
        };
        facts.ItemName = [self](LONG item) {
            const FramesStripControl* strip = self();
            if (!strip || !strip->frames_)
                return std::wstring();
            const std::size_t index = std::size_t(item - 1);
            return strip->ItemText(index) + (index == strip->current_ ? L", current" : L"");
        };
        facts.ItemSelected = [self](LONG item) {
            const FramesStripControl* strip = self();
            return strip && std::size_t(item - 1) == strip->current_;
        };
        facts.ItemRole = ROLE_SYSTEM_LISTITEM;
        if (const LRESULT answer = AnswerGetObject(window, wParam, lParam, facts))
            return answer;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

void FramesStripControl::Draw(const NMLVCUSTOMDRAW& draw) const
{
    const std::size_t index = std::size_t(draw.nmcd.dwItemSpec);
    if (index >= frames_->size())
        return;
    RECT icon{};
    icon.left = LVIR_ICON;
    if (!::SendMessageW(window_, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&icon)))
        return;
    const animation::MatrixRows& rows = (*frames_)[index].Rows;
    HDC dc = draw.nmcd.hdc;
    const int left = icon.left + 1, top = icon.top + (icon.bottom - icon.top - kThumbnail) / 2;
    RECT whole{left, top, left + kThumbnail, top + kThumbnail};
    HBRUSH off = ::CreateSolidBrush(RGB(0x40, 0, 0)), lit = ::CreateSolidBrush(RGB(0xFF, 0, 0));
    ::FillRect(dc, &whole, off);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if ((rows[std::size_t(r)] >> c) & 1) {
                RECT led{left + c * kCell, top + r * kCell, left + (c + 1) * kCell - 1, top + (r + 1) * kCell - 1};
                ::FillRect(dc, &led, lit);
            }
    ::DeleteObject(off);
    ::DeleteObject(lit);
}

} // namespace win
