/*
 * Fills a table of function pointers from two system libraries the first time it is asked for,
 * then hands out that same table, or null, on each later request.
 */
#include "win/accessibility_calls.h"

#include "windows_common/system_library.h"

namespace win {

namespace {

bool Load(AccessibilityCalls& calls)
{
    HMODULE oleacc = windows_common::LoadSystemLibrary(L"oleacc.dll");
    HMODULE oleaut32 = windows_common::LoadSystemLibrary(L"oleaut32.dll");
    return oleacc && oleaut32 &&
           windows_common::Resolve(oleacc, "CreateStdAccessibleObject", calls.CreateStdAccessibleObject) &&
           windows_common::Resolve(oleacc, "LresultFromObject", calls.LresultFromObject) &&
           windows_common::Resolve(oleacc, "AccessibleObjectFromWindow", calls.AccessibleObjectFromWindow) &&
           windows_common::Resolve(oleaut32, "SysAllocStringLen", calls.SysAllocStringLen);
}

} // namespace

const AccessibilityCalls* AccessibilityCalls::Get()
{
    static AccessibilityCalls calls;
    // A function-local static is initialised once, even when threads race for it, so a failed load
    // is remembered and not tried again.
    static const bool loaded = Load(calls);
    return loaded ? &calls : nullptr;
}

} // namespace win
