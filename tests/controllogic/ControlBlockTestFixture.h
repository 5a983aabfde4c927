#pragma once

#include "controllogic/ControlSchematicRunner.h"
#include "controllogic/XCTLArithmeticComponents.h"
#include "controllogic/XCTLByteStreamComponents.h"
#include "controllogic/XCTLConditionalComponents.h"
#include "schematic/XModulePresetValue.h"

#include "XControlLogicTestObjects.h"

#include <gtest/gtest.h>

#include <vector>

/**
    Real blocks run by the runtime driver. Sources come first: real numeric
    and byte constants (one channel each, fed by parameter sets) and test
    buttons, with component IDs from 10, compile positions from 0 and output
    buffers from 2 in the order made. The block under test (component ID 30)
    is made last and writes its outputs from the first buffer after the
    sources'. Reports are kept as "<MT>/<C>/<A>/<P>=<text>" for the block
    under test only.
*/
struct ControlBlockFixture : XControlLogicFixture
{
    static constexpr int numericConstant = 800300;
    static constexpr int byteConstant = 800400;

    XScopedClassRegistration registrations[13] {
        { "XCTLNADD___CComponent", makePlainCreator<XCTLNADD___CComponent>() },
        { "XCTLNSUB___CComponent", makePlainCreator<XCTLNSUB___CComponent>() },
        { "XCTLNMULT__CComponent", makePlainCreator<XCTLNMULT__CComponent>() },
        { "XCTLNDIV___CComponent", makePlainCreator<XCTLNDIV___CComponent>() },
        { "XCTLNINC___CComponent", makePlainCreator<XCTLNINC___CComponent>() },
        { "XCTLNRCONV_CComponent", makePlainCreator<XCTLNRCONV_CComponent>() },
        { "XCTLNIF____CComponent", makePlainCreator<XCTLNIF____CComponent>() },
        { "XCTLBIF____CComponent", makePlainCreator<XCTLBIF____CComponent>() },
        { "XCTLNCONST_CComponent", makePlainCreator<XCTLNCONST_CComponent>() },
        { "XCTLBCONST_CComponent", makePlainCreator<XCTLBCONST_CComponent>() },
        { "XCTLBCOMB__CComponent", makePlainCreator<XCTLBCOMB__CComponent>() },
        { "XCTLBEXTRA_CComponent", makePlainCreator<XCTLBEXTRA_CComponent>() },
        { "XCTLBEXVAR_CComponent", makePlainCreator<XCTLBEXVAR_CComponent>() },
    };

    /** A source of the type; its output buffer. */
    int source (int typeID)
    {
        auto* block = add<XCTLCompilableComponent> (typeID);
        EXPECT_NE (block, nullptr);

        if (block == nullptr)
            return 0;

        block->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);
        block->XsetComponentID ((juce::uint16) (10 + numSources));
        block->setDynamicID ((juce::uint16) numSources);
        block->setOutputBuffer (0, 2 + numSources);
        sourceNames.add (block->XgetModuleDefinitionName());
        return 2 + numSources++;
    }

    int number()    { return source (numericConstant); }
    int bytes()     { return source (byteConstant); }
    int button()    { return source (TestBlocks::momentaryButton); }

    /** Sets source n (0 first): a number or bytes as text, or a button's "1"/"0". */
    void set (int n, const juce::String& text)
    {
        const auto name = sourceNames[n];
        const auto path = name == "UIMBTN_C" ? "/CTL/UIMBTN_C/" + juce::String (10 + n) + "/9/255/0/0"
                                             : "/CTL/" + name + "/" + juce::String (10 + n) + "/9/0/0/0";
        EXPECT_TRUE (runner->setParameter (path, text)) << path;
    }

    /** The block under test with that many channels, reading the buffers (0: unconnected). */
    XCTLCompilableComponent* block (int typeID, int channels, std::initializer_list<int> inputBuffers = {})
    {
        auto* made = add<XCTLCompilableComponent> (typeID);

        if (made == nullptr)
            return nullptr;

        made->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, channels);
        made->XsetComponentID (30);
        made->setDynamicID (100);
        int i = 0;

        for (auto buffer : inputBuffers)
            made->setInputBuffer (i++, buffer);

        for (int o = 0; o < made->getNumBufferedOutputs(); ++o)
            made->setOutputBuffer (o, output (o));

        tested = made;
        return made;
    }

    /** The buffer of output o of the block under test. */
    int output (int o) const    { return 2 + numSources + o; }

    /** Sets a current value of the block under test before start. */
    void configure (juce::uint8 mt, juce::uint8 channel, juce::uint8 parameter, const juce::var& value)
    {
        ASSERT_NE (tested, nullptr);
        EXPECT_TRUE (tested->XsetCurrentValue (XModulePresetValue::makeKey (mt, channel, 0, parameter), value))
            << (int) mt << "/" << (int) channel << "/" << (int) parameter;
    }

    /** Prepares the driver and runs the first round, whose reports go to firstRound. */
    void start()
    {
        juce::Array<XCTLCompilableComponent*> all;

        for (auto* child : container.children)
            if (auto* made = dynamic_cast<XCTLCompilableComponent*> (child))
                all.add (made);

        runner = std::make_unique<ControlSchematicRunner> (all, 2 + numSources + 70,
            [this] (const juce::StringArray& paths, const juce::StringArray& texts)
            {
                for (int i = 0; i < paths.size(); ++i)
                    reports.add (paths[i] + "=" + texts[i]);
            }, clock);

        ASSERT_TRUE (runner->prepare().wasOk());
        firstRound = round();
    }

    /** Sends a parameter set to the block under test. */
    void update (const juce::String& mtChannelAuxParameter, const juce::String& text)
    {
        EXPECT_TRUE (runner->setParameter ("/CTL/" + tested->XgetModuleDefinitionName() + "/30/" + mtChannelAuxParameter, text));
    }

    /** Runs a round; the reports of the block under test, without their "/CTL/<NAME>/30/". */
    juce::String round()
    {
        runner->runRound();
        const auto prefix = "/CTL/" + tested->XgetModuleDefinitionName() + "/30/";
        juce::StringArray own;

        for (auto& r : reports)
            if (r.startsWith (prefix))
                own.add (r.substring (prefix.length()));

        reports.clear();
        return own.joinIntoString (" ");
    }

    const juce::var& value (int buffer) const  { return runner->getValue (buffer); }
    bool isValid (int buffer) const            { return runner->isValid (buffer); }

    /** The bytes of a buffer as hexadecimal text; "none" when it holds no byte block. */
    juce::String hex (int buffer) const
    {
        const auto* block = value (buffer).getBinaryData();
        return block == nullptr ? juce::String ("none") : juce::String::toHexString (block->getData(), (int) block->getSize(), 0);
    }

    int numSources = 0;
    juce::StringArray sourceNames;
    XCTLCompilableComponent* tested = nullptr;
    juce::StringArray reports;
    juce::String firstRound;
    ControlSchematicRunner::Clock clock;    // none: the runner's own
    std::unique_ptr<ControlSchematicRunner> runner;
};
