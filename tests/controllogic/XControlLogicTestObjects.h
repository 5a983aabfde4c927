#pragma once

#include "controllogic/XCTLCompilableUserDefinedComponent.h"
#include "controllogic/XCTLFeedbackModuleComponent.h"
#include "foundation/XHexAndVariant.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XDSPTargetPath.h"
#include "model/XSharedConstantTables.h"

#include "XComponentTestObjects.h"
#include "XLinkTestObjects.h"
#include "XScopedClassRegistration.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

/**
    Stand-ins for the block classes of later issues, for the tests of the
    block base, the block library and the runtime driver (header only; the
    test program links the control-logic library).

    - XTestBlock<Base>: a block that notes its runtime calls and parameter sets.
    - XTestLogicGate: an AND gate by the reference rule (output only when every
      input is valid and one has its changed flag set), reporting its input
      changes and its output, noting the parameter sets it receives.
    - XTestLogicSource: a button whose parameter sets become its output.
    - XTestFeedbackBlock: hands the value captured at input 0 to output 0 at
      its next processing.
    - XRefusingParameterID<Kind>: an identifier that refuses an element with
      a REFUSE attribute; XTestBindingBlock loads its bindings through them.
    - XControlLogicFixture: the shipped definitions, the test classes
      registered for AND____C, LFB____C, ULUA___C and UIMBTN_C, and a fake
      container.

    Every runtime call is noted in a shared call log as "<operation> <component ID>".
*/
inline juce::StringArray& controlLogicCallLog()
{
    static juce::StringArray log;
    return log;
}

template <typename Base>
class XTestBlock : public Base
{
public:
    void XinitializeProcessControl() override
    {
        note ("initialise");
        Base::XinitializeProcessControl();
    }

    void XreleaseProcessControl() override
    {
        note ("release");
        Base::XreleaseProcessControl();
    }

    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override
    {
        updates.add (juce::String (channel) + "/" + juce::String (aux) + "/" + juce::String (parameterId) + "=" + value);
        Base::XupdateControlParameter (channel, aux, parameterId, value);
    }

    /** What a network block does when data arrives on its thread. */
    void announceReceivedData()      { this->callModuleListeners(); }

    void note (const char* operation)
    {
        controlLogicCallLog().add (juce::String (operation) + " " + juce::String (this->XgetComponentID()));
    }

    juce::StringArray updates;
};

//==============================================================================
class XTestLogicGate : public XTestBlock<XCTLCompilableComponent>
{
public:
    static constexpr juce::uint8 stateType = 9;

    void XinitializeProcessControl() override
    {
        XTestBlock::XinitializeProcessControl();
        const auto moduleName = XgetModuleDefinitionName();
        inputPaths.clear();
        inputCache.clear();

        for (int i = 0; i < getNumBufferedInputs(); ++i)
        {
            inputPaths.add (XUtility::XgenerateDSPTargetPath (1, moduleName, XgetComponentID(), stateType, (juce::uint8) i, 0, 0));
            inputCache.add (juce::var());
        }

        outputPath = XUtility::XgenerateDSPTargetPath (1, moduleName, XgetComponentID(), stateType, 255, 0, 1);
    }

    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override
    {
        const juce::ScopedLock lock (getBlockLock());
        note ("process");

        bool allValid = getNumBufferedInputs() > 0;
        bool anyChanged = false;
        bool result = true;

        for (int i = 0; i < getNumBufferedInputs(); ++i)
        {
            const auto buffer = getInputBuffer (i);

            if (valid[buffer] == 0)
            {
                allValid = false;
                continue;
            }

            const bool state = (bool) *values[buffer];
            anyChanged = anyChanged || changed[buffer] != 0;
            result = result && state;

            if (inputCache.getReference (i) != juce::var (state))
            {
                inputCache.set (i, state);
                paths.add (&inputPaths.getReference (i));
                texts.add (state ? "1" : "0");
            }
        }

        if (allValid && anyChanged && getNumBufferedOutputs() > 0)
        {
            const auto buffer = getOutputBuffer (0);
            *values[buffer] = result;
            valid[buffer] = 1;
            changed[buffer] = 1;
            paths.add (&outputPath);
            texts.add (result ? "1" : "0");
        }

        XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
    }

    juce::StringArray inputPaths;
    juce::Array<juce::var> inputCache;
    juce::String outputPath;
};

//==============================================================================
/** A button without inputs: a set of its parameter (255, 0, 0) becomes its
    output at its next processing. */
class XTestLogicSource : public XTestBlock<XCTLCompilableComponent>
{
public:
    void XinitializeProcessControl() override
    {
        XTestBlock::XinitializeProcessControl();
        outputPath = XUtility::XgenerateDSPTargetPath (1, XgetModuleDefinitionName(), XgetComponentID(), 9, 255, 0, 0);
    }

    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override
    {
        {
            const juce::ScopedLock lock (getBlockLock());

            if (channel == 255 && parameterId == 0)
                state = value == "1";
        }

        XTestBlock::XupdateControlParameter (channel, aux, parameterId, value);
    }

    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override
    {
        const juce::ScopedLock lock (getBlockLock());
        note ("process");

        if (state.has_value() && getNumBufferedOutputs() > 0)
        {
            const auto buffer = getOutputBuffer (0);
            *values[buffer] = *state;
            valid[buffer] = 1;
            changed[buffer] = 1;
            paths.add (&outputPath);
            texts.add (*state ? "1" : "0");
            state.reset();
        }

        XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
    }

    std::optional<bool> state;
    juce::String outputPath;
};

//==============================================================================
class XTestFeedbackBlock : public XTestBlock<XCTLFeedbackModuleComponent>
{
public:
    void XinitializeProcessControl() override
    {
        XTestBlock::XinitializeProcessControl();
        inputPath = XUtility::XgenerateDSPTargetPath (1, XgetModuleDefinitionName(), XgetComponentID(), 9, 0, 0, 0);
    }

    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override
    {
        const juce::ScopedLock lock (getBlockLock());
        note ("process");

        if (captured && getNumBufferedOutputs() > 0)
        {
            const auto buffer = getOutputBuffer (0);
            *values[buffer] = capturedValue;
            valid[buffer] = 1;
            changed[buffer] = 1;
            captured = false;
        }

        XCTLFeedbackModuleComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
    }

    void XcaptureFeedbackInput (juce::var* const* values, juce::uint8* valid, juce::uint8*, juce::int32,
                                juce::Array<const juce::String*>& paths, juce::StringArray& texts) override
    {
        const juce::ScopedLock lock (getBlockLock());
        note ("capture");

        const auto buffer = getInputBuffer (0);

        if (getNumBufferedInputs() > 0 && valid[buffer] != 0)
        {
            if (*values[buffer] != capturedValue)
            {
                capturedValue = *values[buffer];
                paths.add (&inputPath);
                texts.add (capturedValue.toString());
            }

            captured = true;
        }
    }

    juce::String inputPath;
    juce::var capturedValue;
    bool captured = false;
};

//==============================================================================
class XTestUserDefinedBlock : public XTestBlock<XCTLCompilableUserDefinedComponent>
{
};

//==============================================================================
/** Refuses an element that carries a REFUSE attribute. */
template <typename Kind>
class XRefusingParameterID : public Kind
{
public:
    bool XloadXML (const juce::XmlElement& element) override
    {
        return ! element.hasAttribute ("REFUSE") && Kind::XloadXML (element);
    }
};

/** A gate that loads its bindings through refusing identifiers. */
class XTestBindingBlock : public XTestLogicGate
{
protected:
    std::unique_ptr<XDSPParameterID> createParameterID (BindingKind kind) const override
    {
        switch (kind)
        {
            case BindingKind::device:       return std::make_unique<XRefusingParameterID<XDSPTavrinParameterID>>();
            case BindingKind::thirdParty:   return std::make_unique<XRefusingParameterID<XDSP3rdPartyParameterID>>();
            case BindingKind::generic:      return std::make_unique<XRefusingParameterID<XDSPGenericParameterID>>();
        }

        return {};
    }
};

//==============================================================================
namespace TestBlocks
{
    constexpr int logicAnd = 800100;
    constexpr int logicFeedback = 800600;
    constexpr int momentaryButton = 800702;
    constexpr int script = 800800;
}

/** The shipped definitions, the test classes and a container for the blocks. */
struct XControlLogicFixture
{
    XControlLogicFixture()
    {
        controlLogicCallLog().clear();
    }

    XScopedShippedDefinitions definitions;
    XScopedClassRegistration gates { "XCTLAND____CComponent", makePlainCreator<XTestBindingBlock>() };
    XScopedClassRegistration feedbacks { "XCTLLFB____CComponent", makePlainCreator<XTestFeedbackBlock>() };
    XScopedClassRegistration scripts { "XCTLULUA___CComponent", makePlainCreator<XTestUserDefinedBlock>() };
    XScopedClassRegistration buttons { "XCTLUIMBTN_CComponent", makePlainCreator<XTestLogicSource>() };
    XFakeLinkedContainer container;

    /** A block of the type made in the container, with that many input channels. */
    template <typename BlockType = XTestBindingBlock>
    BlockType* add (int typeID = TestBlocks::logicAnd, int inputs = 0)
    {
        auto* block = container.add (createObjectAs<BlockType> (typeID, &container));

        if (block != nullptr && inputs > 0)
            block->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, inputs);

        return block;
    }

    /** A gate with its buffer numbers and compile position. */
    XTestLogicGate* gate (juce::uint16 dynamicID, std::initializer_list<int> inputBuffers, int outputBuffer)
    {
        auto* block = add (TestBlocks::logicAnd, (int) inputBuffers.size());

        if (block != nullptr)
        {
            int i = 0;

            for (auto buffer : inputBuffers)
                block->setInputBuffer (i++, buffer);

            block->setOutputBuffer (0, outputBuffer);
            block->setDynamicID (dynamicID);
        }

        return block;
    }

    /** A block read from the element text, made in the container. */
    template <typename BlockType = XTestBindingBlock>
    std::unique_ptr<BlockType> load (const juce::String& elementText, int typeID = TestBlocks::logicAnd)
    {
        auto block = createObjectAs<BlockType> (typeID, &container);
        auto element = juce::parseXML (elementText);
        loaded = block != nullptr && element != nullptr && block->XloadXML (*element);
        return block;
    }

    bool loaded = false;
};

/** The whole element of a block, as saved with its values. */
inline juce::String savedText (const XBaseObject& object, bool withValues = true)
{
    juce::MemoryOutputStream stream;
    EXPECT_TRUE (object.XsaveXML (stream, withValues, false, false));
    return stream.toString();
}
