#pragma once

#include "model/XConnectivityComponent.h"
#include "model/XDeviceIOCard.h"
#include "model/XIO.h"

#include <array>
#include <memory>

class XDravikDeviceDefinition;
class XIOBoardDefinition;

/**
    The base of every device whose IO points come from IO cards: rack and
    compact devices, Dante devices, devices of other makers, wall panels. Its
    definition is a rack device definition (XDravikDeviceDefinition), which
    names the master board, the default Dante card, the network-logic and
    network-control cards, the number of card slots and the cards each slot
    may take at each sample-rate class.

    The component owns one card object (XDeviceIOCard) per card it has and
    builds its IO points from their counts, kind by kind (the card kind order
    of XDeviceIOCard), card by card (master, Dante, network logic, network
    control, slots 1 to 24) and direction by direction (input, input/output,
    output). A rebuild reuses the existing points by position within a kind
    and direction, so that their links survive when the cards change; each
    list takes at most 256 points. Every point carries the slot number of its
    card (-1 for the master and network cards), its number within its kind
    and, for network audio, its Dante index.

    It also keeps the user's choices: the card in each slot, the Dante card,
    how many points of the Dante and network cards are in use (kept within
    the card's MIN_NUM_OF_POINTS and NUM_OF_POINTS at each rebuild) and the
    counts of a custom master card (property rows 96 to 107); it checks the
    device's point and analog limits.

    Saved (after the connectivity attributes): with card slots, CARD_NAME_n
    for every named slot; with a user-chosen Dante card, DANTE_OPTION_NAME;
    DANTE_NUM_PTS, NET_LOGIC_NUM_PTS and NET_CONTROL_NUM_PTS when not 0; after
    the points, a configurable master card's own element. Counts read from a
    file are kept within 0 to 256. A card name that names no IO board is
    logged, gives no points and is saved back as it was read.

    The device classes derive from it: they write the element's name and end,
    install their point element names, report their sample-rate class (slot
    33) and follow card changes in their schematics (slots 34 to 38).

    Owns its cards and points; owned by its container. Message thread only.
    Failures are logged at XlogError and answered with false.
*/
class XCardConnectivityComponent : public XConnectivityComponent
{
public:
    /** Slots per device. */
    static constexpr int numCardSlots = 24;

    /** The slot number a point of the master or a network card carries. */
    static constexpr int noCardSlot = -1;

    /** Property rows of a configurable master card: its count plus 1. */
    static constexpr int ethernetRow = 96;
    static constexpr int rs232Row = 97;
    static constexpr int rs485Row = 98;
    static constexpr int potentiometerRow = 99;
    static constexpr int audioInputRow = 100;
    static constexpr int audioOutputRow = 101;
    static constexpr int logicInputRow = 102;
    static constexpr int logicOutputRow = 103;
    static constexpr int controlInputRow = 104;
    static constexpr int controlOutputRow = 105;
    static constexpr int networkAudioInputRow = 106;
    static constexpr int networkAudioOutputRow = 107;

    XCardConnectivityComponent();
    ~XCardConnectivityComponent() override;

    //==============================================================================
    /** Deletes every card and clears every choice, count and range; the
        connectivity reset; then, from the rack device definition, the master
        card, the default Dante card's name (unless the Dante card is a user
        choice), the network cards and the fixed slot cards; then the named
        cards still missing are made. Builds no points. Without a rack device
        definition: logged, no cards. */
    void XobjectInitialize() override;

    /** Choices, cards (new cards of the same types, cloned), counters and
        ranges go to a card component (another target is logged); then the
        connectivity copy, which rebuilds the target's points. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The connectivity load (the attributes, the points and their links);
        then a configurable master card reads its "DEVICE_IO_CARD" child; then
        the points are rebuilt, keeping each loaded point that stands where
        the cards put one of its kind and direction. */
    bool XloadXML (const juce::XmlElement& element) override;

    /** The connectivity attributes (CH_OFFSET_DONE reads as set); the slot
        names (with card slots), the Dante name (read when it is a user
        choice, else the default of the sample-rate class) and the network
        card names; the named cards still missing are made; then the point
        counts in use (DANTE_NUM_PTS absent: the Dante range's maximum; the
        network counts absent: their range's minimum). */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    /** The connectivity element content, then a configurable master card's element. */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The named rows; then, for a configurable master card, rows 96 to 105
        (and 106, 107 when network audio is configurable) with its counts
        plus 1, read-only unless both permissions are given and the component
        is editable. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The named rows first. Rows 96 to 107 set a master card count to the
        value minus 1; within the device's 256 points and accepted by the
        card, the points are rebuilt and the component marked modified
        (true); otherwise a warning box with message 192 (inputs, input/
        outputs) or 193 (outputs) and "256" (false). A value below 1 is
        refused. Other rows: false. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The connectivity drawing; then, when a slot holds a card, a bar beside
        each run of points of one slot card, labelled "S" and the slot number. */
    bool XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                     int& handleCounter) override;

    /** The named component's drawing in black. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** Rebuilds both point lists from the cards (see the class comment).
        False, logged, when a card's generation (slot 38) fails. Message thread. */
    bool XreConstructIOPointsFromDefinition() override;

    //==============================================================================
    // Device slots 33 to 38.

    /** The device's sample-rate class (0, 1 or 2); 0 here. */
    virtual int XgetSampleRateClass() const;

    /** A slot's card changed (slot 1 to 24, the card's CARD_MODULE_ID or
        9999999, its NUM_OF_POINTS); nothing here, DSP devices follow in their
        schematics. */
    virtual void XcardSlotChanged (int slotNumber, int cardModuleID, int numPoints);

    /** The Dante, network-logic or network-control card or its points in use
        changed (CARD_MODULE_ID or 9999999, the points in use); nothing here. */
    virtual void XdanteOptionChanged (int cardModuleID, int points);
    virtual void XnetworkLogicOptionChanged (int cardModuleID, int points);
    virtual void XnetworkControlOptionChanged (int cardModuleID, int points);

    class CardPointRebuild;

    /** Generates the points of one card for one card kind and direction: the
        card's count (capped by a limit other than 0 and -1), each labelled by
        the card definition (group 3) or with the kind's name, a blank and its
        number from 1, and given the slot number. Adds them to the point
        counter. True here; a device may update itself after it. */
    virtual bool XgenerateCardIOPoints (const XDeviceIOCard& card, int limit, int slotNumber, int kindIndex,
                                        int kindCode, int direction, CardPointRebuild& rebuild);

    //==============================================================================
    /** Makes the card objects that are named (Dante, network and slot cards)
        but missing; each one made sets its option's point range. Every range
        is 0 to 0 first. A name that names no IO board is logged. */
    void xreGenerateIOOptionCardObject();

    /** Choose the Dante card, resp. the card of a slot (0 to 23), by its
        description among the choices of the sample-rate class; the points are
        rebuilt and the device told. False, with nothing changed, when there is
        no rack device definition or no such choice. */
    bool XsetDanteOptionCard (const juce::String& description);
    bool XsetSlotCard (int slotIndex, const juce::String& description);

    /** Choose the Dante card, resp. the card of a slot, by its IO board's type
        identifier; 9999999 (or 0 or less, or no IO board) removes it. The
        points are rebuilt and the device told. False without a rack device
        definition (or for a slot outside 0 to 23). */
    bool XsetDanteOptionCardByID (int cardTypeID);
    bool XsetSlotCardByID (int slotIndex, int cardTypeID);

    /** After a change of the points in use: rebuild and tell the device. True. */
    bool xdantePointsChanged();
    bool xnetworkLogicPointsChanged();
    bool xnetworkControlPointsChanged();

    /** True when the device keeps to 256 input-side and 256 output points with
        the master card's count of that card kind and direction (XIO::input,
        XIO::inOut, XIO::output) replaced by newCount; every card counts whole. */
    bool XcheckPointLimit (int kindIndex, int direction, int newCount) const;

    /** True when the card of that description (among the slot's choices) may
        go into the slot within the device's MAX_ANALOG_IN and MAX_ANALOG_OUT,
        counting the audio points of the other slots' cards; otherwise false
        with message 412 (or 413), the limit and message 414. */
    bool XcheckSlotCardAnalogLimit (int slotIndex, const juce::String& description, juce::String& message) const;

    /** True when the slot cards keep within the device's analog limits;
        otherwise false with the message as above. */
    bool XcheckAnalogLimits (juce::String& message) const;

    /** For a new sample-rate class: removes the slot cards that do not
        support it, swaps an unsuitable Dante card for the class's default
        (when the Dante card is not a user choice) or removes it, and marks
        the component modified. */
    void XupdateCardSlots (int rateClass);

    /** Replaces the master card by a custom master card (600000) with these
        counts and rebuilds the points; false, logged, when the custom master
        definition is missing or the counts or the rebuild fail. Counts the
        card refuses leave the master card as it was. */
    bool XsetCustomMasterCardConfig (const std::array<int, XDeviceIOCard::numCardKinds>& inputs,
                                     const std::array<int, XDeviceIOCard::numCardKinds>& inOuts,
                                     const std::array<int, XDeviceIOCard::numCardKinds>& outputs);

    //==============================================================================
    // The card rows of the device's DSP schematic property sheet: 113 + slot
    // for the slot cards, 161 the Dante card, 180 to 182 the points in use of
    // the Dante, network-logic and network-control cards.

    /** Offers the rows: each slot's cards and the Dante cards of the current
        sample-rate class (0 for a class of 3 or more) with the chosen one
        shown (a slot without a listed choice shows its first), and the point
        count choices of the option cards whose count is selectable. Read-only
        unless both permissions are given and the component is editable.
        Nothing without a rack device definition. */
    void xgetCardProperties (XObjectPropertyTable& table, bool permission1, bool permission2);

    /** Applies a card row; true, and the component marked modified, when it
        changed something. The card already chosen, the count already in use
        and a count below 0 change nothing. */
    bool xsetCardProperty (int propertyNumber, const juce::var& value);

    /** Whether every card works at the sampling-rate mode (SUPPORT_RATE equal
        to it, or 4). When not, false with the question for the user in
        message: message 383 and the name of each card to remove, or message
        429 when only a fixed Dante card must change, then message 384. A
        device without a rack device definition answers true. */
    bool XcheckOptionCardsCompatible (int mode, juce::String& message) const;

    /** Empty for a slot outside 0 to 23; the slot's saved name when it holds
        no card; else the card definition's name. */
    juce::String XgetCardSlotText (int slot) const;

    //==============================================================================
    /** The type identifier of the card in a slot (0 to 23); 9999999 for an
        empty slot or another index. */
    int XgetSlotCardTypeID (int slotIndex) const;

    /** The card's SKU, or its description when that is empty; empty without a card. */
    juce::String XgetSlotCardName (int slotIndex) const;
    juce::String XgetDanteOptionCardName() const;

    /** True when the Dante card is a user choice and one is fitted. */
    bool XhasDanteOptionCard() const;

    /** True when the device has card slots and one holds a card. */
    bool XhasOptionCard() const;

    /** The points of an IO kind code (0 to 19) and direction that the last
        rebuild generated; 0 outside. */
    int XgetIOPointCount (int kindCode, int direction) const noexcept;

    /** The audio inputs (or outputs) of the card in a slot; 0 without one. */
    int XgetSlotCardAudioPointCount (int slotIndex, bool inputs) const;

    //==============================================================================
    const XDeviceIOCard* getMasterCard() const noexcept             { return masterCard.get(); }
    const XDeviceIOCard* getDanteCard() const noexcept              { return options[dante].card.get(); }
    const XDeviceIOCard* getNetworkLogicCard() const noexcept       { return options[networkLogic].card.get(); }
    const XDeviceIOCard* getNetworkControlCard() const noexcept     { return options[networkControl].card.get(); }

    /** The card in a slot (0 to 23); null for an empty slot or another index. */
    const XDeviceIOCard* getSlotCard (int slotIndex) const noexcept;

    /** The name a slot's card is saved under (CARD_NAME_n); empty for none. */
    juce::String getSlotName (int slotIndex) const;

    const juce::String& getDanteOptionName() const noexcept         { return options[dante].name; }
    const juce::String& getNetworkLogicOptionName() const noexcept  { return options[networkLogic].name; }
    const juce::String& getNetworkControlOptionName() const noexcept { return options[networkControl].name; }

    int getDantePoints() const noexcept                             { return options[dante].points; }

    /** Sets the Dante points in use (0 or more); rebuilds nothing and tells no one. */
    void setDantePoints (int count) noexcept                        { options[dante].points = juce::jmax (0, count); }

    int getNetworkLogicPoints() const noexcept                      { return options[networkLogic].points; }
    int getNetworkControlPoints() const noexcept                    { return options[networkControl].points; }

    /** The point ranges of the option cards, as the last card made set them. */
    juce::Range<int> getDantePointRange() const noexcept            { return options[dante].getRange(); }
    juce::Range<int> getNetworkLogicPointRange() const noexcept     { return options[networkLogic].getRange(); }
    juce::Range<int> getNetworkControlPointRange() const noexcept   { return options[networkControl].getRange(); }

    bool isNetworkAudioConfigurable() const noexcept                { return networkAudioConfigurable; }

    //==============================================================================
    /**
        One rebuild of the point lists from the cards. The points are placed in
        order into two new lists; a point of the old list standing at the read
        position with the class of the kind and the direction asked for is
        taken over (keeping its links), otherwise a new point is made. After
        each kind the old points of that kind still at the read position are
        dropped; finish drops every old point not taken over (its links
        removed) and puts the new lists in place. Each list takes at most 256
        points; the rest are counted and logged.
    */
    class CardPointRebuild
    {
    public:
        explicit CardPointRebuild (XCardConnectivityComponent& component);

        /** Whether the list that takes points of that direction is full. */
        bool isFull (int direction) const noexcept;

        /** Places the next point of the kind and direction, with its base
            label and slot number; false when its list is full. */
        bool place (int kind, int direction, const juce::String& baseLabel, int slotNumber);

        /** Counts points that were asked for but do not fit. */
        void leaveOut (juce::int64 count) noexcept                   { leftOut += count; }

        /** Drops the old points of the kind standing at each read position. */
        void passKind (int kind);

        /** Drops the old points not taken over and puts the new lists in place. */
        void finish();

    private:
        struct List
        {
            const juce::OwnedArray<XIO>& old;
            int readPosition = 0;
            juce::Array<XIO*> placed;
        };

        XCardConnectivityComponent& owner;
        List inputs;
        List outputs;
        juce::OwnedArray<XIO> created;
        juce::int64 leftOut = 0;

        JUCE_DECLARE_NON_COPYABLE (CardPointRebuild)
    };

protected:
    /** Set by the device classes that offer network audio counts of a custom
        master card as properties (after their initialisation). */
    void setNetworkAudioConfigurable (bool isConfigurable) noexcept  { networkAudioConfigurable = isConfigurable; }

private:
    /** A Dante or network card: its name, card, points in use and point range. */
    struct Option
    {
        juce::String name;
        std::unique_ptr<XDeviceIOCard> card;
        int points = 0;
        int minimum = 0;
        int maximum = 0;

        juce::Range<int> getRange() const noexcept  { return { minimum, juce::jmax (minimum, maximum) }; }
        void clear();
    };

    enum OptionIndex { dante = 0, networkLogic = 1, networkControl = 2, numOptions = 3 };

    const XDravikDeviceDefinition* getRackDefinition() const;
    int getCurrentRateClass() const;
    std::unique_ptr<XDeviceIOCard> makeCard (const XIOBoardDefinition& board);

    /** The IO board of a name or identifier; null for none (empty, 9999999,
        0 or less) or another kind of definition. */
    static const XIOBoardDefinition* findBoard (const juce::String& boardName);
    static const XIOBoardDefinition* findBoard (int boardID);
    void setOptionCard (Option& option, const XIOBoardDefinition* board, bool keepName);
    void notifyOptionChanged (int optionIndex);
    bool setSlotCardByBoard (int slotIndex, const XIOBoardDefinition* board);
    bool generateAllCards (int kindIndex, CardPointRebuild& rebuild);
    void numberPointsWithinKinds();
    int countAudioPoints (const XDeviceIOCard* card, bool inputs) const;
    bool drawSlotMarks (juce::OutputStream& dxf, juce::Point<int> origin, int& handleCounter, bool inputs) const;

    bool networkAudioConfigurable = false;
    std::unique_ptr<XDeviceIOCard> masterCard;
    std::array<Option, numOptions> options;
    std::array<juce::String, numCardSlots> slotNames;
    std::array<std::unique_ptr<XDeviceIOCard>, numCardSlots> slotCards;
    std::array<std::array<int, 3>, XIO::numPointTypes> pointCounters {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCardConnectivityComponent)
};
