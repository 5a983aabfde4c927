#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/**
    What the settings record needs of the application's look-and-feel, whose
    class belongs to the application shell above the foundation: its current
    font and the ways to change it. The shell registers a factory for its
    look-and-feel (XSystemSettings::XsetLookAndFeelFactory); the settings
    record creates and owns the object.

    Message thread only.
*/
class XSystemLookAndFeel
{
public:
    virtual ~XSystemLookAndFeel() = default;

    /** The current default typeface name (empty: the system's default font). */
    virtual juce::String XgetCurrentTypefaceName() const = 0;

    /** The typeface fonts without a name of their own are drawn with: the
        current default, or the system's default font's own name when none
        was chosen. */
    virtual juce::String getTypefaceNameInUse() const = 0;

    /** The current font-size setting, 0-5. */
    virtual int XgetFontSizeSetting() const = 0;

    /** Tries the current language's preferred typefaces in order and makes the
        first installed one current, with its font-size setting. False, and no
        change, when none is installed. */
    virtual bool xpickPerferredFonts() = 0;

    /** Makes an installed typeface the default; false, and no change, when it
        is not installed. */
    virtual bool XsetDefaultFontTypeFaceName (const juce::String& typefaceName) = 0;

    /** Stores a font-size setting and scales the shared font heights by it. */
    virtual void XsetFontSizeScale (int fontSizeSetting) = 0;

    using Factory = std::function<std::unique_ptr<XSystemLookAndFeel>()>;
};
