#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

/**
    How a fake device's thread reaches an answer a test gives it, so that the
    device never answers from something that has gone.

    The device holds the slot and asks it about each frame on its own thread;
    the test holds the Answering the device handed out when it was given the
    answer. The answer runs only while that Answering lives: its end waits for
    a call under way and leaves no call to come. An answer can read only what
    was made before it, which goes after the Answering that holds it when both
    live in one scope, so a test's store, case or flag always outlives the
    answers that read it. A newer answer replaces the one before; ending the
    older Answering then leaves the newer one alone. The device's own end
    stops the calls too (its thread is gone), whichever goes first.

    Thread: ask on the device's thread, the rest on any; an answer must not
    end its own Answering.
*/
template <typename Answer>
class XFakeAnswerSlot
{
public:
    /** Ends the answer it was handed out for when it goes (or is replaced). */
    class Answering
    {
    public:
        Answering() = default;
        ~Answering()                                            { end(); }

        Answering (Answering&& other) noexcept
            : slot (std::move (other.slot)), serial (other.serial)
        {
        }

        Answering& operator= (Answering&& other) noexcept
        {
            if (this != &other)
            {
                end();
                slot = std::move (other.slot);
                serial = other.serial;
            }

            return *this;
        }

        /** Once it returns the answer neither runs nor will run. */
        void end()
        {
            if (auto ended = std::move (slot))
                ended->endAnswer (serial);
        }

    private:
        friend class XFakeAnswerSlot;

        Answering (std::shared_ptr<XFakeAnswerSlot> answered, std::uint64_t answerSerial)
            : slot (std::move (answered)), serial (answerSerial)
        {
        }

        std::shared_ptr<XFakeAnswerSlot> slot;
        std::uint64_t serial = 0;

        Answering (const Answering&) = delete;
        Answering& operator= (const Answering&) = delete;
    };

    /** The answer from now on, for as long as the Answering returned lives. */
    static Answering give (const std::shared_ptr<XFakeAnswerSlot>& slot, Answer answer)
    {
        const std::lock_guard<std::mutex> guard (slot->lock);
        slot->answer = std::move (answer);
        return Answering (slot, ++slot->serial);
    }

    /** Calls the answer, holding it meanwhile; without one, gives what fallback gives. */
    template <typename Fallback, typename... Arguments>
    auto ask (Fallback&& fallback, Arguments&&... arguments)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return answer ? answer (std::forward<Arguments> (arguments)...) : fallback();
    }

private:
    void endAnswer (std::uint64_t answerSerial)
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (answerSerial == serial)
            answer = {};
    }

    std::mutex lock;
    Answer answer;
    std::uint64_t serial = 0;
};
