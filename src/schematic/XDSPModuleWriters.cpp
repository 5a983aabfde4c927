/*
 * Turns one module of a DSP schematic into device data: a netlist record of 16-bit words, the
 * parameter values that go with it, the values of a preset and the third-party control entries.
 * Each writer first makes sure the module definition is cached, because the helpers read it
 * without checking. The netlist record combines the buffers held by the module's points with
 * channel words, some drawn from the currently installed allocators. Parameter and preset writing
 * share one walk over channels, auxes and parameter IDs, so both follow the same order. The DSP
 * type decides between compact and rack formats.
 */
#include "schematic/XDSPCompilableComponent.h"

#include "foundation/XHexAndVariant.h"
#include "foundation/XLog.h"
#include "model/ParameterScopes.h"
#include "model/XDSPDravikNetlist.h"
#include "model/XDSPDravikPreset.h"
#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "schematic/XCompilableIO.h"
#include "schematic/XDSP3rdPartyControlList.h"
#include "schematic/XModulePreset.h"

namespace
{
    constexpr int compactFamily = 0, rackFamily = 1;
    constexpr int audioPoint = 0, logicPoint = 1, controlPoint = 6;
    // The order matters: within a group the points are visited audio first, then logic, then
    // control, and the module's point lists must be laid out the same way.
    constexpr std::array<int, 3> pointKinds { audioPoint, logicPoint, controlPoint };
    constexpr int inputDirection = 0, outputDirection = 1;
    constexpr int numGroups = 4;
    // Set in a buffer or channel word to tell logic and control numbers from audio ones: number 5
    // goes out as 0x8005.
    constexpr juce::uint16 logicBit = 0x8000;
    // Means no number could be given. Or-ing logicBit into it leaves 0xFFFF unchanged, so it stays
    // recognisable on either kind of point.
    constexpr juce::uint16 none = 0xFFFF;

    // First channels of an expander network module; the repetition is added to them. Repetition 3
    // gives 67 for audio or logic and 323 for control.
    constexpr juce::uint16 firstNetworkChannel = 64;
    constexpr juce::uint16 firstNetworkControlChannel = 320;

    constexpr juce::uint32 rackParameterLimit = 16384, rackMeterLimit = 2048;
    constexpr juce::uint32 compactParameterLimit = 4094, compactMeterLimit = 1024;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // The module types that count against the meter limit as well as the parameter limit.
    bool isMeter (juce::uint8 moduleType) noexcept
    {
        return moduleType == 1 || moduleType == 5 || moduleType == 9;
    }

    /** Makes the identifier a rack parameter of the module: DSP type 1, processing kind 0. */
    void setRackModule (XDSPTavrinParameterID& identifier, juce::uint16 moduleID, const juce::String& moduleName)
    {
        identifier.XsetDSPType (rackFamily);
        identifier.setProcessingKind (0);
        identifier.XsetComponentID (moduleID);
        identifier.XsetModuleName (moduleName);
    }

    // Fills in the four parts that vary from value to value. The key is asked for last, when all
    // of them are set; its result is not used here.
    void setAddress (XDSPTavrinParameterID& identifier, juce::uint8 mt, juce::uint8 c, juce::uint8 a, juce::uint8 p)
    {
        identifier.XsetModType (mt);
        identifier.XsetChannelID (c);
        identifier.XsetAuxID (a);
        identifier.XsetParamID (p);
        identifier.XgetUniqueKey();
    }
}

/** One value position of one parameter, as the writers visit them. */
struct XDSPCompilableComponent::ParameterEntry
{
    // A reference into the module definition, so an entry is meant to be used only during the
    // visit.
    const XDSPParameterDefinition& definition;
    // The channel and aux are the numbers that ParameterScopes::emitsValue gave, which need not
    // equal the loop counters of the walk.
    juce::uint8 mt, channel, aux, p;
};

//==============================================================================
juce::uint16 XDSPCompilableComponent::channelWord (int kind, int repetition, int pointIndex, bool inputSide) const
{
    // Finds the device-side word of a physical point. On the compact family each call draws a new
    // number from the allocator, so it must be called exactly once per point and in record order.
    // A missing allocator or an unknown family gives none, which makes XwriteNetlistData fail the
    // record.
    const int family = XgetDSPType();

    if (family == compactFamily)
    {
        if (kind == audioPoint)
        {
            auto* audio = XUniqueAudioIOBufferID::getCurrent();

            if (audio == nullptr)
                return none;

            // The sides are crossed: a point on the module's input side takes an output number of
            // the device, and a point on its output side takes an input number.
            if (cachedDefinition->XisNetworkIO())
                return inputSide ? audio->XgetNextNetworkOutputID() : audio->XgetNextNetworkInputID();

            return inputSide ? audio->XgetNextAnalogOutputID() : audio->XgetNextAnalogInputID();
        }

        auto* logic = XUniqueLogicIOBufferID::getCurrent();

        if (logic == nullptr)
            return none;

        const auto number = inputSide ? logic->XgetNextLogicOutputID() : logic->XgetNextLogicInputID();
        return number == none ? none : (juce::uint16) (number | logicBit);
    }

    if (family != rackFamily)
        return none;

    // Expander network channels are fixed by the repetition alone; no allocator is asked and
    // nothing has to be connected. The logic bit is not added here, not even for logic and control
    // points.
    if (cachedDefinition->XisExpanderNetworkIO())
        return (juce::uint16) ((kind == controlPoint ? firstNetworkControlChannel : firstNetworkChannel) + repetition);

    // The card point behind the opposite point of the same index, else the empty buffer.
    juce::uint16 number = none;
    const auto& opposite = inputSide ? getOutputPoints() : getInputPoints();

    // An unconnected point is passed over even if it exists, which leaves number at none and leads
    // to the empty buffer below.
    if (auto* point = dynamic_cast<XCompilableIO*> (opposite[pointIndex]); point != nullptr && point->isConnected())
        number = inputSide ? point->XgetPhysicalOutputBuffer() : point->XgetPhysicalInputBuffer();

    // Also reached when the point is connected but its physical buffer is none. Without an
    // installed allocator the number stays none.
    if (number == none)
    {
        if (kind == audioPoint)
        {
            auto* audio = XUniqueAudioIOBufferID::getCurrent();
            number = audio == nullptr ? none : (inputSide ? audio->XgetEmptyOutputIOBufferID() : audio->XgetEmptyInputIOBufferID());
        }
        else
        {
            auto* logic = XUniqueLogicIOBufferID::getCurrent();
            number = logic == nullptr ? none : (inputSide ? logic->XgetEmptyOutputIOBufferID() : logic->XgetEmptyInputIOBufferID());
        }
    }

    // Audio numbers go out plain, while logic and control numbers gain the top bit: 0x0012 becomes
    // 0x8012.
    if (number == none || kind == audioPoint)
        return number;

    return (juce::uint16) (number | logicBit);
}

// Appends the module's record to the netlist of its own core and returns the position after it. 0
// means failure; words written before the failure was found are not taken back.
juce::uint16 XDSPCompilableComponent::XwriteNetlistData (XDSPTavrinNetlist* netlist, bool multiCore,
                                                         const XIOBufferRemap& audioRemap,
                                                         const XIOBufferRemap& logicRemap)
{
    if (netlist == nullptr)
    {
        logError ("XDSPCompilableComponent::XwriteNetlistData: null netlist parameter");
        return 0;
    }

    if (cachedDefinition == nullptr)
        cacheDefinition();

    if (cachedDefinition == nullptr)
    {
        logError ("XDSPCompilableComponent::XwriteNetlistData: Cannot obtain Module Definition");
        return 0;
    }

    const auto& moduleDefinition = *cachedDefinition;
    const int moduleCore = XgetCoreNumber();
    const int family = XgetDSPType();
    const bool physical = moduleDefinition.XisPhysicalIO();
    // Only noted during the walk and judged at the end, so that the remaining points are still
    // visited and their mismatches logged.
    bool unallocated = false;

    const auto write = [&] (juce::uint16 word) { netlist->XwriteBinaryDataArray (moduleCore, word); };

    const auto writeBufferWord = [&] (const XCompilableIO& point)
    {
        auto number = point.getIOBuffer();

        // Must be tested before the remap: on a multi-core build 0xFFFF is above 4096 and would be
        // replaced, by 0 when the map does not hold it, hiding the missing buffer.
        if (number == none)
            unallocated = true;

        const bool audio = point.getPointType() == audioPoint;

        // On a multi-core build, numbers from 4096 up are translated and lower ones are kept. With
        // a map holding 4100 to 12, 4100 is written as 12, an unmapped 4101 as 0, and 200 stays
        // 200. The maps are keyed by the number without the logic bit, which is added afterwards.
        if (multiCore && number >= 4096)
        {
            const auto& remap = audio ? audioRemap : logicRemap;
            const auto found = remap.find (number);
            number = found != remap.end() ? found->second : (juce::uint16) 0;
        }

        write (audio ? number : (juce::uint16) (number | logicBit));
    };

    const auto writeChannelWord = [&] (int kind, int repetition, int index, bool inputSide)
    {
        if (family != compactFamily && family != rackFamily)
        {
            logError ("XDSPCompilableComponent::XwriteNetlistData: Invalid DSP device Type:" + juce::String (family));
            return;
        }

        const auto word = channelWord (kind, repetition, index, inputSide);

        if (word == none)
            unallocated = true;

        write (word);
    };

    write ((juce::uint16) moduleDefinition.XgetID());
    // A physical source reports its output count as its input count too, and a physical output
    // does the reverse. A physical source with 0 inputs and 8 outputs therefore writes 8 and 8.
    write ((juce::uint16) (moduleDefinition.XisSignalSource() && physical ? getOutputCount() : getInputCount()));
    write ((juce::uint16) (moduleDefinition.XisSignalOutput() && physical ? getInputCount() : getOutputCount()));
    write ((juce::uint16) getFrequencyCount());

    // These run on through all groups, repetitions and kinds and are never reset, so the point
    // lists must follow the definition's order. They advance even on a type mismatch, which keeps
    // the later points aligned.
    int inputCursor = 0, outputCursor = 0;

    for (int group = 0; group < numGroups; ++group)
    {
        // Group 1 repeats per input channel and group 2 per output channel; groups 0 and 3 occur
        // once. With 8 input channels, a group 1 holding one audio input covers 8 points.
        const int repetitions = group == 1 ? getInputChannels() : (group == 2 ? getOutputChannels() : 1);

        for (int repetition = 0; repetition < repetitions; ++repetition)
        {
            if (! moduleDefinition.XisGroupUsed (group))
                continue;

            // All inputs of a repetition come before its outputs, and both before the next
            // repetition.
            for (auto kind : pointKinds)
            {
                if (! moduleDefinition.XisIOTypeUsed (kind))
                    continue;

                for (int i = 0; i < moduleDefinition.XgetIOCount (group, kind, inputDirection); ++i)
                {
                    const int index = inputCursor++;
                    auto* point = dynamic_cast<XCompilableIO*> (getInputPoints()[index]);

                    if (point != nullptr && point->getPointType() == kind)
                        writeBufferWord (*point);
                    else
                        logError ("XDSPCompilableComponent::XwriteNetlistData: unmatch Input point type:" + juce::String (kind));

                    // On the input side the channel word follows the buffer word; on the output
                    // side below it comes first. Both pairs thus read from source to destination.
                    if (group == 1 && physical)
                        writeChannelWord (kind, repetition, index, true);
                }
            }

            for (auto kind : pointKinds)
            {
                if (! moduleDefinition.XisIOTypeUsed (kind))
                    continue;

                for (int i = 0; i < moduleDefinition.XgetIOCount (group, kind, outputDirection); ++i)
                {
                    const int index = outputCursor++;

                    if (group == 1 && physical)
                        writeChannelWord (kind, repetition, index, false);

                    auto* point = dynamic_cast<XCompilableIO*> (getOutputPoints()[index]);

                    if (point != nullptr && point->getPointType() == kind)
                        writeBufferWord (*point);
                    else
                        logError ("XDSPCompilableComponent::XwriteNetlistData: unmatch Output point type:" + juce::String (kind));
                }
            }
        }
    }

    // Records start on 4-byte boundaries.
    if (netlist->XgetNetlistPos (moduleCore) % 4 != 0)
        write (0);

    // A buffer or channel the allocators could not give would address the wrong memory in the device.
    if (unallocated)
    {
        logError ("XDSPCompilableComponent::XwriteNetlistData: IO buffer not allocated");
        return 0;
    }

    return netlist->XgetNetlistPos (moduleCore);
}

//==============================================================================
int XDSPCompilableComponent::getParameterChannelCount() const
{
    // Sets how many channels the parameter walk covers. A compact module whose active physical
    // count is at least 1 and differs from its point count uses the active count: 8 active of 16
    // inputs gives 8. A count of -1, from modules that are not IO, fails the test and falls
    // through to the input channels, at least 1.
    const int family = XgetDSPType();

    if (family == rackFamily)
        return juce::jmax (getInputChannels(), 1);

    if (family != compactFamily)
        return 0;

    const int usedInputs = XgetActivePhysicalInputCount();
    const int usedOutputs = XgetActivePhysicalOutputCount();

    if (usedInputs >= 1 && usedInputs != getInputCount())
        return usedInputs;

    if (usedOutputs >= 1 && usedOutputs != getOutputCount())
        return usedOutputs;

    return juce::jmax (getInputChannels(), 1);
}

int XDSPCompilableComponent::getAuxCount() const
{
    // The aux index stands for an output channel when there are any, otherwise for a frequency: no
    // output channels and a frequency count of 31 give 31. It is at least 1, so the walk never
    // skips parameters for lack of auxes.
    return getOutputChannels() > 0 ? getOutputChannels() : juce::jmax (getFrequencyCount(), 1);
}

template <typename Visitor>
bool XDSPCompilableComponent::forEachParameterValue (bool forPresets, const char* operation, Visitor&& visit) const
{
    // Visits values by channel, then aux, then parameter ID, and stops with false as soon as the
    // visitor returns false. A parameter ID without a definition is logged and skipped, which does
    // not fail the walk. The definition must already be cached.
    const auto& moduleDefinition = *cachedDefinition;
    const int channels = getParameterChannelCount();
    const int auxes = getAuxCount();

    // Runs one pass more than there are channels: 8 channels give n from 0 to 8. emitsValue
    // decides from the duplicate policy which of the n and i pairs yield a value, so a parameter
    // is not simply written on every pass.
    for (int n = 0; n <= channels; ++n)
    {
        for (int i = 0; i < auxes; ++i)
        {
            for (auto parameterID : moduleDefinition.XgetParameterIDs())
            {
                auto* parameter = dynamic_cast<XDSPParameterDefinition*> (moduleDefinition.xfindParameterDefinitionByIndex (parameterID));

                if (parameter == nullptr)
                {
                    logError (juce::String (operation) + "Not able to locate parameter Definition for ID:" + juce::String (parameterID));
                    continue;
                }

                if (! parameter->XisCurrentValueParameter() || (forPresets && ! parameter->XisPresettable()))
                    continue;

                // The channel limits apply to the netlist only. With a limit of 8, a mic preamp
                // parameter is visited for n from 0 to 7 and skipped from 8 on.
                if (! forPresets)
                {
                    if (parameter->XisMicPreParameter() && n >= channelLimits[0])
                        continue;

                    if (parameter->XisHardwareLogicOutParameter() && n >= channelLimits[1])
                        continue;
                }

                juce::uint8 channel = 0, aux = 0;

                if (! ParameterScopes::emitsValue (parameter->XgetDuplicatePolicy(), n, i, channels, channel, aux))
                    continue;

                if (! visit (ParameterEntry { *parameter, parameter->XgetModuleType(), channel, aux, (juce::uint8) parameterID }))
                    return false;
            }
        }
    }

    return true;
}

// Writes one value for each position of the walk, then the module's IDs. Both counters belong to
// the caller and keep counting across calls, so the limits cover all modules written with the same
// counters. On failure the counters stay advanced and what was already added remains in the
// netlist.
bool XDSPCompilableComponent::XwriteNetlistParam (juce::uint32& parameterCounter, juce::uint32& meterCounter,
                                                  XDSPTavrinNetlist* netlist)
{
    if (cachedDefinition == nullptr)
        cacheDefinition();

    if (cachedDefinition == nullptr || netlist == nullptr)
    {
        logError ("XDSPCompilableComponent::XwriteNetlistParam: Cannot obtain Module Definition. Netlist build failed");
        return false;
    }

    const int family = XgetDSPType();
    const bool rack = family == rackFamily;
    const auto parameterLimit = rack ? rackParameterLimit : compactParameterLimit;
    const auto meterLimit = rack ? rackMeterLimit : compactMeterLimit;
    // At most one of the two pointers is set. If the netlist's class does not match the DSP type
    // both are null, and the first visited value fails the build.
    auto* compactNetlist = family == compactFamily ? dynamic_cast<XDSPHalvoranNetlist*> (netlist) : nullptr;
    auto* rackNetlist = rack ? dynamic_cast<XDSPDravikNetlist*> (netlist) : nullptr;
    const auto moduleID = XgetComponentID();
    const auto& moduleName = cachedDefinition->XgetName();
    auto* values = getCurrentValues();

    const bool written = forEachParameterValue (false, "XDSPCompilableComponent::XwriteNetlistParam: ",
                                                [&] (const ParameterEntry& entry)
    {
        if (parameterCounter++ > parameterLimit)
            return false;

        juce::var value;

        // A module without current values, or without this one, still gets an entry, holding the
        // definition's default.
        if (values == nullptr || ! values->XgetValue (entry.mt, entry.channel, entry.aux, entry.p, value))
            value = entry.definition.XgetDefaultValue();

        if (compactNetlist != nullptr)
        {
            // The six fields form one entry and are added in this order; the first one refused
            // ends the walk. The value is reduced to a 32-bit integer, so a real of 2.7 goes out
            // as 2.
            if (! (compactNetlist->XaddParamModuleNumber (moduleID) && compactNetlist->XaddParamModType (entry.mt)
                   && compactNetlist->XaddParamChannel (entry.channel) && compactNetlist->XaddParamAux (entry.aux)
                   && compactNetlist->XaddParamNumber (entry.p) && compactNetlist->XaddParamDefaultValue ((juce::int32) (int) value)))
                return false;
        }
        else if (rackNetlist != nullptr)
        {
            XDSPTavrinParameterID identifier;
            setRackModule (identifier, moduleID, moduleName);
            const int valueType = entry.definition.XgetValueType();

            // Value type 4 is a binary block and needs processing kind 2 in place of the 0 that
            // setRackModule gave. It is set before setAddress, which asks for the key.
            if (valueType == 4)
                identifier.setProcessingKind (2);

            setAddress (identifier, entry.mt, entry.channel, entry.aux, entry.p);

            // Only value type 0 travels as a 32-bit number; the other types are turned into text.
            if (valueType == 0)
            {
                if (! rackNetlist->XwriteParamValue (identifier.getTargetPath(), (juce::int32) (int) value))
                    return false;
            }
            else
            {
                auto text = XUtility::XvariantToString (value, valueType);

                // An empty text is replaced by one blank, so the value passed on is never empty.
                if (text.isEmpty())
                    text = " ";

                // Booleans, reals and texts travel as text segments on purpose, under their own targets.
                if (! rackNetlist->writeParamValueText (identifier.getTargetPath(), text))
                    return false;
            }
        }
        else
        {
            logError ("XDSPCompilableComponent::XwriteNetlistParam: Cannot determine what netlist to write to");
            return false;
        }

        // The meter counter moves only for meter types, and only after the value was written, so
        // the entry that breaks the limit is already in the netlist when the walk stops.
        return ! isMeter (entry.mt) || meterCounter++ <= meterLimit;
    });

    if (! written)
        return false;

    // Added once per module, after all its values. Only the compact netlist is also given the
    // module name.
    if (! netlist->XaddPermID (moduleID) || ! netlist->XaddDynamicID (getModuleNumber())
        || (compactNetlist != nullptr && ! compactNetlist->XaddModuleName (moduleName)))
    {
        logError ("XDSPCompilableComponent::XwriteNetlistParam: Cannot write module ID or name. Netlist build failed");
        return false;
    }

    return true;
}

//==============================================================================
const std::vector<XDSPCompilableComponent::PresetPosition>& XDSPCompilableComponent::getPresetPositions()
{
    // Keeps the preset positions between calls, so that writing many presets walks the definition
    // once. The layout is rebuilt when the definition, component ID, DSP type, channel count or
    // aux count differs; anything else that comes to influence the positions must join this test.
    // The returned reference holds its contents until the next rebuild.
    auto& layout = presetLayout;
    const int family = XgetDSPType();
    const int channels = getParameterChannelCount();
    const int auxes = getAuxCount();

    if (layout.definition == cachedDefinition && layout.moduleID == XgetComponentID() && layout.family == family
        && layout.channels == channels && layout.auxes == auxes)
        return layout.positions;

    // Replaces the whole layout, which also empties the positions before they are collected again.
    layout = { cachedDefinition, XgetComponentID(), family, channels, auxes, {} };

    XDSPTavrinParameterID identifier;
    // Set once for all positions, since setAddress overwrites just the four parts that change.
    setRackModule (identifier, XgetComponentID(), cachedDefinition->XgetName());

    forEachParameterValue (true, "XDSPCompilableComponent::XwritePresetData: ", [&] (const ParameterEntry& entry)
    {
        juce::String targetPath;

        // Only rack presets address values by target path. Compact positions leave it empty, as
        // their entries are written by order alone.
        if (family == rackFamily)
        {
            setAddress (identifier, entry.mt, entry.channel, entry.aux, entry.p);
            targetPath = identifier.getTargetPath();
        }

        layout.positions.push_back ({ XModulePresetValue::makeKey (entry.mt, entry.channel, entry.aux, entry.p),
                                      targetPath });
        return true;
    });

    return layout.positions;
}

// Writes one preset of the module by looking up each position's key. With 10 positions and 3 held
// values, a compact preset gets 10 entries, 7 of them disabled, while a rack preset gets 3.
bool XDSPCompilableComponent::XwritePresetData (int presetIndex, XDSPTavrinPreset* presetData)
{
    if (cachedDefinition == nullptr)
        cacheDefinition();

    if (cachedDefinition == nullptr || presetData == nullptr)
    {
        logError ("XDSPCompilableComponent::XwritePresetData: Cannot obtain Module Definition. Preset build failed");
        return false;
    }

    const int family = XgetDSPType();
    auto* compactData = family == compactFamily ? dynamic_cast<XDSPHalvoranPreset*> (presetData) : nullptr;
    auto* rackData = family == rackFamily ? dynamic_cast<XDSPDravikPreset*> (presetData) : nullptr;
    // May be null. A compact preset then gets a disabled entry at every position, which keeps the
    // entries of later modules in place.
    const auto* preset = getPreset (presetIndex);
    const auto index = (juce::uint16) presetIndex;

    // A rack preset writes only the values it holds: without values there is nothing to visit.
    if (compactData == nullptr && (preset == nullptr || preset->XisEmpty()))
        return true;

    for (const auto& position : getPresetPositions())
    {
        const auto* value = preset != nullptr ? preset->findValue (position.key) : nullptr;

        if (value == nullptr)
        {
            // Compact presets hold an entry for every parameter, in netlist order.
            if (compactData != nullptr && ! compactData->XwriteNextDisabledPresetValue (index))
                return false;

            continue;
        }

        // Both formats take the value as a 32-bit integer, whatever type the preset holds.
        const auto number = (juce::int32) (int) value->getValue();

        if (compactData != nullptr && ! compactData->XwriteNextPresetValue (index, number))
            return false;

        if (rackData != nullptr && ! rackData->XwriteNextPresetValue (index, position.targetPath, number))
            return false;
    }

    return true;
}

//==============================================================================
bool XDSPCompilableComponent::Xwrite3rdPartyControlConfigData (XDSPTavrin3rdPartyControlConfig* configData)
{
    auto* list = getThirdPartyControlList();

    // Having no entries counts as success and is settled first, so such a module needs neither a
    // definition nor config data.
    if (list == nullptr || list->size() == 0)
        return true;

    if (cachedDefinition == nullptr)
        cacheDefinition();

    if (cachedDefinition == nullptr || configData == nullptr)
    {
        logError ("XDSPCompilableComponent::Xwrite3rdPartyControlConfigData: Cannot obtain Module Definition. "
                  "3rd party control config build failed");
        return false;
    }

    // The list writes its own entries; the module adds its component ID and the definition, and
    // passes the list's result on.
    return list->XwriteEntriesToConfigData (XgetComponentID(), *configData, cachedDefinition);
}
