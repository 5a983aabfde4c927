#pragma once

#include "model/XLink.h"

/**
    A cable of the system view, from an output or in/out connector of one
    device or system component to an input or in/out connector of another:
    a link with the cable's identifier, type, length, description and colour.
    They show in the property sheet (rows 34, 38, 39, 40, 41), in the cable
    lines of the bill of material and as a yellow label at the cable's start
    in the drawing. The plain class (type 90002) writes no element name of
    its own; the eleven kinds below, one per connector kind, do.

    Saved (after the link's attributes), each only when not empty and entity
    encoded: CABLE, CABLE_TYPE, CABLE_LENGTH, CABLE_DESC, CABLE_COLOR. An
    empty colour stands for the default one (0xFF2020A0 in the drawing).

    Owned by its source point; message thread only. Failures are logged at
    XlogError and answered with false.
*/
class XSystemLink : public XLink
{
public:
    static constexpr int typeID = 90002;

    /** Property rows of the cable texts. */
    static constexpr int cableIDRow = 34;
    static constexpr int cableTypeRow = 38;
    static constexpr int cableLengthRow = 39;
    static constexpr int cableDescriptionRow = 40;
    static constexpr int cableColourRow = 41;

    /** The colour a cable without a colour of its own is drawn in. */
    static constexpr juce::uint32 defaultCableColour = 0xFF2020A0;

    XSystemLink();

    //==============================================================================
    /** The five texts emptied, then the link's reset. */
    void XobjectInitialize() override;

    /** The link's copy, then the five texts (a target that is no system link is logged). */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The link's rows; when they succeed, the five texts, read-only without
        the first permission. The link's answer. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The link's rows first; rows 34 and 38 to 41 set a text ("DEFAULT" or
        "TransparentBlack" as colour stores the empty one) and mark the link
        modified (true). Other rows: false. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The path in the cable's colour; then, when there is a cable type or
        identifier, the label ("Type ID:7", "ID:7" or "Type") in a yellow box
        at the height of the path's start, 2 units beside it on the side the
        path leaves to. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** Fills the cable texts of the entry its destination point made, then
        numbers it as a component does and sets added. A null entry logs
        "XSystemLink::XfillBOMList: null bomData" and does nothing else. */
    void XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                       juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                       int& equipmentCounter, int& cableCounter) override;

    //==============================================================================
    const juce::String& getCableID() const noexcept            { return cableID; }
    const juce::String& getCableType() const noexcept          { return cableType; }
    const juce::String& getCableLength() const noexcept        { return cableLength; }
    const juce::String& getCableDescription() const noexcept   { return cableDescription; }
    const juce::String& getCableColour() const noexcept        { return cableColour; }

    /** The text of the label drawn beside the cable; empty for none. */
    juce::String getDrawingLabel() const;

private:
    juce::String cableID;
    juce::String cableType;
    juce::String cableLength;
    juce::String cableDescription;
    juce::String cableColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSystemLink)
};

//==============================================================================
/** A system-view cable that writes its kind's element: a line break, "<" and
    the name, the attributes, ">", a line break, "</", the name and ">". */
class SystemLinkKind : public XSystemLink
{
public:
    /** The kind's element name (a constant of XObjectXMLNames::Elements). */
    explicit SystemLinkKind (const char* elementName);

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    const char* getElementName() const noexcept   { return element; }

private:
    const char* element;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemLinkKind)
};

/** Dante network audio cables (290002, "NA_LNK"). */
class XSystemNetworkAudioLink final : public SystemLinkKind
{
public:
    static constexpr int typeID = 290002;
    XSystemNetworkAudioLink();

    /** Where the cable's signal comes from: when its source is a network
        audio point, that point's label (its base label when the label is
        empty) and the Dante name of the discovered device its owning device
        is mapped to (empty when the owner is no device or is not attached);
        both empty otherwise. */
    void XgetSourceDanteChannel (juce::String& deviceName, juce::String& channelName) const;
};

/** Network logic cables (290003, "NL_LNK"). */
class XSystemNetworkLogicLink final : public SystemLinkKind
{
public:
    static constexpr int typeID = 290003;
    XSystemNetworkLogicLink();

    /** When the source is a network logic point of a device: that device's
        mapped key and the point's number within its kind; else 0 and 0. */
    void XgetSourceDeviceChannel (juce::uint64& deviceKey, int& channel) const;
};

/** Analog audio cables (290004, "SA_LNK"). */
class XSystemAudioLink final : public SystemLinkKind
{
public:
    static constexpr int typeID = 290004;
    XSystemAudioLink();
};

/** Logic cables (290005, "SL_LNK"). */
class XSystemLogicLink final : public SystemLinkKind
{
public:
    static constexpr int typeID = 290005;
    XSystemLogicLink();
};

/** Network control cables (290007, "NC_LNK"). */
class XSystemNetworkControlLink final : public SystemLinkKind
{
public:
    static constexpr int typeID = 290007;
    XSystemNetworkControlLink();

    /** As XSystemNetworkLogicLink::XgetSourceDeviceChannel, for network control points. */
    void XgetSourceDeviceChannel (juce::uint64& deviceKey, int& channel) const;
};

/** Control cables (290008, "SC_LNK"). */
class XSystemControlLink final : public SystemLinkKind
{
public:
    static constexpr int typeID = 290008;
    XSystemControlLink();
};

/** Ethernet cables (290009, "SE_LNK"). */
class XSystemEthernetLink final : public SystemLinkKind
{
public:
    static constexpr int typeID = 290009;
    XSystemEthernetLink();
};

/** RS-232 cables (290010, "S232_LNK"). */
class XSystemRS232Link final : public SystemLinkKind
{
public:
    static constexpr int typeID = 290010;
    XSystemRS232Link();
};

/** RS-485 cables (290011, "S485_LNK"). */
class XSystemRS485Link final : public SystemLinkKind
{
public:
    static constexpr int typeID = 290011;
    XSystemRS485Link();
};

/** Potentiometer cables (290012, "SPOT_LNK"). */
class XSystemPotLink final : public SystemLinkKind
{
public:
    static constexpr int typeID = 290012;
    XSystemPotLink();
};

/**
    One Dante route of the Dante connection view (290013, "DD_LNK"): never
    edited by hand (non-editable from its initialisation) and never cloned.
    The view asks for its removal when the user releases the mouse on it.
*/
class XSystemDanteConnectionDetailLink final : public SystemLinkKind
{
public:
    static constexpr int typeID = 290013;
    XSystemDanteConnectionDetailLink();

    /** No removal asked for; the link's reset; then non-editable. */
    void XobjectInitialize() override;

    /** Logs "XSystemDanteConnectionDetailLink::XobjectClone: Does NOT support
        object clone for Dante Connection Detail Link!" and copies nothing. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** Notes that the user asked to remove the route and posts a change message. */
    void XrequestRemove();
    bool XisRemoveRequested() const noexcept    { return removeRequested; }

private:
    bool removeRequested = false;
};
