#pragma once

#include "panels/PanelImage.h"
#include "panels/XControlBaseComponent.h"

/**
    The panel control a user presses: push (action) buttons that send the
    control's value field, toggle buttons that switch between off and on, and
    momentary ON/OFF buttons with a minimum on-hold time and a repeat time.
    Thirteen kinds (BUTTON_TYPE) choose the family and the look: plain,
    colour, round colour, image and custom; 0 means no kind.

    Action kinds 1, 2, 3, 7, 9; toggle kinds 4, 5, 6, 8, 10; momentary kinds
    11, 12, 13; image kinds 7 (off image only), 8 and 12. Action kinds always
    send (force send); the value field is their action value and is unset
    (-1) for the other families.

    Saved after the control's attributes: BUTTON_TEXT, BUTTON_ON_TEXT,
    BUTTON_OFF_COLOR, the image names and data of image kinds (no data for a
    name that an embedded resource has), IMG_SYS and ON_IMG_SYS, BUTTON_TYPE,
    REVERSE, the hold time above 50 and the repeat time above 0; with the
    definition details NAME (the on label) and DEF_NAME. A file without a kind
    takes it from DEF_NAME. The images' reload flags are not saved.

    Owned by its panel container; message thread only. Failures: a false
    result with a log line or, for image files, a message for the user.
*/
class XControlButtonComponent : public XControlBaseComponent
{
public:
    enum Family
    {
        noFamily,
        actionFamily,
        toggleFamily,
        momentaryFamily
    };

    /** The shortest on-hold time of a momentary button, in milliseconds. */
    static constexpr int minimumHoldTime = 50;

    XControlButtonComponent();
    ~XControlButtonComponent() override;

    //==============================================================================
    /** The button's defaults (kind 1), then the control's; the button always
        sends and starts unavailable. The image bytes are kept. */
    void XobjectInitialize() override;

    /** The control's copy; then, into a button, every button field but the
        definition name. Another target is logged. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport, bool definitionDetails) const override;

    /** The kind a file without BUTTON_TYPE derives from the name, changed
        as the property sheet changes it (the action value follows). */
    void takeKindFromDefinition() override;

    /** The control's rows, then the kind, the labels or image names of the
        kind, invert, the action value of action kinds, the off colour, the
        momentary times; the object colour row is withdrawn for kinds 1 and 4. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The script entry (web kind, the control's fields, images, labels,
        action value or toggle fields) and, for kinds 1 to 13, the markup;
        false, logged and before anything is written, when checkWebExport
        fails. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    /** Fails for a bound action button whose action value lies outside the
        effective range of its parameter (an unset action value, -1, on a 0..1
        parameter among them): pressed in a browser, it would write that value
        to the device. The reason gives the value and the range. */
    juce::Result checkWebExport() override;

    //==============================================================================
    // Images.

    /** Registers both images with the panel push's image list (see PanelImage). */
    bool XassignPanelImageID (XHalvoranPanelImageConfig& panelImages, int& errorFlag, juce::String& errorText) override;

    /** Loads the off (first) or on (second) image by its name: a file, a file
        in the application data folder, or an embedded resource. */
    bool XloadFirstImage (juce::String& errorText);
    bool XloadSecondImage (juce::String& errorText);

    /** Reads one image file into the off or on image's bytes. */
    bool XloadFirstImageFile (const juce::String& path, juce::String& errorText);
    bool XloadSecondImageFile (const juce::String& path, juce::String& errorText);

    //==============================================================================
    static Family getFamily (int buttonKind) noexcept;
    static bool isImageKind (int buttonKind) noexcept    { return buttonKind == 7 || buttonKind == 8 || buttonKind == 12; }

    /** Kinds whose on image counts: 8 and 12. */
    static bool hasOnImage (int buttonKind) noexcept     { return buttonKind == 8 || buttonKind == 12; }

    int getButtonKind() const noexcept                   { return kind; }
    const juce::String& getOffLabel() const noexcept     { return offLabel; }
    const juce::String& getOnLabel() const noexcept      { return onLabel; }
    const juce::String& getOffColour() const noexcept    { return offColour; }
    const PanelImage& getOffImage() const noexcept       { return offImage; }
    const PanelImage& getOnImage() const noexcept        { return onImage; }
    PanelImage& getOffImage() noexcept                   { return offImage; }
    PanelImage& getOnImage() noexcept                    { return onImage; }
    bool isInverted() const noexcept                     { return invert; }
    int getMinimumHoldTime() const noexcept              { return holdTime; }
    int getRepeatTime() const noexcept                   { return repeatTime; }
    const juce::String& getDefinitionName() const noexcept { return definitionName; }

private:
    void resetButtonFields();
    bool changeKind (int newKind);

    int kind = 1;
    juce::String offLabel;
    juce::String onLabel;
    juce::String offColour;
    PanelImage offImage;
    PanelImage onImage;
    bool invert = false;
    int holdTime = minimumHoldTime;
    int repeatTime = 0;
    juce::String definitionName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlButtonComponent)
};
