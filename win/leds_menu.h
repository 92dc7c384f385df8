#pragma once

#include "windows_common/lean_windows.h"

#include <string>

namespace win {

// The window's menu bar and its keys, Windows' conventions: each command
// is a menu item, and those with a key have it in the accelerator table
// and shown after a tab in the item's text.
namespace leds_menu {

enum Command : WORD {
    kNew = 100,
    kOpen,
    kSave,
    kSaveAs,
    kImport,
    kExport,
    kExit,
    kUndo,
    kRedo,
    kCopy,
    kPaste,
    // The transforms of the current frame, in animation::Transform's order
    // as far as the menu has them, then the same on every frame.
    kInvert,
    kShiftUp,
    kShiftDown,
    kShiftLeft,
    kShiftRight,
    kRotateLeft,
    kRotateRight,
    kFlipLeftRight,
    kFlipTopBottom,
    kEveryFrame = 150, // + (a transform's command - kInvert)
    kNewFrame = 200,
    kDuplicateFrame,
    kDeleteFrame,
    kMoveEarlier,
    kMoveLater,
    kPreviousFrame,
    kNextFrame,
    kHoldTime,
    kPlay,
    kLoop,
    kShortcuts = 300,
    kAbout,
};

inline constexpr int kTransforms = kFlipTopBottom - kInvert + 1;

// The menu bar, the caller's to give to its window (which destroys it).
HMENU Create();
// The accelerator table, the caller's to destroy.
HACCEL CreateAccelerators();
// The keys and what they do, one per line, for Help > Keyboard shortcuts.
std::wstring ShortcutsText();

} // namespace leds_menu

} // namespace win
