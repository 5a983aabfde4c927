#pragma once

#include "model/DeviceRemapTables.h"
#include "model/XExpandableComponent.h"

#include <functional>

class XHalvoranMiniPanelConfig;
class XHalvoranPanelImageConfig;

/**
    An expandable component that the user can drag and drop on a panel: the
    editors recognise draggable objects by this class. Panel controls and
    drawing items derive from it.

    Its fields, XML and behaviour are those of XExpandableComponent. It adds
    the operations by which a panel container drives the controls among its
    children without knowing their classes: re-addressing their bound DSP
    parameters and writing mini-panel records. Drawing items keep the neutral
    answers given here; the panel controls replace them.

    Owned by its panel container; message thread only.
*/
class XDragableComponent : public XExpandableComponent
{
public:
    XDragableComponent() = default;

    /** Re-addresses the DSP parameters the component is bound to through the
        tables of a project pass. Nothing here (component slot 33). */
    virtual void XremapDSPParameterIDs (const DeviceRemapTables& tables)
    {
        juce::ignoreUnused (tables);
    }

    /** True for the controls of mini panels, which write themselves into the
        mini panel's image. */
    virtual bool isMiniPanelControl() const noexcept     { return false; }

    /** Appends the component's records to the image at its used length; the
        device keys (distinct, of the DSP devices) serve controls bound to all
        devices. A mini-panel control answers false when the image overflowed;
        nothing is written here and the answer is true. */
    virtual bool XwriteMiniPanelRecords (const juce::Array<juce::uint64>& dspDeviceKeys,
                                         XHalvoranMiniPanelConfig& image)
    {
        juce::ignoreUnused (dspDeviceKeys, image);
        return true;
    }

    /** Registers the component's picture with the image list of a panel
        push and takes the name the list answers; false, with a text added to
        the error text, stops the push. Components without a picture keep
        this answer: true, nothing registered. */
    virtual bool XassignPanelImageID (XHalvoranPanelImageConfig& panelImages, int& errorFlag, juce::String& errorText)
    {
        juce::ignoreUnused (panelImages, errorFlag, errorText);
        return true;
    }

    /** The container kinds, as bits, that the component may be placed in (bit
        0 project, 1 DSP schematic, 3 touch panel, 4 PC panel, 6 web panel, 7
        rack control panel, 8 control schematic). Not saved. */
    int getContainerKindMask() const noexcept               { return containerKindMask; }

protected:
    /** The id of the component's web page elements: "X_" and the component identifier. */
    juce::String getWebObjectName() const;

    /** Writes the component's entry of the web-panel script and its page
        markup: the entry's head with the next object number (the counter
        advances) and the object type, then the fields its base classes write
        (writeBaseFields), the class's own fields and the entry's end, then the
        markup. Without either stream only writeBaseFields is asked (the
        sizable base logs the refusal). False at the first failed write. */
    bool writeWebEntry (juce::OutputStream* pageStream, juce::OutputStream* scriptStream, int& objectCounter,
                        const juce::String& objectType, const std::function<bool()>& writeBaseFields,
                        const juce::String& ownFields, const juce::String& pageMarkup);

    /** Adds kinds to the mask; the initialisation of each class adds its own. */
    void addContainerKinds (int kinds) noexcept             { containerKindMask |= kinds; }

private:
    int containerKindMask = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDragableComponent)
};
