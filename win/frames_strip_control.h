#pragma once

#include "windows_common/lean_windows.h"

#include "animation/frame.h"

#include <commctrl.h>

#include <functional>
#include <optional>
#include <vector>

namespace win {

// The frames at a glance: a virtual list view (LVS_OWNERDATA) with a
// thumbnail, the number and the hold of each frame, asking for what it
// draws only, so that 10,000 frames cost what a dozen do. A screen reader
// reads each item ("Frame 3 of 12, 100 ms, current") and which are
// selected. A click or the arrow keys choose a frame (OnChoose); Shift and
// Ctrl with them select several, which stay selected while the current
// frame is among them; an item dragged to another place asks for the frame
// to move there (OnMove): the list cannot move its items itself, the
// document does and the list is shown again.
class FramesStripControl {
public:
    FramesStripControl(HWND parent, RECT bounds);
    ~FramesStripControl();
    FramesStripControl(const FramesStripControl&) = delete;
    FramesStripControl& operator=(const FramesStripControl&) = delete;

    HWND Handle() const { return window_; }
    // Shows `frames` with `current` marked; the frames are the caller's and
    // must stay until the next Show.
    void Show(const std::vector<animation::Frame>& frames, std::size_t current);
    void Place(RECT bounds);
    // The selected items, in order.
    std::vector<std::size_t> Selected() const;

    // The parent's WM_NOTIFY from this control; true with `result` set
    // when it was handled.
    bool OnNotify(const NMHDR& notice, LRESULT& result);

    std::function<void(std::size_t index)> OnChoose;
    // Frame `from` is to go to index `to` (of the frames as they are after
    // it has left its place).
    std::function<void(std::size_t from, std::size_t to)> OnMove;

private:
    void Draw(const NMLVCUSTOMDRAW& draw) const;
    // Where a drop at `client` (the list's coordinates) puts the dragged
    // frame: the index before which it goes, 0 to the count.
    std::size_t DropPlace(POINT client) const;
    void EndDrag(bool drop, POINT client);
    // What a screen reader hears of an item ("Frame 3 of 12, 100 ms"), and
    // the shorter line the strip shows beside its picture ("3:  100 ms").
    std::wstring ItemText(std::size_t index) const;
    std::wstring ShownText(std::size_t index) const;
    static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR data);

    HWND window_ = nullptr;
    HIMAGELIST images_ = nullptr; // one blank picture: the thumbnails' room
    const std::vector<animation::Frame>* frames_ = nullptr;
    std::size_t current_ = 0;
    bool showing_ = false;               // Show() is selecting: no choice of the user's
    std::wstring text_;                  // the last item text handed out
    std::size_t count_ = 0;              // the items the list was last given
    std::optional<std::size_t> dragged_; // the item being dragged, while the list has the mouse
};

} // namespace win
