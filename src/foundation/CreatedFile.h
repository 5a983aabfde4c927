#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace XUtility
{
    /**
        A file this object has just created, and the stream that writes it.

        The file is created with O_CREAT | O_EXCL | O_NOFOLLOW: whatever stood
        at its name (a file, a link, one that leads nowhere) makes the creation
        fail instead of being opened. Every byte then goes through the
        descriptor of that creation, and the size, the sync and the
        permissions are taken through it too, so a link or another file put at
        the name afterwards is never written. Whoever renames the file by its
        name asks isStillAtItsName() first.

        Writes are unbuffered (put a BufferedOutputStream in front): each one
        hands every byte to the system, retrying short and interrupted writes;
        the first one refused marks the stream failed, and every later write
        fails too. flush() syncs the file to the disk. The descriptor is
        closed with the object; the file stays until remove().

        Belongs to one thread at a time. POSIX systems only.
    */
    class CreatedFile final : public juce::OutputStream
    {
    public:
        /** Creates the file, empty: readable and writable by its owner alone
            (0600) with ownerOnly, else 0644 less the process's umask. Null when
            anything is at the name or the system refuses the creation. */
        static std::unique_ptr<CreatedFile> create (const juce::File& file, bool ownerOnly);

        /** Creates the temporary file of one save beside the target
            (makeTemporaryName); a name that is taken meanwhile is passed over
            for a fresh one. Null when no name could be had, or the creation
            failed otherwise. */
        static std::unique_ptr<CreatedFile> createBeside (const juce::File& target, bool ownerOnly);

        /** Closes the descriptor; the file stays. */
        ~CreatedFile() override;

        const juce::File& getFile() const noexcept                   { return file; }

        /** True once a write or a sync has been refused. */
        bool hasFailed() const noexcept                              { return failed; }

        /** The size of the created file as the system has it; -1 when it cannot tell. */
        juce::int64 getSizeOnDisk() const;

        /** Gives the created file these permission bits (the low twelve of a mode). */
        bool setPermissions (int mode);

        /** True while the file's name still leads to the created file itself,
            not to a link or another file put there since. */
        bool isStillAtItsName() const;

        /** Removes the name when it still leads to the created file; what
            someone else put there stays. */
        void remove();

        //==============================================================================
        bool write (const void* bytes, size_t count) override;

        /** Syncs what was written to the disk; a refusal marks the stream failed. */
        void flush() override;

        juce::int64 getPosition() override                           { return position; }

        /** The file is written from start to end: no other position is taken. */
        bool setPosition (juce::int64 newPosition) override          { return newPosition == position; }

    private:
        CreatedFile (const juce::File& createdFile, int createdHandle);

        juce::File file;
        int handle = -1;
        juce::int64 position = 0;
        bool failed = false;

        JUCE_DECLARE_NON_COPYABLE (CreatedFile)
    };

    /** A name beside the target for one save's temporary file: "temp_", the
        target's name and "." with eight random hexadecimal digits, the
        target's name shortened where the whole would not fit in a file name.
        Each call gives another. */
    juce::File makeTemporaryName (const juce::File& target);
}
