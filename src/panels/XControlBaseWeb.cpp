/*
 * Writes the web description of a control: script fields for its bound parameters and range, and
 * server configuration lines that name the pages showing a parameter. XgenerateWebFiles records
 * the page index in the shared page map. XgenerateWebServerConfig reads that map and removes what
 * it writes, so it has to run after the pages are generated.
 */
#include "panels/XControlBaseComponent.h"

#include "foundation/XXmlText.h"
#include "model/XDSPParameterID.h"
#include "model/XParameterDefinition.h"
#include "model/XWebScriptText.h"

namespace
{
    // Both methods build their key here; if one built it differently, the configuration would not
    // find the recorded pages.
    XSizableComponent::ParameterPageMap::key_type mapKeyOf (XDSPParameterID& identifier)
    {
        return { identifier.XgetDeviceID(), (juce::uint64) identifier.XgetCachedUniqueKey() };
    }
}

juce::String XControlBaseComponent::deviceKeyText (juce::uint64 key)
{
    // Upper case is applied before the prefix is joined, so the x stays small. 0xABC becomes
    // 0x000000000ABC; a key longer than 12 digits keeps them all.
    return "0x" + juce::String::toHexString ((juce::int64) key).toUpperCase().paddedLeft ('0', 12);
}

//==============================================================================
bool XControlBaseComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                               ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    if (! XDragableComponent::XgenerateWebFiles (pageStream, scriptStream, pageMap, pageIndex, objectCounter))
        return false;

    auto& script = *scriptStream;
    juce::MemoryOutputStream block;
    block << "numParam:" << juce::String (parameterIDs.size()) << ",\n";

    if (! parameterIDs.isEmpty())
    {
        // The opening bracket comes with start and the closing one is added here. All lists follow
        // the order of parameterIDs, so position i describes the same parameter in each of them.
        const auto writeList = [this, &block] (const char* start, auto itemOf)
        {
            block << start;

            for (int i = 0; i < parameterIDs.size(); ++i)
                block << (i > 0 ? ", " : "") << itemOf (*parameterIDs.getUnchecked (i));

            block << "],\n";
        };

        writeList ("device:[", [] (XDSPParameterID& id) { return deviceKeyText (id.XgetDeviceID()); });
        writeList ("modName:[", [] (XDSPParameterID& id)
                   { return "\"" + XWebScriptText::escapeForScriptString (id.XgetModuleName()) + "\""; });
        writeList ("modType:[", [] (XDSPParameterID& id) { return juce::String (id.XgetModType()); });
        writeList ("modNum:[", [] (XDSPParameterID& id) { return juce::String (id.XgetComponentID()); });
        writeList ("channel:[", [] (XDSPParameterID& id) { return juce::String (id.XgetChannelID()); });
        writeList ("aux:[", [] (XDSPParameterID& id) { return juce::String (id.XgetAuxID()); });
        writeList ("param:[", [] (XDSPParameterID& id) { return juce::String (id.XgetParamID()); });
    }

    script.write (block.getData(), block.getDataSize());

    if (sourceKind == ownDevice && dynamic_cast<const XDSPParameterDefinition*> (definition) != nullptr)
    {
        // The control's own names stand for the values of its range, one each.
        const auto span = (juce::int64) XgetMaximumValue() - (juce::int64) XgetMinimumValue() + 1;
        const auto& names = getDynamicDisplayNames();
        // One name per value at most: a range of 0 to 3 with six names gives 4. The span is
        // computed in 64 bits because the difference of two extreme int limits would overflow.
        const int count = hasDynamicDisplayNames() && span > 0 ? (int) juce::jmin (span, (juce::int64) names.size()) : 0;

        if (! definition->XwriteWebDescription (script, count, names))
            return false;
    }

    juce::MemoryOutputStream range;
    // The last field ends without a comma, so text that a derived class adds after it has to start
    // with one.
    range << "nonControl:" << (nonControllable ? "true," : "false,") << "\n"
          << "uimax:" << juce::String (XgetMaximumValue())
          << ", uimin:" << juce::String (XgetMinimumValue())
          << ", uistep:" << juce::String (XgetStepValue())
          << ", unit:\"" << XWebScriptText::escapeForScriptString (XgetUnit()) << "\""
          << ", showunit:" << (showUnit ? "true" : "false")
          << ", precision:" << juce::String (XgetPrecision());
    script.write (range.getData(), range.getDataSize());

    // Reached after the writing steps that can fail, so a failed export records no page for this
    // control's parameters.
    for (auto* identifier : parameterIDs)
        pageMap[mapKeyOf (*identifier)].insert (pageIndex);

    return true;
}

bool XControlBaseComponent::XgenerateWebServerConfig (juce::OutputStream& stream, ParameterPageMap& pageMap)
{
    for (auto* identifier : parameterIDs)
    {
        const auto entry = pageMap.find (mapKeyOf (*identifier));

        // No entry means that no page was recorded for the parameter or that another control has
        // already written it.
        if (entry == pageMap.end())
            continue;

        // Taken out: a parameter that several controls show is written once.
        const auto pages = entry->second;
        // The pages had to be copied first, because erasing destroys the entry that holds them.
        pageMap.erase (entry);

        juce::StringArray pageTexts;

        for (int page : pages)
            pageTexts.add (juce::String (page));

        // The line is put together in memory and reaches the stream in a single write.
        juce::MemoryOutputStream line;
        line << "<DSP DEV=\"" << deviceKeyText (identifier->XgetDeviceID())
             << "\" NAME=\"" << XUtility::XencodeXMLEntities (identifier->XgetModuleName())
             << "\" MT=\"" << juce::String (identifier->XgetModType())
             << "\" MOD=\"" << juce::String (identifier->XgetComponentID())
             << "\" CH=\"" << juce::String (identifier->XgetChannelID())
             << "\" AUX=\"" << juce::String (identifier->XgetAuxID())
             << "\" PARAM=\"" << juce::String (identifier->XgetParamID())
             << "\" PAGE=\"" << pageTexts.joinIntoString (", ")
             << "\" ></DSP>\n";
        stream.write (line.getData(), line.getDataSize());
    }

    return true;
}
