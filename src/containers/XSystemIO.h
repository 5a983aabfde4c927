#pragma once

#include "model/XIO.h"

/**
    A connector of a device or a system component on the system view: an IO
    point whose links are system-view cables (XSystemLink). The plain class
    (type 80002) writes no element name of its own; the eleven kinds below
    are what devices and system components carry.

    Owned by its component; message thread only.
*/
class XSystemIO : public XIO
{
public:
    static constexpr int typeID = 80002;
    static constexpr int linkTypeID = 90002;

    XSystemIO();

    /** 90002: the plain system-view link. */
    int XgetLinkObjectID() const override;

    /** Where an input's network signal comes from, through its input link:
        the Dante device and channel names of a network audio cable, the
        mapped key of the source device and the channel of a network logic
        or network control cable. Empty texts, or 0 and 0, when the point is
        no input or its link is of another kind. */
    void XgetNetworkAudioLabel (juce::String& deviceName, juce::String& channelName) const;
    void XgetNetworkLogicSource (juce::uint64& deviceKey, int& channel) const;
    void XgetNetworkControlSource (juce::uint64& deviceKey, int& channel) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSystemIO)
};

//==============================================================================
/** What sets one kind of system-view connector apart: its IO kind code, the
    element names of its points and links, the link class it makes, whether its
    end tag starts on a line of its own, and the symbol it draws. */
struct SystemIOKindDescription
{
    enum class Symbol
    {
        none,           ///< only the label
        block,          ///< a 13 x 6 rectangle
        arrow,          ///< a 13 x 6 triangle: pointing right on inputs, left on outputs
        control,        ///< a 9 x 6 rectangle with a 4 x 6 triangle: at its right on inputs, its left on outputs
        image           ///< the picture, 13 wide
    };

    const char* className;
    int pointType;
    const char* inputElement;
    const char* outputElement;
    const char* inOutElement;
    const char* linkElement;
    bool endTagOnNewLine;
    Symbol symbol;
    juce::uint32 connectedColour;
    juce::uint32 unconnectedColour;
    const char* imageName;
};

/**
    The base of the eleven system-view connector kinds (SystemIOKindDescription).

    It starts as its kind's IO kind code and makes links of class 290000 plus
    that code. Saved as the element its kind names for its direction ("SA_IN",
    "SA_OUT", "SA_INOUT"): the point's attributes and the elements of the
    links that leave it; the end tag follows directly ("</SA_OUT>"), or on a
    new line for the network kinds. Loading reads, on outputs and in/out
    points, the link elements of its kind ("SA_LNK"); a link element whose
    DEF_ID names any class but the kind's link class fails the load, as do a
    link that cannot be made or read and one the point refuses (logged with
    the class name and "::XloadXML: Error Adding OLD Link."). Drawn as the
    label, then the kind's symbol at the pin, in the connected or the
    unconnected colour.

    Owned by its component; message thread only.
*/
class SystemIOKind : public XSystemIO
{
public:
    explicit SystemIOKind (const SystemIOKindDescription& kindDescription);

    /** The point's reset, then the kind's IO kind code. */
    void XobjectInitialize() override;

    bool XloadXML (const juce::XmlElement& element) override;
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** 290000 + the kind's IO kind code. */
    int XgetLinkObjectID() const override;

    const SystemIOKindDescription& getKind() const noexcept     { return kind; }

    /** The element name for the point's direction (in/out for any but 0 and 1). */
    const char* getElementName() const noexcept;

protected:
    /** The line logged when a loaded link is refused, after the class name. */
    virtual const char* getRefusedLinkMessage() const noexcept;

private:
    bool loadLinkElement (const juce::XmlElement& child);
    bool drawSymbol (juce::OutputStream& dxf, juce::Point<int> origin, int& handleCounter) const;

    const SystemIOKindDescription& kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemIOKind)
};

//==============================================================================
/** Dante network audio connectors (280002, "NA_*"). Each carries its Dante
    channel index: its place among the network-audio points of its list, set
    by its component; saved as DANTE_IDX when not 0. */
class XSystemNetworkAudioIO final : public SystemIOKind
{
public:
    static constexpr int typeID = 280002;
    XSystemNetworkAudioIO();

    /** The kind's reset and Dante index 0. */
    void XobjectInitialize() override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    bool hasDanteIndex() const noexcept override                { return true; }
    int XgetDanteIndex() const noexcept override                { return danteIndex; }
    void XsetDanteIndex (int newIndex) override                 { danteIndex = newIndex; }

private:
    int danteIndex = 0;
};

/** Network logic connectors (280003, "NL_*"). */
class XSystemNetworkLogicIO final : public SystemIOKind
{
public:
    static constexpr int typeID = 280003;
    XSystemNetworkLogicIO();
};

/** Analog audio connectors (280004, "SA_*"). */
class XSystemAudioIO final : public SystemIOKind
{
public:
    static constexpr int typeID = 280004;
    XSystemAudioIO();
};

/** Logic connectors (280005, "SL_*"). */
class XSystemLogicIO final : public SystemIOKind
{
public:
    static constexpr int typeID = 280005;
    XSystemLogicIO();
};

/** Network control connectors (280007, "NC_*"). */
class XSystemNetworkControlIO final : public SystemIOKind
{
public:
    static constexpr int typeID = 280007;
    XSystemNetworkControlIO();
};

/** Control (voltage) connectors (280008, "SC_*"). */
class XSystemControlIO final : public SystemIOKind
{
public:
    static constexpr int typeID = 280008;
    XSystemControlIO();
};

/** Ethernet ports (280009, "SE_*"). */
class XSystemEthernetIO final : public SystemIOKind
{
public:
    static constexpr int typeID = 280009;
    XSystemEthernetIO();
};

/** RS-232 ports (280010, "S232_*"). */
class XSystemRS232IO final : public SystemIOKind
{
public:
    static constexpr int typeID = 280010;
    XSystemRS232IO();
};

/** RS-485 ports (280011, "S485_*"). */
class XSystemRS485IO final : public SystemIOKind
{
public:
    static constexpr int typeID = 280011;
    XSystemRS485IO();
};

/** Potentiometer connectors (280012, "SPOT_*"). */
class XSystemPotIO final : public SystemIOKind
{
public:
    static constexpr int typeID = 280012;
    XSystemPotIO();
};

/**
    A receive (input) or transmit (output) channel of a device in the Dante
    connection view (280013, "DD_*"). Never edited by hand (non-editable from
    its initialisation) and never cloned. Besides the point it carries the
    channel index, whether the pointer is over one of its links (the view
    sets it), the crosspoint position (-1: none), and it tells its listeners
    when the list of Dante routes it shows is cleared or grows.
*/
class XSystemDanteConnectionDetailIO final : public SystemIOKind
{
public:
    static constexpr int typeID = 280013;
    XSystemDanteConnectionDetailIO();

    /** Channel index 0, not highlighted, no crosspoint; the kind's reset; then non-editable. */
    void XobjectInitialize() override;

    /** Logs "XSystemDanteConnectionDetailIO::XobjectClone: Does NOT support
        object clone for Dante Connection Detail IO!" and copies nothing. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** Tells every listener, the last added first, that the route list was
        cleared, resp. that a route text was added to it. */
    void XclearConnectionText();
    void XaddConnectionText (const juce::String& text);

    int getChannelIndex() const noexcept                        { return channelIndex; }
    void setChannelIndex (int newIndex) noexcept                { channelIndex = newIndex; }

    /** A new value posts a change message. */
    bool isHighlighted() const noexcept                         { return highlighted; }
    void setHighlighted (bool shouldBeHighlighted);

    /** A new value posts a change message. */
    int getCrosspointPosition() const noexcept                  { return crosspointPosition; }
    void setCrosspointPosition (int newPosition);

protected:
    const char* getRefusedLinkMessage() const noexcept override;

private:
    int channelIndex = 0;
    bool highlighted = false;
    int crosspointPosition = -1;
};
