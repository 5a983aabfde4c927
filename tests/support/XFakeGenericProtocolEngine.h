/*
 * Scripts the message traffic of the generic DSP service, so that a test can feed it readable text
 * and check what it sent. The engine hands out messages, registrations and parameter identifiers.
 * A message goes out in two steps, loading and then generating its bytes, and comes in by the
 * reverse two, interpreting and then reading into an identifier. A registration takes over
 * messages that are already built and answers pass by pass whether each is due. Both kinds of
 * object report back to the engine that made them, which holds the loads, device IDs and counters
 * a test inspects.
 */
#pragma once

#include "services/GenericProtocolEngine.h"

#include "model/XDSPGenericParameterID.h"

#include "protocol/XGenericMessageDescription.h"
#include "protocol/XGenericProtocolDescription.h"

#include <atomic>
#include <set>
#include <vector>

/**
    Stands in for the third-party subsystem's message engine in tests of the
    generic DSP service: scripted messages over real description records,
    registrations that count their due passes, and real generic parameter
    identifiers of the model.

    Messages speak text, so that a test reads them off the wire:
      - built: "<NAME>|<dynamic port>|<value>|<sequence>|<device fields>",
        each part empty when its value is; the device fields are the hex bytes
        of the identifier's device-parameter fields. The sequence number goes
        up by one for each IS_SEQUENCE_NUMBER field of the description.
      - read: "<NAME>:<key>" or "<NAME>:<key>:<value>" is the message of that
        NAME; every process proxy then sets key field 0 (unsigned 8-bit) to
        the key and, when there is one, the value to the integer.
    A message whose description ID is in failingLoads refuses to load.

    Registrations keep each message's bytes as built when added and count the
    200 ms passes the way the third-party subsystem's do: a period is due when
    the counter reaches it, starting at the period (or period minus start
    offset); no period with a start offset is due once, when the counter
    passes the offset.

    The service must not use it after it goes. Any thread: the records are
    guarded by a lock.
*/
class XFakeGenericProtocolEngine final : public GenericProtocolEngine
{
public:
    /** One load of a message. */
    struct Load
    {
        int messageId = 0;
        juce::var value;
        juce::var dynamicPort;
        // The number as the message was handed it, before the load counts it up.
        int sequenceNumber = 0;
        // Stays -1 when the load was given no list of proxy values, which keeps that apart from an
        // empty list (0).
        int proxyValueCount = -1;
    };

    //==============================================================================
    class Message final : public GenericProtocolMessage
    {
    public:
        Message (XFakeGenericProtocolEngine& owner, const XGenericMessageDescription* messageDescription)
            : engine (owner), description (messageDescription) {}

        const XGenericMessageDescription* getMessageDescription() const override { return description; }

        // Prepares the text only; XgetMessageBuffer keeps returning the earlier bytes until
        // XgenerateMessageBuffer runs. The sequence number is both input and output, so the
        // caller's counter carries on from one message to the next.
        bool XloadMessageParamID (XDSPGenericParameterID* parameterID, const juce::Array<juce::var>* proxyValues,
                                  const juce::var& value, const juce::var& dynamicPort, int& sequenceNumber) override
        {
            if (description == nullptr || parameterID == nullptr)
                return false;

            // Recorded before the refusal check, so a test sees refused loads too. Loads without a
            // description or an identifier leave no record.
            engine.recordLoad ({ description->getId(), value, dynamicPort, sequenceNumber,
                                 proxyValues != nullptr ? proxyValues->size() : -1 });

            // A refused load leaves the caller's sequence number and any text loaded earlier as
            // they were.
            if (engine.loadFails (description->getId()))
                return false;

            juce::String deviceFields;
            const auto& fields = parameterID->getDeviceParameterFields();

            // Two digits a byte keep the byte borders readable: the bytes 10 and 255 give "0aff".
            for (int i = 0; i < fields.getUsedBytes(); ++i)
                deviceFields << juce::String::toHexString ((int) fields.getData()[i]).paddedLeft ('0', 2);

            loaded = description->getName() + "|" + dynamicPort.toString() + "|" + value.toString() + "|"
                     + juce::String (sequenceNumber) + "|" + deviceFields;

            // Runs after the text is put together, so the message carries the number it was given.
            // With 7 passed in and two sequence fields, the text says 7 and the caller gets 9
            // back.
            for (auto* field : description->getFields())
                if (field->isSequenceNumber())
                    ++sequenceNumber;

            return true;
        }

        const juce::uint8* XgenerateMessageBuffer (int& length) override
        {
            // Emptied first because append adds to what is there; a second call would otherwise
            // send the text twice. The terminating zero is not part of the bytes.
            built.reset();
            built.append (loaded.toRawUTF8(), loaded.getNumBytesAsUTF8());
            return XgetMessageBuffer (length);
        }

        const juce::uint8* XgetMessageBuffer (int& length) const override
        {
            length = (int) built.getSize();
            // Before the first generate the length is 0 and the pointer null. Otherwise the
            // pointer belongs to the message and holds until it is generated again or destroyed.
            return length > 0 ? static_cast<const juce::uint8*> (built.getData()) : nullptr;
        }

        bool XinterpretMessageBuffer (const juce::uint8* bytes, int length) override
        {
            if (description == nullptr || bytes == nullptr || length <= 0)
                return false;

            auto parts = juce::StringArray::fromTokens (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), length),
                                                        ":", {});

            // The key is required and the name must match exactly, including case. A mismatch
            // returns before the stored key and value change.
            if (parts.size() < 2 || parts[0] != description->getName())
                return false;

            readKey = parts[1].getIntValue();
            // "NAME:5:12" gives key 5 and value 12; "NAME:5" gives key 5 and a void value, which
            // also clears the value of an earlier read.
            readValue = parts.size() > 2 ? juce::var (parts[2].getIntValue()) : juce::var();
            return true;
        }

        bool XreadMessageProxyParam (const XGenericProcessProxy* processProxy, XDSPGenericParameterID* parameterID,
                                     juce::var& valueOut) override
        {
            if (processProxy == nullptr || parameterID == nullptr)
                return false;

            // The key is cut to 8 bits, so a scripted 300 arrives as 44.
            parameterID->XsetKeyUInt8Field (0, (juce::uint8) readKey);

            // Without a scripted value the caller's variable keeps what it held.
            if (! readValue.isVoid())
                valueOut = readValue;

            return true;
        }

    private:
        // A reference, not ownership: the engine must outlive its messages.
        XFakeGenericProtocolEngine& engine;
        const XGenericMessageDescription* description;
        juce::String loaded;
        juce::MemoryBlock built;
        int readKey = 0;
        juce::var readValue;
    };

    //==============================================================================
    class Registration final : public GenericProtocolRegistration
    {
    public:
        explicit Registration (XFakeGenericProtocolEngine& owner) : engine (owner) {}

        // Takes ownership even when it refuses, so a refused message is destroyed. The message
        // must have been generated beforehand, since its buffer is taken here.
        bool XaddMessage (std::unique_ptr<GenericProtocolMessage> message, int periodicTime, int startOffset,
                          int sendGap) override
        {
            if (message == nullptr)
                return false;

            // Descriptions are compared by address: one description can be registered once,
            // whatever its messages contain.
            for (const auto& entry : entries)
                if (entry.message->getMessageDescription() == message->getMessageDescription())
                    return false;

            Entry entry;
            // Must come before the move on the next line, which leaves the parameter null. The
            // bytes are borrowed from the message, which stays at its heap address when the vector
            // grows.
            entry.bytes = message->XgetMessageBuffer (entry.length);
            entry.message = std::move (message);
            entry.periodicTime = periodicTime;
            entry.startOffset = startOffset;
            entry.sendGap = sendGap;
            // With period 1000 and no offset the counter starts at 1000, so the first pass is due.
            // With offset 400 it starts at 600 and reaches 1000 on the second pass. An offset
            // beyond the period starts it below zero, which just takes more passes.
            entry.counter = periodicTime < 1 ? 0 : (startOffset < 1 ? periodicTime : periodicTime - startOffset);
            entries.push_back (std::move (entry));
            return true;
        }

        // Each call is one pass and moves the counter, so asking twice in a pass would make the
        // message due too early.
        bool XisMessageDue (int index) override
        {
            if (index < 0 || index >= (int) entries.size())
                return false;

            ++engine.dueChecks;
            auto& entry = entries[(size_t) index];

            if (entry.periodicTime < 1 && entry.startOffset > 0)
            {
                entry.counter += 200;

                // The offset has to be exceeded, not just reached: with 400 the passes count 200,
                // 400, 600 and the third is due.
                if (entry.counter <= entry.startOffset)
                    return false;

                entry.counter = 0;
                // Closes this branch for good, which is what makes the message due a single time.
                entry.startOffset = -1;
                return true;
            }

            if (entry.periodicTime >= 1)
            {
                entry.counter += 200;

                if (entry.counter < entry.periodicTime)
                    return false;

                // Starts again from zero and drops any overshoot: a period of 500 is due at 600,
                // then again three passes later.
                entry.counter = 0;
                return true;
            }

            // Neither period nor offset: never due by time.
            return false;
        }

        int getNumMessages() const override { return (int) entries.size(); }

        GenericProtocolMessage* getMessage (int index) const override
        {
            return index >= 0 && index < (int) entries.size() ? entries[(size_t) index].message.get() : nullptr;
        }

        const juce::uint8* getMessageBytes (int index, int& length) const override
        {
            // Cleared first, so a bad index yields length 0 along with the null pointer.
            length = 0;

            if (index < 0 || index >= (int) entries.size())
                return nullptr;

            length = entries[(size_t) index].length;
            return entries[(size_t) index].bytes;
        }

        // A bad index gives -1, the same as a message added with a gap of -1.
        int XgetSendGap (int index) const override
        {
            return index >= 0 && index < (int) entries.size() ? entries[(size_t) index].sendGap : -1;
        }

        bool XsetParameterID (GenericParameterIDPointer newParameterID) override
        {
            parameterID = std::move (newParameterID);
            return true;
        }

        XDSPGenericParameterID* getParameterID() const override { return parameterID.get(); }

    private:
        struct Entry
        {
            std::unique_ptr<GenericProtocolMessage> message;
            // Points into the buffer of the message above, so that message must not be generated
            // again while it is registered.
            const juce::uint8* bytes = nullptr;
            int length = 0;
            int periodicTime = -1, startOffset = -1, counter = 0, sendGap = -1;
        };

        XFakeGenericProtocolEngine& engine;
        std::vector<Entry> entries;
        GenericParameterIDPointer parameterID;
    };

    //==============================================================================
    std::unique_ptr<GenericProtocolMessage> createMessage (const XGenericMessageDescription* description) override
    {
        return std::make_unique<Message> (*this, description);
    }

    // The arguments have no effect on the registration; only the number made is kept.
    std::unique_ptr<GenericProtocolRegistration> createRegistration (const XGenericProtocolDescription&,
                                                                     const juce::String&, int, int) override
    {
        ++registrationsMade;
        return std::make_unique<Registration> (*this);
    }

    GenericParameterIDPointer createParameterID() override
    {
        return own (new XDSPGenericParameterID());
    }

    GenericParameterIDPointer copyParameterID (const XDSPGenericParameterID& source) override
    {
        auto copy = createParameterID();
        copy->XcopyFrom (source);
        return copy;
    }

    // Passes on to the free function of the same name. The leading :: is needed, as the plain name
    // would find this method and call itself without end.
    void XinitializeParameterID (const XGenericProtocolDescription& description, XDSPGenericParameterID& id) override
    {
        ::XinitializeParameterID (description, id);
    }

    XGenericFieldBuffer& getDeviceParameterFields (XDSPGenericParameterID& id) override
    {
        return id.getDeviceParameterFields();
    }

    juce::String getIP (const XDSPGenericParameterID& id) override { return id.getIP(); }

    void XsetDeviceID (XDSPGenericParameterID& id, juce::uint64 deviceID) override
    {
        {
            // The lock covers the list alone and is released before the identifier, which is the
            // caller's, is changed.
            const juce::ScopedLock sl (lock);
            deviceIDs.push_back (deviceID);
        }

        id.XsetDeviceID (deviceID);
    }

    bool XsetKeyBinaryField (XDSPGenericParameterID& id, int index, const void* bytes, int size) override
    {
        return id.XsetKeyBinaryField (index, bytes, size);
    }

    bool XsetKeyUInt8Field (XDSPGenericParameterID& id, int index, juce::uint8 value) override
    {
        return id.XsetKeyUInt8Field (index, value);
    }

    juce::int64 XgetUniqueKey (XDSPGenericParameterID& id) override { return id.XgetUniqueKey(); }

    //==============================================================================
    /** Description IDs of the messages that refuse to load. */
    void setFailingLoads (std::set<int> messageIds)
    {
        // Replaces the whole set and affects later loads only; an empty set lets them all succeed
        // again.
        const juce::ScopedLock sl (lock);
        failingLoads = std::move (messageIds);
    }

    // Returns a copy made under the lock, so a test can go through it while other threads go on
    // loading.
    std::vector<Load> getLoads() const
    {
        const juce::ScopedLock sl (lock);
        return loads;
    }

    std::vector<juce::uint64> getDeviceIDs() const
    {
        const juce::ScopedLock sl (lock);
        return deviceIDs;
    }

    // Atomic, so tests can read these directly without the lock.
    std::atomic<int> registrationsMade { 0 };
    std::atomic<int> dueChecks { 0 };

private:
    static GenericParameterIDPointer own (XDSPGenericParameterID* id)
    {
        // Pairs the identifier with its own deleter, so whoever ends up holding the pointer frees
        // it correctly.
        return GenericParameterIDPointer (id, [] (XDSPGenericParameterID* p) { delete p; });
    }

    void recordLoad (Load load)
    {
        const juce::ScopedLock sl (lock);
        loads.push_back (std::move (load));
    }

    bool loadFails (int messageId) const
    {
        const juce::ScopedLock sl (lock);
        return failingLoads.count (messageId) != 0;
    }

    // Guards the three containers below; mutable so that the const readers can take it.
    mutable juce::CriticalSection lock;
    std::set<int> failingLoads;
    std::vector<Load> loads;
    std::vector<juce::uint64> deviceIDs;
};
