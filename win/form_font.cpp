#include "win/form_font.h"

#include "win/dpi.h"

namespace win {

HFONT CreateFormFont(int dpi)
{
    LOGFONTW font{};
    font.lfHeight = -dpi::Scale(11, dpi);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    const wchar_t* face = dpi == dpi::kDesign ? L"MS Sans Serif" : L"Microsoft Sans Serif";
    ::lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return ::CreateFontIndirectW(&font);
}

} // namespace win
