// The history's memory, measured: every heap block the program allocates is
// counted while it lives, and a million operations of every kind on one
// document must keep what it holds beyond its frames under the bound the
// document states. A program of its own, since it replaces operator new.

#include "animation/document.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> liveBytes{0};

// Each block carries its size in front of it, so that delete knows it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    liveBytes += size;
    return block + kHeader;
}

void Release(void* pointer)
{
    if (!pointer)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    liveBytes -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }

using namespace animation;

TEST_CASE("a million operations keep the history's memory under its bound")
{
    const std::size_t atStart = liveBytes;
    Document document(std::vector<Frame>(64, Frame{{0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18}, std::nullopt}));
    const auto frameBytes = [&] { return document.Frames().capacity() * sizeof(Frame); };
    std::size_t highest = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        MatrixRows rows = document.CurrentFrame().Rows;
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
            rows[static_cast<std::size_t>(i % 8)] ^= static_cast<std::uint8_t>(1u << (i % 7));
            document.EditCurrent(FormEdit::ToggleLed, i % 8, rows);
            break;
        case 3:
            rows[1] = static_cast<std::uint8_t>(i);
            document.EditCurrent(FormEdit::TypeRow, 1, rows);
            break;
        case 4:
            document.Apply(i % 20 < 10 ? Transform::ShiftLeft : Transform::RotateRight, Scope::EveryFrame);
            break;
        case 5:
            document.Duplicate();
            break;
        case 6:
            document.Delete();
            break;
        case 7:
            document.SetHold(std::chrono::milliseconds(1 + i % 1000));
            break;
        case 8:
            document.Undo();
            break;
        case 9:
            document.GoTo(static_cast<std::size_t>(i) % document.Count());
            break;
        }
        if (i % 1000 == 0)
            highest = std::max(highest, liveBytes - atStart - frameBytes());
    }
    highest = std::max(highest, liveBytes - atStart - frameBytes());
    MESSAGE("the history held at most ", highest, " bytes; its bound is ", Document::kHistoryBytes);
    CHECK(highest > Document::kHistoryBytes / 2); // the history was used, not left empty
    CHECK(highest <= Document::kHistoryBytes);
    CHECK(document.HistoryBytes() <= Document::kHistoryBytes);
    CHECK(document.CanUndo());
}
