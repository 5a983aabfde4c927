/*
 * Keeps one atomic pointer to the registered lookup and hands out a shared object with empty texts
 * while that pointer is null, so callers can use the returned reference without a null check.
 */
#include "foundation/XTextLookup.h"

#include <atomic>

namespace
{
    class EmptyTextLookup final : public XTextLookup
    {
    public:
        const juce::String& XgetMessageText (int) const noexcept override { return empty; }
        const juce::String& XgetGUIText (int) const noexcept override     { return empty; }
        void XsetTextLanguages (int) noexcept override {}

    private:
        const juce::String empty;
    };

    EmptyTextLookup& emptyLookup()
    {
        // Built on first use, so it also serves calls from other static initialisers.
        static EmptyTextLookup lookup;
        return lookup;
    }

    std::atomic<XTextLookup*> registered { nullptr };
}

void XTextLookup::XsetInstance (XTextLookup* lookup) noexcept
{
    registered.store (lookup);
}

XTextLookup& XTextLookup::XgetInstance() noexcept
{
    if (auto* lookup = registered.load())
        return *lookup;

    return emptyLookup();
}
