#pragma once

#include "windows_common/lean_windows.h"

namespace windows_common {

// A system DLL from the system folder alone, so that one of the same name
// beside the program or in the current directory is never loaded.
inline HMODULE LoadSystemLibrary(const wchar_t* name)
{
    return ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

template <typename Function> bool Resolve(HMODULE library, const char* name, Function& function)
{
    // The cast from FARPROC is the documented way to call what GetProcAddress finds.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
    return function != nullptr;
}

} // namespace windows_common
