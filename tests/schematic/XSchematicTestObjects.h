#pragma once

#include "foundation/XLog.h"
#include "model/XComponentEditingAttributes.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XSharedConstantTables.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "schematic/XCompilableComponent.h"
#include "schematic/XCompilableIO.h"
#include "schematic/XCompilableLink.h"

#include "XComponentTestObjects.h"
#include "XLinkTestObjects.h"
#include "XScopedClassRegistration.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

#include <memory>

/**
    A plain compilable module for the tests of the compile steps and the
    module values, so that they do not depend on the DSP module classes
    (header only; the test program links the schematic library).

    - XTestCompilableModule: a compilable module that writes its whole
      COMPONENT element, knows the DSP point element names, draws its buffer
      numbers from the current allocator pair (audio for point type 0, logic
      for 1 and 6), answers the definition's source and output flags, and
      counts how often the ordering step asked whether it is a source.
    - XTestEditingAttributes, registered as the DSP modules' editing record.
    - XCompileFixture: fixture module definitions in a fake container, the
      rack allocator pair, and a compile run as the driver does it.
*/
class XTestCompilableModule : public XWholeElement<XCompilableComponent>
{
public:
    void XobjectInitialize() override
    {
        XCompilableComponent::XobjectInitialize();
        setIOElementNames (XSharedConstants::XgetDSPModuleIOElementNames());
    }

    bool XisSourceModule() override
    {
        ++sourceQuestions;
        auto* moduleDefinition = getDSPModuleDefinition();
        return moduleDefinition != nullptr && moduleDefinition->XisSignalSource();
    }

    bool XisOutputModule() override
    {
        auto* moduleDefinition = getDSPModuleDefinition();
        return moduleDefinition != nullptr && moduleDefinition->XisSignalOutput();
    }

    juce::uint16 XgetNextIOBuffer (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic) override
    {
        return raise (pointType, largestAudio, largestLogic,
                      [] { return XUniqueAudioIOBufferID::XgetNextIOBufferID(); },
                      [] { return XUniqueLogicIOBufferID::XgetNextIOBufferID(); });
    }

    void XreleaseIOBuffer (int pointType, juce::uint16 buffer) override
    {
        releasedBuffers.add (buffer);

        if (pointType == 0)
            XUniqueAudioIOBufferID::XreleaseIOBufferID (buffer);
        else
            XUniqueLogicIOBufferID::XreleaseIOBufferID (buffer);
    }

    juce::uint16 XgetEmptyInputIOBuffer (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic) override
    {
        return raise (pointType, largestAudio, largestLogic,
                      [] { return XUniqueAudioIOBufferID::getCurrent()->XgetEmptyInputIOBufferID(); },
                      [] { return XUniqueLogicIOBufferID::getCurrent()->XgetEmptyInputIOBufferID(); });
    }

    juce::uint16 XgetEmptyOutputIOBuffer (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic) override
    {
        return raise (pointType, largestAudio, largestLogic,
                      [] { return XUniqueAudioIOBufferID::getCurrent()->XgetEmptyOutputIOBufferID(); },
                      [] { return XUniqueLogicIOBufferID::getCurrent()->XgetEmptyOutputIOBufferID(); });
    }

    int XgetParameterProcessingKind (int valueType) const override
    {
        return valueType == 4 ? 2 : 0;
    }

    using XCompilableComponent::setFrequencyCount;
    using XCompilableComponent::setEditingAttributes;
    using XCompilableComponent::getHeldEditingAttributes;

    int sourceQuestions = 0;
    juce::Array<juce::uint16> releasedBuffers;

private:
    template <typename Audio, typename Logic>
    static juce::uint16 raise (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic,
                               Audio&& audio, Logic&& logic)
    {
        const auto number = pointType == 0 ? audio() : logic();
        auto& largest = pointType == 0 ? largestAudio : largestLogic;
        largest = juce::jmax (largest, number);
        return number;
    }
};

/** The editing record of the DSP modules (type 231002), as a plain record. */
class XTestEditingAttributes : public XComponentEditingAttributes
{
};

//==============================================================================
/** The fixture module definitions (DSP module library). */
namespace TestDSPModules
{
    /** One audio input "In" per input channel, one audio output "Out" per
        output channel; 1 of each to start with. */
    constexpr int relay = 5;
    /** The same points, a signal source. */
    constexpr int source = 6;
    /** One audio input per input channel (1 to 3), no outputs, and one
        parameter per duplicate policy (P 0 to 7), see below. */
    constexpr int parameters = 7;
    /** The relay's points, a module that keeps no presets. */
    constexpr int noPresets = 8;

    /** MT of every fixture parameter. */
    constexpr juce::uint8 mt = 2;

    // The parameters: P, policy, default.
    constexpr juce::uint8 perModule = 0;        // MODULE, 5
    constexpr juce::uint8 perChannel = 1;       // CHANNEL, 10
    constexpr juce::uint8 perAux = 2;           // AUX, 20
    constexpr juce::uint8 perAuxOfChannel0 = 3; // AUX_CHNL0, 30
    constexpr juce::uint8 perChannelAndAux = 4; // CHANNEL_AUX, 40
    constexpr juce::uint8 none = 5;             // NONE
    constexpr juce::uint8 notCurrent = 6;       // CHANNEL, NON_CURRENT_VALUE_PARAM
    constexpr juce::uint8 trim = 7;             // CHANNEL, NO_PRESET, default 70, unit "dB", precision 1

    inline juce::String parameter (int p, const char* name, const char* policy, int defaultValue,
                                   const char* extra = "")
    {
        return "<DSP_PARAMETER ID=\"" + juce::String (p) + "\" NAME=\"" + name + "\" VT=\"0\" DEFAULT=\""
             + juce::String (defaultValue) + "\" D_MIN=\"0\" D_MAX=\"200\" MODTYPE=\"2\" DUPLICATE_POLICY=\""
             + policy + "\" " + extra + "/>";
    }

    inline juce::String definitions()
    {
        const juce::String relayIO ("<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" G_2_T_0_OUT=\"1\" G_2_T_0_OUT_0=\"Out\""
                                    " IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/>");

        return "<DEFINITION ID=\"5\" NAME=\"Relay\" DESC=\"Relay\">" + relayIO
             + parameter (0, "Gain", "CHANNEL", 0) + "</DEFINITION>"
             + "<DEFINITION ID=\"6\" NAME=\"Source\" DESC=\"Source\" IS_SIGNAL_SOURCE=\"TRUE\">" + relayIO
             + "</DEFINITION>"
             + "<DEFINITION ID=\"7\" NAME=\"Params\" DESC=\"Params\" IS_USE_AUX=\"TRUE\">"
               "<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" IN_1=\"TRUE\" IN_2=\"TRUE\" IN_3=\"TRUE\"/>"
             + parameter (perModule, "Level", "MODULE", 5)
             + parameter (perChannel, "Gain", "CHANNEL", 10)
             + parameter (perAux, "Band", "AUX", 20)
             + parameter (perAuxOfChannel0, "Shelf", "AUX_CHNL0", 30)
             + parameter (perChannelAndAux, "Eq", "CHANNEL_AUX", 40)
             + parameter (none, "Idle", "NONE", 50)
             + parameter (notCurrent, "Meter", "CHANNEL", 60, "NON_CURRENT_VALUE_PARAM=\"TRUE\"")
             + parameter (trim, "Trim", "CHANNEL", 70, "NO_PRESET=\"TRUE\" UNIT=\"dB\" PRECISION=\"1\"")
             + "</DEFINITION>"
             + "<DEFINITION ID=\"8\" NAME=\"NoPreset\" DESC=\"NoPreset\" NO_PRESET=\"TRUE\">" + relayIO
             + parameter (0, "Gain", "CHANNEL", 0) + "</DEFINITION>";
    }

    inline juce::uint32 key (juce::uint8 c, juce::uint8 a, juce::uint8 p)
    {
        return XModulePresetValue::makeKey (mt, c, a, p);
    }
}

//==============================================================================
/** Installs a fresh rack audio and logic allocator pair (start 4096: empty
    input 4096, empty output 4097, general numbers from 4098) while it lives. */
struct XScopedRackAllocators
{
    XScopedRackAllocators()
    {
        XUniqueAudioIOBufferID::setCurrent (&audio);
        XUniqueLogicIOBufferID::setCurrent (&logic);
    }

    ~XScopedRackAllocators()
    {
        XUniqueAudioIOBufferID::setCurrent (nullptr);
        XUniqueLogicIOBufferID::setCurrent (nullptr);
    }

    XUniqueDravikAudioIOBufferID audio { 4096 };
    XUniqueDravikLogicIOBufferID logic { 4096 };
};

/** Fixture definitions loaded, the test module registered as the DSP module
    class and the editing record as the DSP one, a fake container to hold the
    modules. */
struct XCompileFixture
{
    XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", TestDSPModules::definitions() };
    XScopedClassRegistration modules { "XDSPCompilableComponent", makePlainCreator<XTestCompilableModule>() };
    XScopedClassRegistration records { "XDSPComponentEditingAttributes", makePlainCreator<XTestEditingAttributes>() };
    XScopedClassRegistration plainComponents { "XSystemComponent", makePlainCreator<XTestConnectable>() };
    XFakeLinkedContainer container;

    /** A module of the definition with the given channels, its points built. */
    XTestCompilableModule* add (int definitionID, int inputs = 1, int outputs = 1)
    {
        auto* module = container.add (createObjectAs<XTestCompilableModule> (definitionID, &container));

        if (module != nullptr)
        {
            module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, inputs);
            module->XsetPropertyValue (XModuleConnectivityComponent::outputChannelsRow, outputs);
        }

        return module;
    }

    /** A module of the parameter definition with the given channels and frequency
        count, its current values made. */
    XTestCompilableModule* addParameterModule (int channels = 2, int frequencies = 3)
    {
        auto* module = add (TestDSPModules::parameters, channels, 0);
        module->setFrequencyCount (frequencies);
        module->xreGenerateCurrentValueList (true, false, 0);
        return module;
    }

    /** A module made in the container and read from the element text. */
    XTestCompilableModule* load (int definitionID, const juce::String& elementText, bool expectLoaded = true)
    {
        auto module = createObjectAs<XTestCompilableModule> (definitionID, &container);
        auto element = juce::parseXML (elementText);
        const bool loaded = module != nullptr && element != nullptr && module->XloadXML (*element);
        EXPECT_EQ (loaded, expectLoaded) << elementText;
        return module != nullptr ? container.add (std::move (module)) : nullptr;
    }

    /** A link from output `out` of one module to input `in` of another. */
    static XCompilableLink* connect (XConnectivityComponent& from, int out, XConnectivityComponent& to, int in)
    {
        auto* point = from.XgetOutputPoint (out);

        if (point == nullptr)
            return nullptr;

        return dynamic_cast<XCompilableLink*> (point->XcreateNewOutputLink (from.XgetComponentID(), out,
                                                                            to.XgetComponentID(), in));
    }

    /** The ordering and assignment a compile runs: every module reset, the
        ordering started at every source and every module without connected
        inputs, then buffers given level by level in container order. */
    void compile (juce::uint16& largestAudio, juce::uint16& largestLogic)
    {
        juce::Array<XCompilableComponent*> compilable;

        for (auto* child : container.children)
            if (auto* module = dynamic_cast<XCompilableComponent*> (child))
                compilable.add (module);

        for (auto* module : compilable)
            module->resetForCompile();

        for (auto* module : compilable)
            if (module->XisSourceModule() || module->XhasNoConnectedInput())
                module->XcompileObject();

        for (int hop = 1; hop <= compilable.size(); ++hop)
        {
            for (auto* module : compilable)
            {
                if (module->getHopCount() == hop)
                {
                    module->setReadyForAssignment (true);
                    module->XassignIOBuffer (largestAudio, largestLogic);
                }
            }
        }
    }

    void compile()
    {
        juce::uint16 audio = 0, logic = 0;
        compile (audio, logic);
    }
};

/** A compilable point of a module: input or output number i. */
inline XCompilableIO* inputOf (XConnectivityComponent& module, int i)
{
    return dynamic_cast<XCompilableIO*> (module.XgetInputPoint (i));
}

inline XCompilableIO* outputOf (XConnectivityComponent& module, int i)
{
    return dynamic_cast<XCompilableIO*> (module.XgetOutputPoint (i));
}
