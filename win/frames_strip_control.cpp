/*
 * Shows an animation's frames as a virtual list view, which keeps a count and a selection but asks
 * for each row's content when it paints. Show supplies the frames and the current index; the
 * list's notices then arrive in OnNotify and its window messages in Subclass. A change of focus
 * ends in OnChoose and a completed drag in OnMove; the strip itself changes no frame. It holds the
 * frames by pointer, so they must stay alive for as long as the list may ask about them.
 */
#include "win/frames_strip_control.h"

#include "win/accessible_proxy.h"
#include "win/window_object.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

namespace win {

namespace {

constexpr int kCell = 3; // a thumbnail LED, in pixels, at 96 dpi
constexpr int kThumbnail = 8 * kCell;
constexpr UINT_PTR kSubclassId = 1;
// Posted when the focused item changed: the list has finished the click
// or key (and the selection it makes) by the time the frame is chosen.
constexpr UINT kChooseFocused = WM_APP + 1;

} // namespace

FramesStripControl::FramesStripControl(HWND parent, RECT bounds)
{
    window_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"Frames",
                                WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_OWNERDATA |
                                    LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER,
                                bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(window_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                   LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // The one image stays blank: it makes the rows tall enough and reserves the space that Draw
    // paints over. At 24 + 2 = 26 pixels it leaves a margin of one pixel on each side.
    images_ = ::ImageList_Create(kThumbnail + 2, kThumbnail + 2, ILC_COLOR32, 1, 0);
    ::ImageList_SetImageCount(images_, 1);
    ::SendMessageW(window_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // Room is left for the vertical scroll bar and the borders, so that the column needs no
    // horizontal one. A width of 200 with a 17-pixel bar gives 179.
    column.cx = bounds.right - bounds.left - ::GetSystemMetrics(SM_CXVSCROLL) - 4;
    ::SendMessageW(window_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowSubclass(window_, &Subclass, kSubclassId, 0);
}

FramesStripControl::~FramesStripControl()
{
    // The subclass and the pointer go before the window does, so that messages sent during its
    // destruction no longer reach this object.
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
    // The messages below make the list send LVN_ITEMCHANGED at once. This flag keeps OnNotify from
    // taking the focus set here for a choice by the user.
    showing_ = true;
    // The user's selection stays while the frames are the same many and
    // the current one is the focused one among it; else it is the current
    // frame alone.
    const bool keep = count_ == frames.size() &&
                      ::SendMessageW(window_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED) == LRESULT(current) &&
                      (::SendMessageW(window_, LVM_GETITEMSTATE, current, LVIS_SELECTED) & LVIS_SELECTED);
    if (count_ != frames.size())
        ::SendMessageW(window_, LVM_SETITEMCOUNT, frames.size(), LVSICF_NOSCROLL);
    // Updated only now, since `keep` and the test above compare the new frames with the old count.
    count_ = frames.size();
    if (!keep) {
        // An empty state under this mask, sent to item -1, clears selection and focus on all items
        // before the current one gets both.
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(window_, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&state));
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(window_, LVM_SETITEMSTATE, current, reinterpret_cast<LPARAM>(&state));
        ::SendMessageW(window_, LVM_SETSELECTIONMARK, 0, LPARAM(current));
    }
    ::SendMessageW(window_, LVM_ENSUREVISIBLE, current, FALSE);
    ::InvalidateRect(window_, nullptr, FALSE);
    showing_ = false;
}

std::vector<std::size_t> FramesStripControl::Selected() const
{
    std::vector<std::size_t> selected;
    // Starting from -1 includes item 0, and the search returns -1 after the last match. The result
    // is therefore in ascending order, and empty when nothing is selected.
    for (LRESULT item = ::SendMessageW(window_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED); item >= 0;
         item = ::SendMessageW(window_, LVM_GETNEXTITEM, WPARAM(item), LVNI_SELECTED))
        selected.push_back(std::size_t(item));
    return selected;
}

std::size_t FramesStripControl::DropPlace(POINT client) const
{
    // By rows from the top item shown: the boundary between two items
    // nearest to the point.
    const LRESULT top = ::SendMessageW(window_, LVM_GETTOPINDEX, 0, 0);
    RECT row{};
    // LVM_GETITEMRECT reads from `left` which part of the item is wanted, then overwrites it with
    // the coordinate.
    row.left = LVIR_BOUNDS;
    if (count_ == 0 || top < 0 ||
        !::SendMessageW(window_, LVM_GETITEMRECT, WPARAM(top), reinterpret_cast<LPARAM>(&row)))
        return 0;
    const LONG height = std::max<LONG>(row.bottom - row.top, 1);
    // Adding half a row rounds to the nearest boundary. With rows of 26 pixels starting at 0, y =
    // 12 gives 25 / 26 = 0, before the top row, and y = 13 gives 1, after it. Division truncates
    // toward zero, so a negative sum gets one less: y = -14 gives 0 - 1 = -1.
    const LONG rows = (client.y - row.top + height / 2) / height - (client.y - row.top + height / 2 < 0 ? 1 : 0);
    const long long place = top + rows;
    // The count itself is a valid place: behind the last frame.
    return std::size_t(std::clamp<long long>(place, 0, static_cast<long long>(count_)));
}

void FramesStripControl::EndDrag(bool drop, POINT client)
{
    if (!dragged_)
        return;
    const std::size_t from = *dragged_;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
    // straight back to Subclass, which would otherwise start a second EndDrag.
    dragged_.reset();
    LVINSERTMARK none{sizeof(LVINSERTMARK), 0, -1, 0};
    ::SendMessageW(window_, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&none));
    if (::GetCapture() == window_)
        ::ReleaseCapture();
    if (!drop)
        return;
    const std::size_t place = DropPlace(client);
    // A place is a gap between frames, counted with the dragged one still in the list; taking it
    // out moves later gaps down by one. From index 1, place 4 becomes index 3, while places 1 and
    // 2 both become 1 and move nothing.
    const std::size_t to = place > from ? place - 1 : place;
    // The count may have shrunk through a Show during the drag, so `from` is checked again.
    if (to != from && from < count_ && OnMove)
        OnMove(from, to);
}

// True means the notice was handled and `result` is the answer to return for it; false leaves
// `result` alone.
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
            text_ = ShownText(index);
            ::lstrcpynW(item.pszText, text_.c_str(), item.cchTextMax);
        }
        if (item.mask & LVIF_IMAGE)
            item.iImage = 0;
        result = 0;
        return true;
    }
    case LVN_ITEMCHANGED: {
        // The current frame follows the focus; Shift and Ctrl select around it.
        const NMLISTVIEW& change = reinterpret_cast<const NMLISTVIEW&>(notice);
        // Only an item that gains the focus counts, not one that keeps it or loses it.
        if (!showing_ && change.iItem >= 0 && (change.uNewState & LVIS_FOCUSED) && !(change.uOldState & LVIS_FOCUSED))
            ::PostMessageW(window_, kChooseFocused, 0, 0);
        result = 0;
        return true;
    }
    case LVN_BEGINDRAG: {
        // The list follows the mouse until the button is let go.
        const NMLISTVIEW& drag = reinterpret_cast<const NMLISTVIEW&>(notice);
        if (drag.iItem >= 0 && std::size_t(drag.iItem) < count_) {
            dragged_ = std::size_t(drag.iItem);
            ::SetCapture(window_);
        }
        result = 0;
        return true;
    }
    case NM_CUSTOMDRAW: {
        const NMLVCUSTOMDRAW& draw = reinterpret_cast<const NMLVCUSTOMDRAW&>(notice);
        // Each stage must be asked for in the answer to the one before: the list's prepaint
        // requests the items, and an item's prepaint requests its postpaint. Draw runs there,
        // after the list has painted the row, so that the thumbnail ends up on top.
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

// The row as a screen reader hears it: index 0 of 4 with a hold of 250 gives "Frame 1 of 4, 250
// ms". The index is not checked here, so callers must keep it below the number of frames.
std::wstring FramesStripControl::ItemText(std::size_t index) const
{
    const animation::Frame& frame = (*frames_)[index];
    return L"Frame " + std::to_wstring(index + 1) + L" of " + std::to_wstring(frames_->size()) + L", " +
           std::to_wstring(frame.Hold.value_or(animation::kDefaultHold).count()) + L" ms";
}

// The shorter text painted in the row, "1:  250 ms" for the same frame, under the same rule for
// the index.
std::wstring FramesStripControl::ShownText(std::size_t index) const
{
    const animation::Frame& frame = (*frames_)[index];
    return std::to_wstring(index + 1) + L":  " + std::to_wstring(frame.Hold.value_or(animation::kDefaultHold).count()) +
           L" ms";
}

LRESULT CALLBACK FramesStripControl::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR)
{
    FramesStripControl* strip = WindowObject<FramesStripControl>(window);
    // Has a meaning for mouse messages only; the cancelling calls below pass it too, but EndDrag
    // does not use the point unless it drops.
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case kChooseFocused:
        if (strip) {
            const LRESULT focused = ::SendMessageW(window, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED);
            // The focus is read now and not carried in the message, so of several posted changes
            // the first one handled already sees the latest. A focus that is back on the current
            // frame chooses nothing.
            if (focused >= 0 && std::size_t(focused) != strip->current_ && std::size_t(focused) < strip->count_ &&
                strip->OnChoose)
                strip->OnChoose(std::size_t(focused));
        }
        return 0;
    case WM_MOUSEMOVE:
        if (strip && strip->dragged_) {
            // The insertion mark where the frame would go.
            const std::size_t place = strip->DropPlace(at);
            // Behind the last frame there is no item to mark, so the mark goes after the last one:
            // with 5 frames, place 5 marks item 4 with LVIM_AFTER.
            LVINSERTMARK mark{sizeof(LVINSERTMARK), place < strip->count_ ? 0u : DWORD(LVIM_AFTER),
                              int(place < strip->count_ ? place : strip->count_ - 1), 0};
            ::SendMessageW(window, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (strip && strip->dragged_) {
            strip->EndDrag(true, at);
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        // lParam is the window that gains the capture. Losing it to another window cancels the
        // drag without a move.
        if (strip && strip->dragged_ && reinterpret_cast<HWND>(lParam) != window)
            strip->EndDrag(false, at);
        break;
    case WM_KEYDOWN:
        if (strip && strip->dragged_ && wParam == VK_ESCAPE) {
            strip->EndDrag(false, at);
            return 0;
        }
        break;
    default:
        break;
    }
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
            // Accessible items count from 1 and frames from 0. The proxy has already tested the
            // item against ItemCount.
            const std::size_t index = std::size_t(item - 1);
            return strip->ItemText(index) + (index == strip->current_ ? L", current" : L"");
        };
        facts.ItemSelected = [window](LONG item) {
            return (::SendMessageW(window, LVM_GETITEMSTATE, WPARAM(item - 1), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        };
        // Gives the whole row, converted from the list's client area to the screen as two corner
        // points.
        facts.ItemLocation = [window](LONG item, RECT& screen) {
            screen.left = LVIR_BOUNDS;
            if (!::SendMessageW(window, LVM_GETITEMRECT, WPARAM(item - 1), reinterpret_cast<LPARAM>(&screen)))
                return false;
            ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&screen), 2);
            return true;
        };
        facts.ItemRole = ROLE_SYSTEM_LISTITEM;
        // Zero means that the request was not for the client object or that no object could be
        // made; the list then answers for itself.
        if (const LRESULT answer = AnswerGetObject(window, wParam, lParam, facts))
            return answer;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

void FramesStripControl::Draw(const NMLVCUSTOMDRAW& draw) const
{
    const std::size_t index = std::size_t(draw.nmcd.dwItemSpec);
    // The list paints by the count it was last given, which may differ from the vector's until the
    // next Show.
    if (index >= frames_->size())
        return;
    RECT icon{};
    icon.left = LVIR_ICON;
    if (!::SendMessageW(window_, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&icon)))
        return;
    const animation::MatrixRows& rows = (*frames_)[index].Rows;
    HDC dc = draw.nmcd.hdc;
    // Centred in the height of the icon area: 26 pixels leave (26 - 24) / 2 = 1 above.
    const int left = icon.left + 1, top = icon.top + (icon.bottom - icon.top - kThumbnail) / 2;
    RECT whole{left, top, left + kThumbnail, top + kThumbnail};
    HBRUSH off = ::CreateSolidBrush(RGB(0x40, 0, 0)), lit = ::CreateSolidBrush(RGB(0xFF, 0, 0));
    ::FillRect(dc, &whole, off);
    // Bit c of a row is column c counted from the left, so a row value of 1 lights the leftmost
    // LED.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if ((rows[std::size_t(r)] >> c) & 1) {
                // One pixel short on the right and at the bottom, which leaves a dark line between
                // LEDs: column 1 covers pixels 3 and 4 of its cell's 3 to 5.
                RECT led{left + c * kCell, top + r * kCell, left + (c + 1) * kCell - 1, top + (r + 1) * kCell - 1};
                ::FillRect(dc, &led, lit);
            }
    ::DeleteObject(off);
    ::DeleteObject(lit);
}

} // namespace win
