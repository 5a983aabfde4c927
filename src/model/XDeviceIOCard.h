#pragma once

#include "model/XBaseObject.h"

#include <array>
#include <memory>

class XIOBoardDefinition;

/**
    One IO board of a rack-family device: its master board, its Dante card,
    its network-logic and network-control cards, or a card in one of its
    numbered slots. It records, for each of the eleven kinds of IO point that
    cards carry (the card kind index, see cardKindCodes), how many input,
    input/output and output points it gives the device, and the two totals
    (inputs plus input/outputs, outputs). The device (XCardConnectivityComponent)
    builds its IO points from these counts.

    The counts start from the board's definition (the card points, group 3,
    of its IO layout); a configurable card (with a definition that is not
    IOFIX), such as the custom master card 600000, takes counts set by the
    user through the custom setters, which keep each total at 256 or less.

    Saved as "DEVICE_IO_CARD" with DEF_ID and one "TYPE_i_IN", "TYPE_i_INOUT"
    or "TYPE_i_OUT" attribute per count above 0. A count read from a file is
    kept within 0 to 256; the totals are not checked on loading.

    Made by the factory (600000 to 600029, 600100 to 600139, 601000 to
    601095) with its IO board definition as the context (see create); owned
    by its device. The definition is not owned and may be null (every count
    is 0 then). Message thread only. Refusals are logged at XlogError and
    answered with false.
*/
class XDeviceIOCard : public XBaseObject
{
public:
    /** The number of card kinds and the IO kind code of each card kind index:
        audio, network audio, logic, network logic, control, network control,
        Ethernet, RS-232, RS-485, potentiometer, Dante connection detail. */
    static constexpr int numCardKinds = 11;
    static constexpr std::array<int, numCardKinds> cardKindCodes { 4, 2, 5, 3, 8, 7, 9, 10, 11, 12, 13 };

    /** A card gives at most this many input-side points and this many outputs. */
    static constexpr int maxPoints = 256;

    /** The custom master card, whose counts the user chooses. */
    static constexpr int customMasterCardID = 600000;

    /** The board definition is the one the card stands for (not owned; may be null). */
    explicit XDeviceIOCard (const XIOBoardDefinition* boardDefinition = nullptr);

    /** Makes a card of the type identifier through the factory, with its
        board definition; null when the factory makes no card. */
    static std::unique_ptr<XDeviceIOCard> create (int typeID, XBaseObject* parent,
                                                  const XIOBoardDefinition* boardDefinition);

    /** The board definition a factory context stands for: the context is the
        XObjectDefinition that create passes (null or another kind give null). */
    static const XIOBoardDefinition* getDefinitionFromContext (void* context) noexcept;

    //==============================================================================
    /** Counts from the definition's card points (group 3) per card kind and
        direction, 0 without them; totals summed; then the object reset. */
    void XobjectInitialize() override;

    /** The object copy; then, into a card, the definition, totals and counts.
        Another target is logged ("XDeviceIOCard::XobjectClone: Invalid object
        type!") and its card fields stay. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The attributes only: a card element has no children. */
    bool XloadXML (const juce::XmlElement& element) override;

    /** The counts of kinds 0 to 10 (absent or no number: 0; kept within 0 to
        256) and the totals summed from them. Always true. */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    /** "\n<DEVICE_IO_CARD", the attributes, ">", "\n</DEVICE_IO_CARD>". */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** DEF_ID, then per card kind the input, input/output and output count when above 0. */
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    //==============================================================================
    /** Set one count of a configurable card, keeping its total at 256 or
        less. A card that is not configurable logs its "Card NON-Configurable"
        line; a total above 256 logs "Exceed max number of Input points" (or
        "Output points"); a negative count or a kind index outside 0 to 10 is
        refused too. Nothing changes on false. */
    bool XsetCustomInputPointsForType (int kindIndex, int count);
    bool XsetCustomInputOutputPointsForType (int kindIndex, int count);
    bool XsetCustomOutputPointsForType (int kindIndex, int count);

    /** Sets all 33 counts of a configurable card and sums the totals again.
        A card that is not configurable logs "XDeviceIOCard->XsetCustomCardConfig:
        Trying to set custom config to fixed architecture card."; a count
        outside 0 to 256 is refused too. Nothing changes on false. */
    bool XsetCustomCardConfig (const std::array<int, numCardKinds>& inputs,
                               const std::array<int, numCardKinds>& inOuts,
                               const std::array<int, numCardKinds>& outputs);

    /** True when the card has a definition and it is not IOFIX. */
    bool XisConfigurable() const noexcept;

    //==============================================================================
    const XIOBoardDefinition* getDefinition() const noexcept    { return definition; }

    /** The count of a card kind index (0 outside 0 to 10) for a point
        direction (XIO::input, XIO::output or XIO::inOut). */
    int getCount (int kindIndex, int direction) const noexcept;

    int getInputTotal() const noexcept                          { return inputTotal; }
    int getOutputTotal() const noexcept                         { return outputTotal; }

private:
    enum class CountKind { input, inOut, output };

    bool setCustomCount (CountKind kind, int kindIndex, int count, const char* operation);
    std::array<int, numCardKinds>& countsOf (CountKind kind) noexcept;
    void sumTotals() noexcept;

    const XIOBoardDefinition* definition;
    int inputTotal = 0;
    int outputTotal = 0;
    std::array<int, numCardKinds> inputCounts {};
    std::array<int, numCardKinds> inOutCounts {};
    std::array<int, numCardKinds> outputCounts {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceIOCard)
};
