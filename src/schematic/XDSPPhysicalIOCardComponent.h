#pragma once

#include "schematic/XDSPModuleComponent.h"

#include <array>

/**
    A card module of a DSP schematic: one hardware card slot of the device
    (analog, AES/EBU or USB audio, GPIO, GPIO voltage, relay or serial card)
    or one network IO block (Dante audio, network logic, network voltage,
    and the trigger-action card). Its points are physical points
    (XDSPPhysicalIO): the compile orders and numbers the modules around them,
    not them; instead the card gives each of its points a fixed IO-buffer
    number from its slot, its points per card and the IO base the schematic
    sets by card kind before each compile (XgetIOBufferForPhysicalPoint).

    The schematic places a card with XsetCardSlot, which names it after its
    kind and slot, and gives it up to three associated modules: system
    modules that keep per-point parameters of cards, to which the card adds
    the values of its points (XaddPointCurrentValues). An associated module
    is not owned; the card forgets one that is deleted.

    Labels set on a card point are mirrored to the device's matching point
    through the schematic (XsyncIOPointLabel); the Dante card refuses an
    empty or repeated label on its inputs.

    Saved (after the DSP module's attributes): Slot, PointsPerCard,
    NameOverride (entity-encoded) and TypeOrder.

    Owned by its schematic; message thread only. Failures are logged at
    XlogError and answered with false or 0xFFFF.
*/
class XDSPPhysicalIOCardComponent : public XDSPModuleComponent,
                                    private XComponentDestroyedListener
{
public:
    static constexpr int numAssociatedModules = 3;

    ~XDSPPhysicalIOCardComponent() override;

    /** Whether the definition identifier is one of the nine input card
        definitions (the odd ones from 65507 to 65515 and 65521 to 65527). */
    static bool XisCardDefinitionID (int definitionID) noexcept;

    //==============================================================================
    /** The DSP module reset; slot, points per card, IO base and type order 0,
        no name override or associated modules; the input-card flag from the
        object type, and the kind's IO label text. */
    void XobjectInitialize() override;

    /** The DSP module copy; then, on a card target, the card fields (not the
        associated modules, which the target loses). */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** Cards are placed and removed by the schematic only. */
    bool XisRemovable() override;
    bool XisCopyable() override;

    /** On the Dante card's input points: the Dante label rule (compared with
        its other inputs of point type 4); otherwise the module's check. */
    bool XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                const juce::String& label, juce::String& errorText) override;

    /** Mirrors the label of an input or output point to the device: the
        parent sets it on a point numbered points-per-card x type order + the
        count of the card's points of that type and direction before this
        one, of the opposite direction and the card's point type. In/out
        points are not mirrored. True. */
    bool XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& label) override;

    /** (slot - 1) x points per card; the kinds without slots say otherwise. */
    int XgetFirstPointNumber() const override;

    //==============================================================================
    /** Stores the slot; when the points per card change, stores them as the
        points per card and NUM_IN and rebuilds the points; then names the
        module after its kind (and slot). */
    virtual void XsetCardSlot (int newSlot, int newPointsPerCard);

    /** Stores a new channel count (NUM_IN) and rebuilds the points, keeping
        slot and points per card: the network blocks when their point count
        in use changes. */
    bool rebuildWithChannels (int channelCount)
    {
        setInputChannels (channelCount);
        return XreConstructIOPointsFromDefinition();
    }

    /** Adds the per-point values of the card's points to its associated
        modules; nothing here. */
    virtual void XaddPointCurrentValues();

    /** The fixed buffer number of point `pointIndex`; 0xFFFF with a log line
        here, every kind answers. */
    virtual juce::uint16 XgetIOBufferForPhysicalPoint (int pointIndex) const;

    //==============================================================================
    /** Associated module 1 to 3 (null clears); others are ignored. */
    void setAssociatedModule (int which, XCompilableComponent* module);
    XCompilableComponent* getAssociatedModule (int which) const noexcept;

    void setIOBase (juce::uint16 newBase) noexcept          { ioBase = newBase; }
    juce::uint16 getIOBase() const noexcept                 { return ioBase; }
    int getSlot() const noexcept                            { return slot; }
    int getPointsPerCard() const noexcept                   { return pointsPerCard; }
    int getTypeOrder() const noexcept                       { return typeOrder; }
    void setTypeOrder (int newOrder) noexcept               { typeOrder = newOrder; }
    const juce::String& getNameOverride() const noexcept    { return nameOverride; }
    void setNameOverride (const juce::String& newName)      { nameOverride = newName; }
    bool isInputCard() const noexcept                       { return inputCard; }
    int getCardPointType() const noexcept                   { return cardPointType; }
    const juce::String& getIOLabelText() const noexcept     { return ioLabelText; }

    /** How a kind names itself and numbers its points. */
    struct Kind
    {
        enum class Numbering
        {
            bySlot,         ///< first point (slot - 1) x per card; buffer i + first point + base
            fourPerSlot,    ///< buffer i + base + 4 x slot - 4 (first point by slot, or slot - 1)
            fromBase        ///< first point 0; buffer i + base
        };

        int pointType;
        const char* name;           ///< the module name, or its start when the slot follows
        bool nameTakesSlot;
        const char* inputLabel;
        const char* outputLabel;
        Numbering numbering;
        bool firstPointIsSlot;      ///< the serial card: first point slot - 1
    };

protected:
    explicit XDSPPhysicalIOCardComponent (const Kind& cardKind);

    /** The module name for the current slot. */
    virtual juce::String getCardName() const;

    /** The IO label text of the kind for an input or an output card. */
    virtual juce::String getKindLabelText() const;

    /** The highest channel a value key can name. */
    static constexpr int maxValueChannel = 255;

    /** Adds values for points first to last of associated module `which`,
        when set, within the channels 0 to maxValueChannel. */
    void addAssociatedValues (int which, juce::int64 first, juce::int64 last);

    const Kind& getKind() const noexcept                    { return kind; }

private:
    void XcomponentDestroyed (XComponent* component) override;
    bool isAssociated (const XComponent* component) const noexcept;

    const Kind& kind;
    int cardPointType = 0;
    int slot = 0;
    juce::uint16 ioBase = 0;
    int typeOrder = 0;
    int pointsPerCard = 0;
    juce::String ioLabelText;
    juce::String nameOverride;
    bool inputCard = false;
    std::array<XCompilableComponent*, numAssociatedModules> associatedModules {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPPhysicalIOCardComponent)
};

//==============================================================================
/** Analog (65526, 65527), AES/EBU (65514, 65515) and USB (65512, 65513)
    audio cards, point type 4: their subtype names them; an input card adds
    its points' values to associated modules 1 and 2. */
class XDSPAudioPhysicalIOCardComponent final : public XDSPPhysicalIOCardComponent
{
public:
    XDSPAudioPhysicalIOCardComponent();

    /** The card reset, then the subtype of the object type (0 analog, 1
        AES/EBU, 2 USB). */
    void XobjectInitialize() override;
    void XaddPointCurrentValues() override;

    int getAudioSubtype() const noexcept     { return audioSubtype; }

protected:
    juce::String getCardName() const override;
    juce::String getKindLabelText() const override;

private:
    int audioSubtype = 0;
};

/** GPIO cards (65522, 65523), point type 5: an output card adds its points'
    values to associated module 1. */
class XDSPLogicPhysicalIOCardComponent final : public XDSPPhysicalIOCardComponent
{
public:
    XDSPLogicPhysicalIOCardComponent();
    void XaddPointCurrentValues() override;
};

/** GPIO voltage cards (65521), point type 8. */
class XDSPControlPhysicalIOCardComponent final : public XDSPPhysicalIOCardComponent
{
public:
    XDSPControlPhysicalIOCardComponent();
};

/** Relay cards (65505), point type 5: four buffers per slot. */
class XDSPRelayPhysicalOutputCardComponent final : public XDSPPhysicalIOCardComponent
{
public:
    XDSPRelayPhysicalOutputCardComponent();
};

/** Serial cards (65506, 65507), point type 7: one point per slot, four buffers per slot. */
class XDSPSerialPhysicalIOCardComponent final : public XDSPPhysicalIOCardComponent
{
public:
    XDSPSerialPhysicalIOCardComponent();
};

/** The Dante block (65524, 65525), point type 2. */
class XDSPNetworkPhysicalIOCardComponent final : public XDSPPhysicalIOCardComponent
{
public:
    XDSPNetworkPhysicalIOCardComponent();
};

/** The network logic block (65510, 65511), point type 3. */
class XDSPNetworkLogicPhysicalIOCardComponent final : public XDSPPhysicalIOCardComponent
{
public:
    XDSPNetworkLogicPhysicalIOCardComponent();
};

/** The network voltage block (65508, 65509), point type 7. */
class XDSPNetworkControlPhysicalIOCardComponent final : public XDSPPhysicalIOCardComponent
{
public:
    XDSPNetworkControlPhysicalIOCardComponent();
};

/** The trigger-action card (65520), point type 5: adds values for points 0
    to 63 to associated module 3, and after a rebuild for those from NUM_IN on. */
class XDSPTriggerActionIOCardComponent final : public XDSPPhysicalIOCardComponent
{
public:
    /** The trigger points a device has. */
    static constexpr int numTriggerPoints = 64;

    XDSPTriggerActionIOCardComponent();

    void XaddPointCurrentValues() override;

    /** The rebuild and value regeneration, then values for the points from
        NUM_IN to 63 in associated module 3. */
    bool XreConstructIOPointsFromDefinition() override;
};
