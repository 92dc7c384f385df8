#include "editor/matrix_editor.h"

void MatrixEditor::Apply(const PatternChange& change)
{
    if (onChange_)
        onChange_(change);
    for (int i = 0; i < change.Sends; ++i)
        link_.Send(pattern_.Report());
}

void MatrixEditor::Read()
{
    TLedReport read{};
    lastReadBytes_ = link_.ReadFirst(read);
    Apply(pattern_.Load(read, lastReadBytes_));
}
