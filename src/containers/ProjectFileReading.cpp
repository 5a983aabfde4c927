/*
 * Turns a file on disk into a parsed XML tree with its project element, or into a refusal that
 * says what kind of problem stopped it. The checks run in order, from reading the bytes through
 * emptiness, text form and the opening character to the parse, and the first that fails decides
 * the kind reported. Only a failed parse also carries a line.
 */
#include "containers/ProjectFileReading.h"

#include "foundation/RegularFileReading.h"
#include "foundation/XUtf8Decoding.h"
#include "foundation/XXmlText.h"
#include "foundation/XmlDamageLocation.h"
#include "model/XObjectXMLNames.h"

namespace
{
    bool isAllWhiteSpace (const juce::MemoryBlock& bytes) noexcept
    {
        // The cast through uint8 keeps bytes above 127 from turning into negative characters where
        // char is signed.
        for (size_t i = 0; i < bytes.getSize(); ++i)
            if (! juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (juce::uint8) bytes[i]))
                return false;

        return true;
    }

    bool startsWithUtf16Mark (const juce::MemoryBlock& bytes) noexcept
    {
        // The size is tested first, so a one-byte file is never indexed past its end.
        return bytes.getSize() >= 2
            && (((juce::uint8) bytes[0] == 0xFF && (juce::uint8) bytes[1] == 0xFE)
                || ((juce::uint8) bytes[0] == 0xFE && (juce::uint8) bytes[1] == 0xFF));
    }

    /** Whether the bytes can be the text of an XML document at all: a picture,
        an archive or a program has zero bytes or sequences no UTF-8 text has. */
    bool isText (const juce::MemoryBlock& bytes)
    {
        // Must come before the zero-byte scan: UTF-16 stores '<' as 3C and 00, so the scan would
        // turn such a document away.
        if (startsWithUtf16Mark (bytes))
            return true;

        // Looked for separately because a zero byte is valid UTF-8 in itself.
        for (size_t i = 0; i < bytes.getSize(); ++i)
            if (bytes[i] == 0)
                return false;

        return XUtility::isWellFormedUtf8 (bytes.getData(), bytes.getSize());
    }
}

ProjectFileReading ProjectFileReading::refused (ProjectFileProblem::Kind kind, int line)
{
    ProjectFileReading reading;
    reading.problem.kind = kind;
    reading.problem.line = line;
    return reading;
}

ProjectFileReading ProjectFileReading::read (const juce::File& file)
{
    using Kind = ProjectFileProblem::Kind;

    juce::MemoryBlock bytes;

    // Beyond the parser's bound a file is refused unread, as the parse would refuse it;
    // a FIFO or a device is never opened for reading.
    switch (XUtility::readRegularFile (file, XUtility::maxXmlTextBytes, bytes))
    {
        case XUtility::RegularFileRead::read:               break;
        case XUtility::RegularFileRead::tooLarge:           return refused (Kind::tooLarge);
        case XUtility::RegularFileRead::notARegularFile:
        case XUtility::RegularFileRead::outsideFolder:      return refused (Kind::notAProjectFile);
        case XUtility::RegularFileRead::missing:
        case XUtility::RegularFileRead::unreadable:         return refused (Kind::missing);
    }

    if (bytes.isEmpty())
        return refused (Kind::empty);

    if (isAllWhiteSpace (bytes))
        return refused (Kind::empty);

    if (! isText (bytes))
        return refused (Kind::notAProjectFile);

    const auto text = XUtility::textFromFileBytes (bytes.getData(), bytes.getSize());

    // Without this, plain text would reach the parser and be reported as damaged instead of as no
    // project file.
    if (! text.trimStart().startsWithChar ('<'))
        return refused (Kind::notAProjectFile);

    ProjectFileReading reading;
    reading.root = XUtility::parseXmlText (text);

    if (reading.root == nullptr)
        return refused (Kind::damaged, XUtility::locateXmlDamage (text));

    // Looks only at direct children of the root, so a document whose root is itself the project
    // element is refused. The pointer refers into the tree that root holds and is valid only as
    // long as that tree.
    reading.projectElement = reading.root->getChildByName (XObjectXMLNames::Elements::project);

    if (reading.projectElement == nullptr)
        return refused (Kind::notAProjectFile);

    return reading;
}
