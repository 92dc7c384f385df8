/*
 * Carries each pattern change to the view and then to the matrices, with Apply as the shared last
 * step.
 */
#include "editor/matrix_editor.h"

namespace editor {

void MatrixEditor::Apply(const PatternChange& change)
{
    if (onChange_)
        onChange_(change);
    // Sends is 2 after an LED click and 0 after a read, which skips the loop.
    for (int i = 0; i < change.Sends; ++i)
        link_.Send(pattern_.Report());
}

void MatrixEditor::Read()
{
    device::LedReport read{};
    lastReadBytes_ = link_.ReadFirst(read);
    Apply(pattern_.Load(read, lastReadBytes_));
}

void MatrixEditor::Run(form_layout::Command command)
{
    switch (command) {
    case form_layout::Command::ClearAll:
        ClearAll();
        break;
    case form_layout::Command::SetAll:
        SetAll();
        break;
    case form_layout::Command::Read:
        Read();
        break;
    }
}

} // namespace editor
