#pragma once

#include "containers/XProjectPresetContainerListener.h"
#include "panels/XControlBaseComponent.h"

/**
    The panel button that recalls a project preset: bound to the own-device
    parameter that recalls presets, its widget writes the preset number as
    the control's value on every press (the button always sends). It keeps
    the preset's name up to date from the project's preset list, which it
    listens to from its initialisation on when it lies in a project.

    Saved after the control's attributes: PRESET_NAME (when not empty,
    entity-encoded) and PRESET_ID (always; a file's number is kept to 16 bits,
    1000 when absent: no preset). The sheet shows no range rows.

    Owned by its panel container; message thread only. The preset list may go
    before the button: the button then forgets it. An unbound button makes
    its page's web export fail; a clone into another class is logged.
*/
class XControlPresetButtonComponent : public XControlBaseComponent,
                                      public XProjectPresetContainerListener
{
public:
    /** The preset number of no preset. */
    static constexpr juce::uint16 noPreset = 1000;

    XControlPresetButtonComponent();
    ~XControlPresetButtonComponent() override;

    /** The control's defaults, 80 x 40, unavailable, always sending, no
        preset; then listens to the preset list of the project above it. */
    void XobjectInitialize() override;

    /** The control's copy; then, into a preset button, the preset's number
        and name. Another target is logged. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport, bool definitionDetails) const override;

    /** Room for the preset's number in the corner: 30 x 20. */
    juce::Point<int> getSmallestSize() const override;

    /** The control's rows without the range rows 23, 24 and 25. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The script entry (devices of a to-all-devices button, preset number
        and name) and the markup; false, logged, when checkWebExport fails. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    /** Fails without a bound parameter: pressed, the button would recall no
        preset ("The control is not bound to a parameter."). */
    juce::Result checkWebExport() override;

    /** The name anew from the list (empty without one), then an asynchronous
        change message for the widget. */
    void XpresetsChanged (XProjectPresetContainer* container) override;

    void XcomponentDestroyed (XComponent* component) override;

    juce::uint16 getPresetNumber() const noexcept           { return presetNumber; }
    const juce::String& getPresetName() const noexcept      { return presetName; }
    void setPresetNumber (juce::uint16 number) noexcept     { presetNumber = number; }
    void setPresetName (const juce::String& name)           { presetName = name; }

    /** The preset list listened to; null when there is none. */
    XProjectPresetContainer* getPresetList() const noexcept { return presetList; }

private:
    void listenTo (XProjectPresetContainer* list);

    juce::String presetName;
    juce::uint16 presetNumber = noPreset;
    XProjectPresetContainer* presetList = nullptr;

    // The list as a component, taken while it lives: its destruction names it so.
    XComponent* presetListIdentity = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlPresetButtonComponent)
};
