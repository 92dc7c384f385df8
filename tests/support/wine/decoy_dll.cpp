// A DLL named as a system one (hid.dll, setupapi.dll), placed beside the
// test program: the program must load the system's own, so loading this
// one ends the test at once with a status of its own.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

constexpr UINT kLoadedFromProgramFolder = 86;

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        ::ExitProcess(kLoadedFromProgramFolder);
    return TRUE;
}
