/*
 * Writes a control to XML and reads it back, with settings as attributes and the bound identifiers
 * and graph items as child elements. A setting at its default is left out when saving and the
 * loader fills in the same default, so both sides must agree on it. Two older layouts, in which
 * the control element itself carries a parameter or a graph, are still read. The device lists must
 * be known before the identifier children are loaded, because they decide whether a child is
 * expanded. A child that cannot be read ends the load with false.
 */
#include "panels/XControlBaseComponent.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"
#include "model/XParameterDefinition.h"

#include <iterator>

namespace Attributes = XObjectXMLNames::Attributes;
namespace Elements = XObjectXMLNames::Elements;
namespace Framing = XObjectXMLNames::Framing;
namespace Values = XObjectXMLNames::Values;

namespace
{
    // The older loudspeaker graph: one GRAPH_TYPE on the control fills three slots.
    constexpr int olderLoudspeakerGraph = 100;
    // With this type the control has no older graph, and loadOlderGraphForm succeeds without
    // loading one.
    constexpr int noOlderGraph = -1;
    constexpr int loudspeakerSlots[] = { 0, 5, 6 };

    // A decimal token as an unsigned 64-bit number: leading blanks and one
    // sign, then digits; wraps like the C library's reader, never overflows.
    juce::uint64 readUnsigned64 (const juce::String& token)
    {
        // Digits are read up to the first other character: "12x" gives 12 and an empty token gives
        // 0. For "-1" the result is 0 - 1, which wraps to 18446744073709551615.
        auto text = token.getCharPointer();

        while (text.isWhitespace())
            ++text;

        bool negative = false;

        // The sign is consumed inside the comparison, so a plus is stepped over as well and only a
        // minus sets negative.
        if (*text == '-' || *text == '+')
            negative = (text.getAndAdvance() == '-');

        juce::uint64 number = 0;

        while (text.isDigit())
            number = number * 10u + (juce::uint64) (text.getAndAdvance() - '0');

        return negative ? (juce::uint64) 0 - number : number;
    }

    juce::StringArray splitTokens (const juce::String& text)
    {
        juce::StringArray tokens;
        tokens.addTokens (text, " \t\r\n", "");
        tokens.removeEmptyStrings();
        return tokens;
    }

    // A flag that is not set writes nothing and still reports success, so that the && chain in
    // XsaveXMLAttribute goes on. False means that a write failed.
    bool writeFlag (juce::OutputStream& stream, const XObjectXMLKey& key, bool isSet, const char* text = Values::trueText)
    {
        return ! isSet || XObjectXML::XwriteAttribute (stream, key, text);
    }

    // A value equal to unset is left out of the file, and the loader must use the same number as
    // its fallback to restore it.
    bool writeNumber (juce::OutputStream& stream, const XObjectXMLKey& key, int value, int unset)
    {
        return value == unset || XObjectXML::XwriteAttribute (stream, key, value);
    }

    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }
}

//==============================================================================
void XControlBaseComponent::XclearDynamicDisplayNames()
{
    XDragableComponent::XclearDynamicDisplayNames();
    resetRangeOverrides();
    // writeNumber skips -1, so a save after this call writes no value attribute.
    valueField = -1;
}

//==============================================================================
bool XControlBaseComponent::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    // The parts go out in a fixed order: start tag, base class, identifiers, graph items, end tag.
    // The first failed write returns false, and what was written before it stays in the stream.
    if (! XUtility::writeToStream (stream, Framing::elementStart, Elements::component))
        return false;

    if (! XDragableComponent::XsaveXML (stream, flag1, flag2, flag3))
        return false;

    // A to-all-devices control stands for one parameter on every device:
    // the first identifier is the pattern the load expands again.
    const int written = toAllDevices ? juce::jmin (1, parameterIDs.size()) : parameterIDs.size();

    // With five expanded identifiers and toAllDevices set, written is 1; with none bound it is 0
    // and the loop does not run.
    for (int i = 0; i < written; ++i)
        if (! parameterIDs.getUnchecked (i)->XsaveXML (stream))
            return false;

    for (const auto& item : graphItems)
        if (item != nullptr && ! item->XsaveGraphItem (stream))
            return false;

    return XUtility::writeToStream (stream, Framing::endTagStart, Elements::component, Framing::endTagEnd);
}

bool XControlBaseComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool definitionExport,
                                               bool definitionDetails) const
{
    using XObjectXML::XwriteAttribute;

    if (! XDragableComponent::XsaveXMLAttribute (stream, definitionExport, definitionDetails))
        return false;

    // The && chain stops at the first failed write. showUnit is tested the other way round because
    // showing the unit is the default: only false is written.
    const bool written = writeFlag (stream, Attributes::thirdParty, sourceKind == thirdParty)
                      && writeFlag (stream, Attributes::generic, sourceKind == generic)
                      && writeFlag (stream, Attributes::showUnit, ! showUnit, Values::falseText)
                      && writeNumber (stream, Attributes::maxValue, maximumOverride, unsetMaximum)
                      && writeNumber (stream, Attributes::minValue, minimumOverride, unsetMinimum)
                      && writeNumber (stream, Attributes::step, stepOverride, unsetStep)
                      && writeNumber (stream, Attributes::value, valueField, -1)
                      && (controlDescription.isEmpty()
                          || XObjectXML::writeEncodedAttribute (stream, Attributes::controlDescription,
                                              controlDescription))
                      && writeFlag (stream, Attributes::nonControllable, nonControllable)
                      && writeFlag (stream, Attributes::onlineDisable, onlineDisabled)
                      && writeFlag (stream, Attributes::useAux, useAux)
                      && writeFlag (stream, Attributes::alwaysOnline, alwaysOnline)
                      && writeNumber (stream, Attributes::netDelay, networkDelay, -1)
                      && writeFlag (stream, Attributes::toAllDevices, toAllDevices);

    if (! written)
        return false;

    if (toAllDevices)
    {
        // Keys and types belong together by position, so lists of unequal length are cut to the
        // shorter one: three keys and two types give two pairs.
        const int pairs = juce::jmin (allDeviceKeys.size(), allDeviceDSPTypes.size());
        juce::StringArray keys, types;

        for (int i = 0; i < pairs; ++i)
        {
            keys.add (juce::String (allDeviceKeys.getUnchecked (i)));
            types.add (juce::String (allDeviceDSPTypes.getUnchecked (i)));
        }

        if (! XwriteAttribute (stream, Attributes::allDeviceId, keys.joinIntoString (" "))
            || ! XwriteAttribute (stream, Attributes::allDSPType, types.joinIntoString (" ")))
            return false;
    }

    // The test for a null definition is needed here, because writeDefinitionAttributes uses the
    // pointer without checking it.
    if (definitionExport && sourceKind == ownDevice && definition != nullptr)
        return writeDefinitionAttributes (stream);

    return true;
}

bool XControlBaseComponent::writeDefinitionAttributes (juce::OutputStream& stream) const
{
    using XObjectXML::XwriteAttribute;

    const int maximum = XgetMaximumValue();
    const int minimum = XgetMinimumValue();
    const int step = XgetStepValue();

    const bool written = XwriteAttribute (stream, Attributes::definitionMax, maximum)
                      && XwriteAttribute (stream, Attributes::definitionMin, minimum)
                      && XwriteAttribute (stream, Attributes::definitionStep, step)
                      && XObjectXML::writeEncodedAttribute (stream, Attributes::unit, XgetUnit())
                      && XwriteAttribute (stream, Attributes::precision, definition->XgetPrecision());

    if (! written)
        return false;

    if (! definition->XisValueMapped())
        return true;

    if (! XwriteAttribute (stream, Attributes::mapString, Values::trueText))
        return false;

    // A step of 0 or less would never reach the maximum: no value texts then.
    if (step <= 0)
        return true;

    // Counted in 64 bits: a maximum near the top of the range must end the
    // loop. The value texts belong to the non-const interface a control
    // class may replace; reading them changes nothing.
    auto* self = const_cast<XControlBaseComponent*> (this);

    // One text is written per step, starting at the minimum. A range of 0 to 10 with step 4 gives
    // the texts for 0, 4 and 8; the maximum appears only if a step lands on it. Inside the loop v
    // lies between two int values, so the casts to int keep the number.
    for (juce::int64 v = minimum; v <= maximum; v += step)
    {
        const auto name = XObjectXML::XgetNumberedName (Attributes::valueNamePrefix, (int) v);

        if (! XObjectXML::XwriteNamedAttribute (stream, name, XUtility::XencodeXMLEntities (self->XgetValueText ((int) v))))
            return false;
    }

    return true;
}

//==============================================================================
bool XControlBaseComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using XDefinitionAttributes::XreadFlag;
    using XDefinitionAttributes::XreadInteger;

    if (! XDragableComponent::XloadXMLAttribute (element))
        return false;

    // Third party wins if both flags are set, and its older attribute name counts the same as the
    // current one. No flag means own device, which is why XsaveXMLAttribute writes no flag for
    // that kind.
    if (XreadFlag (element, Attributes::thirdParty) || XreadFlag (element, Attributes::thirdPartyLegacy))
        sourceKind = thirdParty;
    else if (XreadFlag (element, Attributes::generic))
        sourceKind = generic;
    else
        sourceKind = ownDevice;

    showUnit = XDefinitionAttributes::XreadFlagUnlessFalse (element, Attributes::showUnit);
    // The fallbacks from here on match the numbers that writeNumber leaves out, so a setting
    // missing from the file loads as not set.
    maximumOverride = XreadInteger (element, Attributes::maxValue, unsetMaximum);
    minimumOverride = XreadInteger (element, Attributes::minValue, unsetMinimum);
    stepOverride = XreadInteger (element, Attributes::step, unsetStep);
    valueField = XreadInteger (element, Attributes::value, -1);
    controlDescription = XDefinitionAttributes::XreadText (element, Attributes::controlDescription);
    nonControllable = XreadFlag (element, Attributes::nonControllable);
    onlineDisabled = XreadFlag (element, Attributes::onlineDisable);
    useAux = XreadFlag (element, Attributes::useAux);
    alwaysOnline = XreadFlag (element, Attributes::alwaysOnline);
    networkDelay = XreadInteger (element, Attributes::netDelay, -1);
    toAllDevices = XreadFlag (element, Attributes::toAllDevices);

    // The lists have to be filled before loadIdentifierChildren runs, since it expands an
    // identifier only when allDeviceKeys has entries.
    if (toAllDevices)
        readAllDevices (element);

    if (XDefinitionAttributes::XreadText (element, Attributes::moduleDefNameLegacy).isEmpty())
        return true;

    // The older form: the control element itself addresses one own-device parameter.
    auto identifier = std::make_unique<XDSPTavrinParameterID>();

    if (! identifier->XloadXML (element))
    {
        logError ("XControlBaseComponent->XloadXMLAttribute: Error loading old version parameter ID from XML. "
                  "XML read aborted!");
        return false;
    }

    identifier->XgetUniqueKey();
    // The plain pointer is taken before the move, because identifier is empty afterwards and the
    // cache call still needs the object. This relies on appendIdentifier keeping the object alive.
    auto* held = identifier.get();
    appendIdentifier (std::move (identifier));
    xobtainDSPParameterCache (held);
    return true;
}

void XControlBaseComponent::readAllDevices (const juce::XmlElement& element)
{
    // Device keys are unsigned 64-bit numbers, so they are split into tokens for readUnsigned64
    // instead of going through the list reader used for the types.
    const auto keys = splitTokens (XDefinitionAttributes::XreadText (element, Attributes::allDeviceId));
    const auto types = XDefinitionAttributes::XreadTokenList (element, Attributes::allDSPType);
    const int pairs = juce::jmin (keys.size(), types.size());

    // The lists come from the file: a bounded number of devices keeps the
    // expansion of the binding (one identifier per device) small.
    const int room = juce::jmax (0, maxAllDevices - juce::jmin (allDeviceKeys.size(), allDeviceDSPTypes.size()));
    // Pairs already held count against the limit. If the limit were 8, with 3 pairs held and 7 in
    // the file, room would be 5 and the last 2 would be dropped with a warning.
    const int kept = juce::jmin (pairs, room);

    if (kept < pairs)
        XUtility::XlogMessageString (XUtility::XlogWarning,
                                     "XControlBaseComponent->XloadXMLAttribute: Too many devices in ALL_DEVICE_ID, "
                                     "only the first " + juce::String (maxAllDevices) + " are kept");

    for (int i = 0; i < kept; ++i)
    {
        allDeviceKeys.add (readUnsigned64 (keys[i]));
        allDeviceDSPTypes.add (types.getUnchecked (i));
    }
}

//==============================================================================
bool XControlBaseComponent::XloadXML (const juce::XmlElement& element)
{
    if (! XDragableComponent::XloadXML (element))
        return false;

    // Drawn at its smallest size wherever it is drawn, also on a page written before its editor opens.
    keepSmallestSize();

    // The steps run in this order and stop at the first failure. Identifiers and graph items taken
    // up by then stay in the control.
    return loadIdentifierChildren (element)
        && loadGraphChildren (element)
        && loadOlderGraphForm (element);
}

bool XControlBaseComponent::loadIdentifierChildren (const juce::XmlElement& element)
{
    // Identifiers are appended by kind, not in document order: own-device first, then third party
    // under both tag names, then generic. Code that asks for the first identifier therefore
    // depends on this order of the loops.
    bool cacheRefreshed = false;

    // Every identifier is appended; the first one read refreshes the cache.
    const auto keep = [this, &cacheRefreshed] (std::unique_ptr<XDSPParameterID> identifier)
    {
        identifier->XgetUniqueKey();
        auto* held = identifier.get();
        appendIdentifier (std::move (identifier));

        if (! cacheRefreshed)
        {
            xobtainDSPParameterCache (held);
            cacheRefreshed = true;
        }
    };

    for (auto* child : element.getChildWithTagNameIterator (Elements::dspControl))
    {
        auto identifier = std::make_unique<XDSPTavrinParameterID>();

        if (! identifier->XloadXML (*child))
        {
            logError ("XControlBaseComponent->XloadXML: Error loading parameter ID from XML. XML read aborted!");
            return false;
        }

        // Both conditions count: with toAllDevices set but no device keys there is nothing to
        // expand over, and the identifier is kept as an ordinary one.
        if (toAllDevices && ! allDeviceKeys.isEmpty())
        {
            // The expansion replaces every identifier held: the cache is
            // taken again from the first of the expanded ones.
            XexpandToAllDevices (identifier.get());
            xobtainDSPParameterCache (XgetFirstParameterID());
            // Marked as done so that a third-party or generic identifier read later does not
            // replace the cache.
            cacheRefreshed = true;
            // The identifier read from the file still belongs to this pass and is destroyed here,
            // so the expansion must not hold on to its pointer.
            continue;
        }

        keep (std::move (identifier));
    }

    for (const auto* tag : { Elements::thirdPartyControl, Elements::thirdPartyControlLegacy })
    {
        for (auto* child : element.getChildWithTagNameIterator (tag))
        {
            auto identifier = std::make_unique<XDSP3rdPartyParameterID>();

            if (! identifier->XloadXML (*child))
            {
                logError ("XControlBaseComponent->XloadXML: Error loading 3rd party parameter ID from XML. "
                          "XML read aborted!");
                return false;
            }

            keep (std::move (identifier));
        }
    }

    for (auto* child : element.getChildWithTagNameIterator (Elements::genericControl))
    {
        auto identifier = std::make_unique<XDSPGenericParameterID>();

        if (! identifier->XloadXML (*child))
        {
            logError ("XControlBaseComponent->XloadXML: Error loading generic parameter ID from XML. "
                      "XML read aborted!");
            return false;
        }

        // A generic identifier without a description of its own takes over the one held by the
        // control.
        if (identifier->getDescriptionName().isEmpty())
            identifier->setDescriptionName (controlDescription);

        keep (std::move (identifier));
    }

    return true;
}

bool XControlBaseComponent::loadGraphChildren (const juce::XmlElement& element)
{
    for (auto* child : element.getChildWithTagNameIterator (Elements::graphControl))
    {
        auto item = std::make_unique<XControlGraphItem>();

        if (! item->XloadGraphItem (*child))
        {
            logError ("XControlBaseComponent->XloadXML: Error loading graph ID from XML. XML read aborted!");
            return false;
        }

        // Copied first: setGraphItem gets the unique_ptr by reference and may empty it, after
        // which the type could not be read for the message.
        const int type = item->graphType;

        // A duplicate type is logged and the load goes on; only an item that cannot be read makes
        // it fail.
        if (! setGraphItem (item))
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XControlBaseComponent->XloadXML: Duplicate graph type definition ID:"
                                             + juce::String (type));
    }

    return true;
}

bool XControlBaseComponent::loadOlderGraphForm (const juce::XmlElement& element)
{
    if (! element.hasAttribute (Attributes::graphType.name))
        return true;

    const int type = XDefinitionAttributes::XreadInteger (element, Attributes::graphType, 0);

    if (type == noOlderGraph)
        return true;

    const auto moduleName = XDefinitionAttributes::XreadText (element, Attributes::moduleDefNameLegacy);
    const auto moduleID = (juce::uint16) XDefinitionAttributes::XreadInteger (element, Attributes::devicePermanentId, 0);

    if (type == olderLoudspeakerGraph)
    {
        // Slot 0 counts as taken too: its record would otherwise be lost.
        for (int slot : { 0, 5, 6, 7 })
        {
            // A taken slot fails the whole load here, unlike the single graph further down, where
            // a duplicate is only logged.
            if (graphItems[(size_t) slot] != nullptr)
            {
                logError ("XControlBaseComponent->XloadXML: Error loading Plexcon LoudSpeaker Graph ID: Duplicate ID");
                return false;
            }
        }

        // The items are built outside graphItems and moved in only when all three have loaded, so
        // a failure leaves the slots untouched.
        std::unique_ptr<XControlGraphItem> parts[std::size (loudspeakerSlots)];

        for (size_t i = 0; i < std::size (loudspeakerSlots); ++i)
        {
            parts[i] = std::make_unique<XControlGraphItem>();
            parts[i]->graphType = loudspeakerSlots[i];

            if (! parts[i]->XloadGraphItem (element))
            {
                logError ("XControlBaseComponent->XloadXML: Error loading Plexcon LoudSpeaker Graph ID:");
                return false;
            }

            // Set after XloadGraphItem, so that the module name and ID read from the control
            // element have the last word.
            parts[i]->moduleDefinitionName = moduleName;
            parts[i]->moduleComponentID = moduleID;
        }

        for (size_t i = 0; i < std::size (loudspeakerSlots); ++i)
            graphItems[(size_t) loudspeakerSlots[i]] = std::move (parts[i]);

        return true;
    }

    auto item = std::make_unique<XControlGraphItem>();

    if (! item->XloadGraphItem (element))
    {
        logError ("XControlBaseComponent->XloadXML: Error loading Plexcon graph ID from XML. XML read aborted!");
        return false;
    }

    item->moduleDefinitionName = moduleName;
    item->moduleComponentID = moduleID;
    const int itemType = item->graphType;

    if (! setGraphItem (item))
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XControlBaseComponent->XloadXML: Duplicate Plexcon graph type definition ID:"
                                         + juce::String (itemType));

    return true;
}
