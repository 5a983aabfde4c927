#pragma once

#include "foundation/XSystemLookAndFeel.h"
#include "gui/widgets/TextFitting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/**
    The application's look-and-feel: the framework's V3 look with a default
    font face chosen per interface language and a font-size setting that
    scales the six shared font heights every screen builds its fonts from,
    and the fonts of buttons, menus and combo boxes with them. It changes no
    colours. Labels and buttons draw their texts by the one fitting rule of
    TextFitting: a smaller font before an ellipsis, never a squeezed or
    silently cut text.

    One instance exists; the settings record creates and owns it, and the
    Console makes it the framework's default. The scale and the heights are
    shared by the process and outlive the instance: fonts made afterwards
    follow a new scale, fonts made before keep their height. Message thread only.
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
    juce::String getTypefaceNameInUse() const override;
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
    int XgetFontSize() const                            { return fontSizeSetting; }
    juce::String XgetDefaultFontTypeFaceName() const    { return XgetCurrentTypefaceName(); }
    const juce::StringArray& XgetFontList() const       { return installedTypefaces; }
    static float XgetFontSizeScale()                    { return fontSizeScale; }

    /** The normal height (15) at a size setting, changing nothing: 19.5, 15,
        13.5, 12, 18 and 16.5 for 0-5, and 13.5 for any other setting. */
    static float XgetFontHeightForSize (int fontSizeSetting);

    //==============================================================================
    /** The V2 button font for the button height times the scale. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    /** Never narrower than 40, so a one-letter menu still makes a target. */
    int getMenuBarItemWidth (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;

    /** The title of an open menu in the highlight colours; the title under the
        pointer only tinted, so that it never looks like a menu that is open. */
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;

    /** How much of the highlight colour tints the title under the pointer. */
    static constexpr float menuTitleTintAlpha = 0.18f;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    /** A caption on one line while the bar has room for all of them; on a bar
        too narrow for that, the narrowest width that holds the caption in two
        lines broken at blanks, so no caption loses letters. */
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;

    //==============================================================================
    /** The framework's message box, its icon kept in the column left of the
        text rather than reaching under the first lines. */
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    /** Where a label, a text button or a toggle button drawn by this look puts
        its text; nothing for other components and for components drawn by
        another look. Tooltips and layout checks read it. */
    static std::optional<TextFitting::Layout> findTextLayout (juce::Component&);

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
    TextFitting::Layout layOutLabelText (juce::Label&);
    TextFitting::Layout layOutButtonText (juce::TextButton&);
    TextFitting::Layout layOutToggleText (juce::ToggleButton&);
    void makeDefaultTypeface (const juce::String& typefaceName);

    juce::StringArray installedTypefaces;
    juce::String defaultTypefaceName;
    int fontSizeSetting = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XLookAndFeel)
};
