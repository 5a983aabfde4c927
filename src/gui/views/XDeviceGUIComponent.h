#pragma once

#include "gui/canvas/XGUICardConnectivityComponent.h"

#include <vector>

class DiscoveredDevice;
class XBaseDevice;

/**
    The block of a project device on the system view, and the base of the
    family blocks: a light grey box with the device's picture, name, option
    card slots and pins, between 100 x 70 (more when its pins need it) and
    300 x 800.

    At its bottom it shows the mapping state of a device that can be mapped
    (config map): "Mac : " and the MAC of the physical device it is mapped
    to, or "Not Mapped", in which case the block is drawn greyed and
    translucent; and of a device with a control IP address (control map):
    "Control IP : " and the address, or "Not Defined", 10 pixels above the
    MAC line when there is one, the block then 10 pixels taller at least.
    A mapped key whose physical device is not registered counts as not
    mapped. The state is read from the device at each paint; nothing shows
    while the block moves.

    Its popup menu in design mode ends with copy, delete and the two
    stacking moves, each passed to the listeners as a request. The families
    put their own items first and may offer the physical devices they pick
    as the "Map Physical Device ..." submenu, which maps and unmaps the
    device through the device itself (mapping is no undo step). A physical
    device that another device beside it is mapped to is not taken: a
    warning names that device.

    Made by the factory (GUI type 400000; the families 400001 to 400013)
    with the project device as its model; a model that is no device gets the
    base items only. Message thread only.
*/
class XDeviceGUIComponent : public XGUICardConnectivityComponent
{
public:
    static constexpr int typeID = 400000;

    /** Items of the mapping submenu: candidate i is firstCandidateItem + i. */
    enum MappingItem
    {
        noDeviceItem = 1000,
        firstCandidateItem = 1000001
    };

    explicit XDeviceGUIComponent (XComponent* dataModel);

    //==============================================================================
    /** Room for the control IP line, the card connectivity initialisation,
        black pin labels, the device's picture, a black border and the light
        grey fill; the mapping state shows from now on. */
    void XobjectInitialize() override;

    /** "Copy", "Delete", a separator, "Move to Top", "Move to Back"; none in
        operating mode or when not editable. True either way. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;

    /** The four items as requests to every listener; other ids go to the base. */
    void XperformPopupAction (int itemID) override;

    /** Room for the control IP line, then the connectivity component's reading. */
    void XobtainDataFromModel() override;

    //==============================================================================
    /** One text line of the mapping state, as the block paints it. */
    struct MappingLine
    {
        juce::String text;
        juce::Colour colour;
        juce::Rectangle<int> area;
    };

    /** The lines the block paints now, bottom first: none for a model that
        is no device. */
    std::vector<MappingLine> getMappingLines() const;

    /** Whether the device is mapped to a registered physical device (false
        without a device, or while the mapping look is off). */
    bool isShownMapped() const;

    /** The greyed look of a device that needs mapping, the card connectivity
        paint, then the mapping lines. */
    void paint (juce::Graphics& g) override;

    /** The model as a project device, or null. */
    XBaseDevice* getDeviceModel() const;

    /** The MAC text of a physical device ("00-1D-C1-22-33-44"; empty without). */
    static juce::String macTextOf (const DiscoveredDevice& device);

protected:
    /** Builds the mapping submenu of a device with a config map from the keys
        a family offers, in the registry's order, and remembers them for the
        choice: one entry per registered device (name, " (" model ")" when
        asked for, " <" MAC ">", " [OFF]" when offline), ticked when it is the
        mapped one; a key no longer registered keeps its id but gets no entry.
        No key: the disabled "No Device Available!" (1000). Without a config
        map the menu is left as it is. With onlyWhileResolved the mapped key
        counts only while its physical device is attached. */
    void addMappingSubmenu (juce::PopupMenu& menu, const juce::Array<juce::uint64>& candidateKeys,
                            bool showModel, bool onlyWhileResolved);

    /** The entries of that submenu put into the one given (a family that
        nests it under another title); false, nothing added, without a
        config map. */
    bool fillMappingSubmenu (juce::PopupMenu& submenu, const juce::Array<juce::uint64>& candidateKeys,
                             bool showModel, bool onlyWhileResolved);

    /** Whether a candidate's installed option cards can run the design; a
        family that checks cards overrides it. A candidate that cannot reads
        name " <" MAC "> " ("[OFF] ") and the card warning. True here. */
    virtual bool candidateCardsMatch (const DiscoveredDevice& candidate) const;

    /** Whether candidate i of the last submenu built passed the card check
        (false for a candidate no longer registered or out of range). */
    bool candidateMatchedCards (int index) const;

    /** Carries out a mapping item of the last submenu built: the mapped
        candidate unmaps, another maps unless another device of the project
        is mapped to it (a warning names that one), then a repaint; an index past the
        candidates logs the family's "<family>->XperformPopupAction Unable to
        map device : " line, 1000 its "ID pressed : 1000" line. False for
        other ids. */
    bool performMappingItem (int itemID, const juce::String& familyName, bool onlyWhileResolved);

    /** Room that a family reserves at the bottom for its own buttons. */
    int extraBottomHeight = 0;

    /** Set at initialisation: the paint greys an unmapped block. A family
        whose view never maps clears it, and then the block counts as not
        mapped. */
    bool mappingLook = false;

private:
    void updateExtraHeight();
    bool isCandidateMapped (const XBaseDevice& device, juce::uint64 key, bool onlyWhileResolved) const;

    /** The other device of the container that holds the device mapped to the key; null when none is. */
    static const XBaseDevice* findOtherDeviceMappedTo (const XBaseDevice& device, juce::uint64 key);

    juce::Array<juce::uint64> mappingCandidates;
    juce::Array<bool> cardMatchFlags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceGUIComponent)
};
