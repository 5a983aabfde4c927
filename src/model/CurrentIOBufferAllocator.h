#pragma once

#include "foundation/XLog.h"
#include "model/XIOBufferNumbering.h"

/**
    The allocator of one family (audio or logic) that the running compile has
    installed, through which the modules' buffer operations draw general
    numbers and give them back.

    Without an installed allocator a draw or a give-back logs
    "<family>::<operation>: No allocator is installed" at XlogError, and a
    draw answers 0xFFFF.

    One per family, a static of the family's source file. The allocator is not
    owned; it forgets itself when it is destroyed. Only one compile runs at a
    time, and the slot is used on its thread.
*/
template <typename Allocator>
class CurrentIOBufferAllocator
{
public:
    /** The family's class name starts the log lines ("XUniqueAudioIOBufferID"). */
    explicit constexpr CurrentIOBufferAllocator (const char* familyClassName) noexcept
        : familyName (familyClassName)
    {
    }

    /** Installs an allocator with its numbering (null clears the slot). */
    void set (Allocator* newAllocator, IOBufferNumbering* newNumbering) noexcept
    {
        allocator = newAllocator;
        numbering = newNumbering;
    }

    Allocator* get() const noexcept     { return allocator; }

    /** Clears the slot when it holds the allocator being destroyed. */
    void forget (const Allocator* leaving) noexcept
    {
        if (allocator == leaving)
            set (nullptr, nullptr);
    }

    /** The lowest free general number of the installed allocator, recorded as in use. */
    juce::uint16 takeGeneral() const
    {
        if (numbering == nullptr)
        {
            logNotInstalled ("XgetNextIOBufferID");
            return IOBufferNumbering::none;
        }

        return numbering->takeGeneral();
    }

    /** Gives a general number back to the installed allocator. */
    void releaseGeneral (juce::uint16 number) const
    {
        if (numbering == nullptr)
        {
            logNotInstalled ("XreleaseIOBufferID");
            return;
        }

        numbering->releaseGeneral (number);
    }

private:
    void logNotInstalled (const char* operation) const
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String (familyName) + "::" + operation
                                                              + ": No allocator is installed");
    }

    const char* familyName;
    Allocator* allocator = nullptr;
    IOBufferNumbering* numbering = nullptr;
};
