/*
 * Builds the form's font for a DPI; the caller owns the handle and deletes it.
 */
#include "win/form_font.h"

#include "win/dpi.h"

#include "editor/form_layout.h"

namespace win {

HFONT CreateFormFont(int dpi)
{
    LOGFONTW font{};
    // Negative asks for character height, not cell height: 11 pixels at 96 dpi gives -11.
    font.lfHeight = -dpi::Scale(editor::form_layout::kFontPixels, dpi);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    const wchar_t* face = dpi == dpi::kDesign ? L"MS Sans Serif" : L"Microsoft Sans Serif";
    ::lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return ::CreateFontIndirectW(&font);
}

} // namespace win
