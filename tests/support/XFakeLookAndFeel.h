#pragma once

#include "foundation/XSystemLookAndFeel.h"

#include <utility>
#include <vector>

/**
    A look-and-feel for tests of the settings' font handling: a fixed list of
    installed typefaces and of preferred (typeface, size) candidates, tried in
    order, and the face it draws with while none is current; it records the
    size scales it was asked to apply.
*/
class XFakeLookAndFeel final : public XSystemLookAndFeel
{
public:
    XFakeLookAndFeel (juce::StringArray installed, std::vector<std::pair<juce::String, int>> preferred)
        : installedTypefaces (std::move (installed)), preferredFonts (std::move (preferred)) {}

    juce::String XgetCurrentTypefaceName() const override { return currentName; }
    juce::String getTypefaceNameInUse() const override    { return currentName.isNotEmpty() ? currentName : systemFaceName; }
    int XgetFontSizeSetting() const override              { return currentSize; }

    bool xpickPerferredFonts() override
    {
        for (const auto& [name, size] : preferredFonts)
        {
            if (installedTypefaces.contains (name))
            {
                currentName = name;
                XsetFontSizeScale (size);
                return true;
            }
        }

        return false;
    }

    bool XsetDefaultFontTypeFaceName (const juce::String& name) override
    {
        if (! installedTypefaces.contains (name))
            return false;

        currentName = name;
        return true;
    }

    void XsetFontSizeScale (int size) override
    {
        currentSize = size;
        appliedSizes.push_back (size);
    }

    juce::StringArray installedTypefaces;
    std::vector<std::pair<juce::String, int>> preferredFonts;
    juce::String currentName;
    juce::String systemFaceName { "System Face" };
    int currentSize = 1;
    std::vector<int> appliedSizes;
};
