#pragma once

#include "foundation/XSystemLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The application's look-and-feel: the framework's V3 look with a default
    font face chosen per interface language and a font-size setting that
    scales the six shared font heights every screen builds its fonts from.

    One instance exists; the settings record creates and owns it, and the
    Console makes it the framework's default. Message thread only.
*/
class XLookAndFeel : public juce::LookAndFeel_V3,
                     public XSystemLookAndFeel
{
public:
    /** Lists the faces installed on this machine, then picks the current
        language's preferred face (logging a warning when none is installed). */
    XLookAndFeel();

    /** The same with a given list of installed faces. */
    explicit XLookAndFeel (juce::StringArray installedTypefaces);

    //==============================================================================
    juce::String XgetCurrentTypefaceName() const override { return defaultTypefaceName; }
    int XgetFontSizeSetting() const override              { return fontSizeSetting; }

    /** Makes the first installed preferred face of the current language the
        default, with its size setting; false when none is installed. */
    bool xpickPerferredFonts() override;

    /** Makes an installed face the default; false when it is not installed. */
    bool XsetDefaultFontTypeFaceName (const juce::String& typefaceName) override;

    /** Stores the size setting; 0-5 select the scales 1.3, 1.0, 0.9, 0.8, 1.2
        and 1.1 (any other value keeps the scale); the shared heights follow. */
    void XsetFontSizeScale (int fontSizeSetting) override;

    //==============================================================================
    /** Shared by the whole process: the scale and the six heights it gives. */
    static inline float fontSizeScale = 1.0f;
    static inline float fontHeightHuge = 30.0f;
    static inline float fontHeightLarge = 18.0f;
    static inline float fontHeightNormal = 15.0f;
    static inline float fontHeightSmall = 12.0f;
    static inline float fontHeightSmaller = 11.0f;
    static inline float fontHeightTiny = 10.0f;

private:
    void makeDefaultTypeface (const juce::String& typefaceName);

    juce::StringArray installedTypefaces;
    juce::String defaultTypefaceName;
    int fontSizeSetting = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XLookAndFeel)
};
