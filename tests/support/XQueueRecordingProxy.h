#pragma once

#include "model/XDravikDeviceDefinition.h"
#include "proxies/XBaseProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

/** A remote command as it was handed to a proxy's queue. */
struct XQueuedCommand
{
    int mode = -1;
    int command = -1;
    juce::Array<juce::var> arguments;
};

/**
    A proxy of the given class whose remote commands are recorded where the
    pool would take them, instead of running on a worker: every overload of
    XprocessRemoteCommand records the mode, number and arguments and answers
    true, or, while refusing, records nothing and answers false. The
    recorded arguments keep their objects referenced. Message thread only.
*/
template <typename Proxy>
class XQueueRecordingProxy final : public Proxy
{
public:
    template <typename... Arguments>
    explicit XQueueRecordingProxy (Arguments&&... arguments) : Proxy (std::forward<Arguments> (arguments)...) {}

    bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                juce::var a5, juce::var a6, juce::var a7, juce::var a8) override
    {
        return record (mode, command, { a1, a2, a3, a4, a5, a6, a7, a8 });
    }

    bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                juce::var a5, juce::var a6, juce::var a7) override
    {
        return record (mode, command, { a1, a2, a3, a4, a5, a6, a7 });
    }

    bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                juce::var a5, juce::var a6) override
    {
        return record (mode, command, { a1, a2, a3, a4, a5, a6 });
    }

    bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                juce::var a5) override
    {
        return record (mode, command, { a1, a2, a3, a4, a5 });
    }

    bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4) override
    {
        return record (mode, command, { a1, a2, a3, a4 });
    }

    bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3) override
    {
        return record (mode, command, { a1, a2, a3 });
    }

    bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2) override
    {
        return record (mode, command, { a1, a2 });
    }

    bool XprocessRemoteCommand (int mode, int command, juce::var a1) override
    {
        return record (mode, command, { a1 });
    }

    bool XprocessRemoteCommand (int mode, int command) override
    {
        return record (mode, command, {});
    }

    /** The only command queued so far (a test failure when there is not exactly one). */
    XQueuedCommand onlyCommand() const
    {
        EXPECT_EQ (queued.size(), 1u);
        return queued.empty() ? XQueuedCommand() : queued.front();
    }

    std::vector<XQueuedCommand> queued;
    bool refusing = false;

private:
    bool record (int mode, int command, juce::Array<juce::var> arguments)
    {
        if (refusing)
            return false;

        queued.push_back ({ mode, command, std::move (arguments) });
        return true;
    }
};

//==============================================================================
/** A device definition read from the attributes given (ID, NAME and DESC are added). */
inline std::unique_ptr<XDravikDeviceDefinition> makeDeviceDefinition (const juce::String& attributes)
{
    const auto element = juce::parseXML ("<DEFINITION ID=\"700001\" NAME=\"Model\" DESC=\"Model\" " + attributes + "/>");
    auto definition = std::make_unique<XDravikDeviceDefinition>();

    if (element == nullptr || definition->XloadXML (element.get()) == 0)
    {
        ADD_FAILURE() << "definition not read: " << attributes;
        return {};
    }

    return definition;
}
