/*
 * Holds what tests of the generic DSP service share: builders for device XML, converters between
 * text and bytes, a listener that records reports and a fixture that sets the service up. A test
 * joins the XML pieces, turns them into a description with makeDescription, registers it under
 * deviceAddress and then sends or receives messages. What the service reports lands in the
 * listener and what it logs in the capture, and the assertions read both back. The service is a
 * singleton, so the fixture deletes it after a test to keep one test's registrations out of the
 * next.
 */
#pragma once

#include "services/XGenericDSPService.h"

#include "model/XDSPGenericParameterID.h"

#include "protocol/XGenericProtocolDescription.h"

#include "XFakeGenericProtocolEngine.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GenericServiceTesting
{
    using Bytes = std::vector<juce::uint8>;

    // The loopback address lets peers on the same machine play the device.
    inline const juce::String deviceAddress { "127.0.0.1" };

    /** Waits up to timeoutMilliseconds for the condition. */
    inline bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

        while (! condition())
        {
            // The condition is asked once more after the deadline, so one that came true during
            // the last sleep still counts.
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return condition();

            juce::Thread::sleep (1);
        }

        return true;
    }

    /** A description read from the attributes and children of a DEFINITION element. */
    inline std::unique_ptr<XGenericProtocolDescription> makeDescription (const juce::String& attributes,
                                                                         const juce::String& children = {})
    {
        auto description = std::make_unique<XGenericProtocolDescription>();
        // Both strings are pasted in as they are, so they must already be well-formed XML with
        // quoted attribute values.
        const auto element = juce::parseXML ("<DEFINITION " + attributes + ">" + children + "</DEFINITION>");
        // EXPECT rather than ASSERT, because ASSERT can only leave a function that returns void.
        // After a failure the caller still gets a description, unread or partly read, but never
        // null.
        EXPECT_NE (element, nullptr) << attributes;

        if (element != nullptr)
        {
            EXPECT_TRUE (description->XloadXML (*element)) << attributes;
        }

        return description;
    }

    /** The protocol attributes of a device reached over TCP or UDP at the
        remote port; one read or datagram is one message. */
    inline juce::String tcpDevice (int remotePort, const juce::String& extraAttributes = {})
    {
        return "FRAME_TYPE=\"4\" TRANSPORT=\"0\" TCP_KEEP=\"TRUE\" REMOTE_PORT=\"" + juce::String (remotePort) + "\" "
               + extraAttributes;
    }

    inline juce::String udpDevice (int remotePort, const juce::String& extraAttributes = {})
    {
        return "FRAME_TYPE=\"4\" TRANSPORT=\"1\" REMOTE_PORT=\"" + juce::String (remotePort) + "\" " + extraAttributes;
    }

    /** An outgoing message; sequenceFields numbered fields in it. */
    inline juce::String outMessage (int id, const juce::String& name, int sequenceFields = 0)
    {
        // Field IDs count up from 0, so sequenceFields = 2 gives fields 0 and 1, and 0 gives a
        // message without fields.
        juce::String fields;

        for (int i = 0; i < sequenceFields; ++i)
            fields << "<FIELD ID=\"" << i << "\" IS_SEQUENCE_NUMBER=\"TRUE\" FIELD_D_TYPE=\"11\"/>";

        return "<MSG ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" IN_OUT=\"0\">" + fields + "</MSG>";
    }

    /** An incoming message with one process proxy per flag (CREATE_PROXY_IF_NEEDED). */
    inline juce::String inMessage (int id, const juce::String& name, std::vector<bool> createFlags = { true })
    {
        // The flags { true, false } give two proxies, and an incoming UDP message is then reported
        // twice, in this order and with these flags.
        juce::String proxies;

        for (const bool create : createFlags)
            proxies << "<PROCESS_PROXY CREATE_PROXY_IF_NEEDED=\"" << (create ? "TRUE" : "FALSE") << "\"/>";

        return "<MSG ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" IN_OUT=\"1\">" + proxies + "</MSG>";
    }

    /** One OUT_MESSAGE entry; -1 leaves a number out. */
    inline juce::String outEntry (int messageId, int periodicTime = -1, int startOffset = -1, int sendGap = -1)
    {
        // outEntry (1, 100) gives MESSAGE_ID="1" PERIODIC_TIME="100" and nothing more. A 0 is
        // written out, unlike -1.
        juce::String text = "<OUT_MESSAGE MESSAGE_ID=\"" + juce::String (messageId) + "\"";

        if (periodicTime != -1)
            text << " PERIODIC_TIME=\"" << periodicTime << "\"";

        if (startOffset != -1)
            text << " MSG_START_OFFSET=\"" << startOffset << "\"";

        if (sendGap != -1)
            text << " MSG_SEND_GAP=\"" << sendGap << "\"";

        return text + "/>";
    }

    /** Key field 0 is an unsigned byte, as the fake engine's messages set it. */
    inline const juce::String byteKey { "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"0\"/>" };

    inline std::string textOf (const Bytes& bytes)
    {
        return std::string (bytes.begin(), bytes.end());
    }

    inline Bytes bytesOf (const juce::String& text)
    {
        // The byte count leaves out the terminating zero, so the message ends with its last
        // character.
        return Bytes (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
    }

    /** The message name a message built by the fake engine starts with. */
    inline juce::String nameOf (const Bytes& bytes)
    {
        // "SET|0|5|0|" gives "SET"; a text without a bar comes back whole.
        return juce::String (textOf (bytes)).upToFirstOccurrenceOf ("|", false, false);
    }

    //==============================================================================
    /** What one report carried, copied during the call. */
    struct Report
    {
        // For comparing addresses only. The identifier belongs to the service and may be gone
        // after the call, so what a test reads from it is copied into the fields below.
        const XDSPGenericParameterID* parameterID = nullptr;
        juce::String ip;
        // Stays -1 when there was no identifier or its field 0 could not be read as an unsigned
        // byte; a value that was read lies between 0 and 255.
        int keyField0 = -1;
        Bytes keyBytes;
        juce::var value;
        bool createProxy = false;
        juce::int64 uniqueKey = 0;
    };

    /** Records every report; onReport, when set, runs inside the call. */
    class RecordingListener final : public XGenericDSPServiceListener
    {
    public:
        void XDSPGenericDataUpdated (XDSPGenericParameterID* parameterID, juce::var& value, bool createProxy) override
        {
            Report report;
            report.parameterID = parameterID;
            report.value = value;
            report.createProxy = createProxy;

            if (parameterID != nullptr)
            {
                report.ip = parameterID->getIP();
                report.uniqueKey = parameterID->XgetCachedUniqueKey();

                juce::uint8 key = 0;

                if (parameterID->XgetKeyUInt8Field (0, key))
                    report.keyField0 = key;

                const auto& keys = parameterID->getKeyFields();
                report.keyBytes.assign (keys.getData(), keys.getData() + keys.getUsedBytes());
            }

            {
                // The lock covers only the append and is released before onReport runs. A callback
                // that blocks would otherwise keep other threads out of getReports.
                const juce::ScopedLock sl (lock);
                reports.push_back (report);
            }

            if (onReport)
                onReport();
        }

        // Returns a copy, so a test can walk through it while another thread is still reporting.
        std::vector<Report> getReports() const
        {
            const juce::ScopedLock sl (lock);
            return reports;
        }

        // Returns as soon as at least count reports are in, so it doesn't show that no further
        // ones follow. False means the time ran out.
        bool waitForReports (size_t count, int timeoutMilliseconds = 2000) const
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

            while (getReports().size() < count)
            {
                if (juce::Time::getMillisecondCounter() > end)
                    return false;

                juce::Thread::sleep (2);
            }

            return true;
        }

        // Runs on the reporting thread and is read without the lock, so set or clear it only while
        // no report can be under way.
        std::function<void()> onReport;

    private:
        juce::CriticalSection lock;
        std::vector<Report> reports;
    };

    //==============================================================================
    /** The service with the fake engine, its clients and a recording listener;
        deleted again when the test ends. Cycles are the test's to run. */
    class GenericServiceTest : public ::testing::Test
    {
    protected:
        GenericServiceTest()
        {
            // The members are already built when this body runs, so the service can be given their
            // addresses. Without createClients, commands fail.
            service().setProtocolEngine (&engine);
            service().createClients();
            service().XaddListener (&listener);
        }

        ~GenericServiceTest() override
        {
            // A destructor's body runs before its members are destroyed, so the service is gone
            // before the engine and the listener it points to.
            XGenericDSPService::deleteInstance();
        }

        static XGenericDSPService& service() { return XGenericDSPService::getInstance(); }

        /** A parameter identifier of the device, key fields from the description. */
        std::unique_ptr<XDSPGenericParameterID> parameterFor (const XGenericProtocolDescription& description) const
        {
            // The key fields hold the description's defaults, so with byteKey field 0 starts as 0.
            auto id = std::make_unique<XDSPGenericParameterID>();
            XinitializeParameterID (description, *id);
            id->setIP (deviceAddress);
            return id;
        }

        bool registerDevice (const XGenericProtocolDescription& description)
        {
            juce::String errorText;
            return service().XregisterGenericProtocolProcessing (deviceAddress, &description, nullptr, errorText);
        }

        /** The lines the service logged at the error level. */
        juce::StringArray serviceErrors() const
        {
            juce::StringArray errors;

            for (const auto& line : log.getLines())
                if (line.contains ("*" + juce::String (XUtility::XlogLevelNames[XUtility::XlogError]) + "*")
                    && line.contains ("XGenericDSPService"))
                    errors.add (line);

            return errors;
        }

        // The message must run to the end of the line with a space before it. The capture lives as
        // long as the fixture, so a line from an earlier step counts too; a test that needs one
        // step's lines makes its own XLogCapture.
        bool hasError (const juce::String& message) const
        {
            for (const auto& line : serviceErrors())
                if (line.endsWith (" " + message))
                    return true;

            return false;
        }

        // Members are built from the top down and destroyed in reverse, so the texts and the log
        // are there before the engine and the listener and outlast them.
        XFakeTextLookup texts;
        XLogCapture log { XUtility::XlogDebug };
        XFakeGenericProtocolEngine engine;
        RecordingListener listener;
    };
}
