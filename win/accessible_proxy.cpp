/*
 * Answers a screen reader's request for a window's client object with a COM proxy around the
 * standard object that Windows makes. AnswerGetObject creates the standard object, hands it to the
 * proxy with a copy of the facts, and turns the proxy into the message's result. A query the facts
 * can answer is settled here, according to whether it names the object itself, a numbered element
 * or a child window; the rest pass to the standard object. The client may keep the proxy long
 * after the message, so the facts' callbacks run whenever it asks.
 */
#include "win/accessible_proxy.h"

#include "win/accessibility_calls.h"

#include <atomic>
#include <cstddef>

namespace win {

namespace {

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// One of the elements `facts` answers for, 1 to ItemCount().
bool IsItem(const VARIANT& child, const AccessibleFacts& facts)
{
    // The count is asked anew each time, so a number beyond a list that has since shrunk is no
    // longer an item. With 5 items, 1 to 5 pass and 6 does not.
    return facts.ItemCount && child.vt == VT_I4 && child.lVal >= 1 && child.lVal <= facts.ItemCount();
}

// A string of ours to the caller, who frees it.
HRESULT GiveString(const std::wstring& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    // Only ever called on an object AnswerGetObject made: the calls are loaded.
    *out = AccessibilityCalls::Get()->SysAllocStringLen(text.data(), UINT(text.size()));
    // Null means the allocation failed; an empty text still gets a BSTR of its own.
    return *out ? S_OK : E_OUTOFMEMORY;
}

// A child window's own client object, as the caller's to release.
HRESULT ChildObject(HWND child, IDispatch** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The window is asked through WM_GETOBJECT, so a child that answers with a proxy of its own is
    // reached as that proxy.
    return AccessibilityCalls::Get()->AccessibleObjectFromWindow(child, DWORD(OBJID_CLIENT), IID_IDispatch,
                                                                 reinterpret_cast<void**>(object));
}

// The standard object of the window does the rest.
class AccessibleProxy final : public IAccessible {
public:
    // Takes over the caller's reference to `standard` without an AddRef; the destructor gives it
    // back. The facts are copied because the proxy can outlive the caller's.
    AccessibleProxy(IAccessible* standard, const AccessibleFacts& facts) : standard_(standard), facts_(facts) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        // IAccessible derives from IDispatch, and that from IUnknown, so one pointer serves all
        // three.
        if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The result comes from the decrement itself: once it is done, another thread may drop the
        // last reference and delete the object, so no member may be read after it.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override
    {
        return standard_->Invoke(member, id, locale, flags, parameters, result, exception, argument);
    }

    // IAccessible: ours
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // An item without an ItemName callback goes on to the next test, fails IsSelf and gets the
        // standard object's answer.
        if (IsItem(child, facts_) && facts_.ItemName)
            return GiveString(facts_.ItemName(child.lVal), name);
        if (!IsSelf(child) || !facts_.Name)
            return standard_->get_accName(child, name);
        return GiveString(facts_.Name(), name);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        // A role of 0 counts as not given, for the items as for the object itself.
        const bool item = IsItem(child, facts_) && facts_.ItemRole;
        if (!item && (!IsSelf(child) || !facts_.Role))
            return standard_->get_accRole(child, role);
        if (!role)
            return E_POINTER;
        role->vt = VT_I4;
        role->lVal = item ? facts_.ItemRole : facts_.Role;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        // The standard object knows nothing of these elements, so their whole state is composed
        // here. The selected item is reported as focused too.
        if (IsItem(child, facts_)) {
            if (!state)
                return E_POINTER;
            state->vt = VT_I4;
            state->lVal = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
            if (facts_.ItemSelected && facts_.ItemSelected(child.lVal))
                state->lVal |= STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED;
            return S_OK;
        }
        // The standard state comes first because Checked only corrects two of its bits; the others
        // stay as Windows reports them. `state` is read only after that call has succeeded, so the
        // order of the tests below matters.
        const HRESULT standard = standard_->get_accState(child, state);
        if (!IsSelf(child) || !facts_.Checked || FAILED(standard) || state->vt != VT_I4)
            return standard;
        state->lVal &= ~(STATE_SYSTEM_CHECKED | STATE_SYSTEM_FOCUSABLE);
        if (facts_.Checked())
            state->lVal |= STATE_SYSTEM_CHECKED;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override
    {
        if (!IsSelf(child) || facts_.Description.empty())
            return standard_->get_accDescription(child, text);
        return GiveString(facts_.Description, text);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        if (!IsSelf(child) || facts_.DefaultAction.empty())
            return standard_->get_accDefaultAction(child, action);
        return GiveString(facts_.DefaultAction, action);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        if (!IsSelf(child) || !facts_.DoDefaultAction)
            return standard_->accDoDefaultAction(child);
        // The action runs within the client's call, which reports success whatever came of it, as
        // the callback returns nothing.
        facts_.DoDefaultAction();
        return S_OK;
    }
    // Children 1 to N in reading order, each its window's own object; no
    // IEnumVARIANT, so AccessibleChildren asks for them one by one.
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override
    {
        // Elements take precedence over child windows when the facts give both.
        if (facts_.ItemCount && count) {
            *count = facts_.ItemCount();
            return S_OK;
        }
        if (!facts_.Children)
            return standard_->get_accChildCount(count);
        if (!count)
            return E_POINTER;
        *count = LONG(facts_.Children().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        if (IsItem(child, facts_)) {
            if (!object)
                return E_POINTER;
            *object = nullptr;
            return S_FALSE; // an element: its parent answers for it
        }
        if (!facts_.Children)
            return standard_->get_accChild(child, object);
        const std::vector<HWND> children = facts_.Children();
        // Child numbers start at 1 and are checked against a list fetched for this call. With 3
        // windows, 3 means index 2, while 0 and 4 are refused.
        if (child.vt != VT_I4 || child.lVal < 1 || std::size_t(child.lVal) > children.size())
            return E_INVALIDARG;
        return ChildObject(children[std::size_t(child.lVal) - 1], object);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        if (!facts_.Children)
            return standard_->accNavigate(direction, start, end);
        if (!end)
            return E_POINTER;
        const std::vector<HWND> children = facts_.Children();
        const LONG count = LONG(children.size());
        // May land outside 1 to count on purpose; the range test below turns that into "no child".
        // With 3 children, next from 3 gives 4 and previous from 1 gives 0; with none, the last
        // child is 0.
        LONG to = 0; // the child reached, counting from 1
        if (IsSelf(start) && direction == NAVDIR_FIRSTCHILD)
            to = 1;
        else if (IsSelf(start) && direction == NAVDIR_LASTCHILD)
            to = count;
        else if (start.vt == VT_I4 && start.lVal >= 1 && start.lVal <= count && direction == NAVDIR_NEXT)
            to = start.lVal + 1;
        else if (start.vt == VT_I4 && start.lVal >= 1 && start.lVal <= count && direction == NAVDIR_PREVIOUS)
            to = start.lVal - 1;
        else
            return standard_->accNavigate(direction, start, end);
        end->vt = VT_EMPTY; // VariantInit's whole work, without oleaut32
        if (to < 1 || to > count)
            return S_FALSE; // no child there
        IDispatch* object = nullptr;
        const HRESULT got = ChildObject(children[std::size_t(to) - 1], &object);
        if (FAILED(got))
            return got;
        // Set only once the object is in hand, so a failure leaves `end` empty. The reference that
        // ChildObject obtained passes to the caller.
        end->vt = VT_DISPATCH;
        end->pdispVal = object;
        return S_OK;
    }

    // IAccessible: the standard object's
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override
    {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override
    {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        if (IsItem(child, facts_) && facts_.ItemLocation) {
            RECT place{};
            if (!left || !top || !width || !height)
                return E_INVALIDARG;
            // The callback gives screen edges, while the client wants a corner and a size: left 10
            // and right 110 become left 10 and width 100. The outputs stay untouched when the item
            // has no place.
            if (!facts_.ItemLocation(child.lVal, place))
                return S_FALSE;
            *left = place.left;
            *top = place.top;
            *width = place.right - place.left;
            *height = place.bottom - place.top;
            return S_OK;
        }
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override
    {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override
    {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return standard_->put_accValue(child, value);
    }

private:
    // Private, so that the object can end only through Release and never by a delete or on the
    // stack elsewhere.
    ~AccessibleProxy() { standard_->Release(); }

    // Starts at 1 for the creator, which must call Release once it has passed the object on.
    std::atomic<ULONG> references_{1};
    IAccessible* standard_;
    AccessibleFacts facts_;
};

} // namespace

LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, const AccessibleFacts& facts)
{
    // Object ids are 32 bits wide and OBJID_CLIENT is negative. On 64-bit Windows the upper half
    // of lParam may be zeros instead of the sign, so only the lower half is compared.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT)
        return 0;
    const AccessibilityCalls* calls = AccessibilityCalls::Get();
    IAccessible* standard = nullptr;
    if (!calls || FAILED(calls->CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible,
                                                          reinterpret_cast<void**>(&standard))))
        return 0;
    // From here on the proxy owns `standard`, which must not be released separately.
    auto* proxy = new AccessibleProxy(standard, facts);
    const LRESULT answer = calls->LresultFromObject(IID_IAccessible, wParam, proxy);
    proxy->Release(); // LresultFromObject holds its own reference
    return answer;
}

} // namespace win
