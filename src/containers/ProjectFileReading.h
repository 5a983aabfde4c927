#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Why a project file cannot be opened, in terms a user can act on. */
struct ProjectFileProblem
{
    enum class Kind
    {
        none,
        missing,            ///< no file at the path
        empty,              ///< nothing but white space
        tooLarge,           ///< larger than the largest text the parser reads
        notAProjectFile,    ///< not XML text, or XML without a "PROJECT" element
        damaged,            ///< XML that the parser refused; see line
        unknownDeviceType,  ///< a device entry whose type no class stands for; see entry
        unreadableContents  ///< well-formed, but a part of the project did not load
    };

    Kind kind = Kind::none;

    /** damaged: the line where the text stops being a document (from 1); 0 when unknown. */
    int line = 0;

    /** unknownDeviceType: the entry as it stands in the file, e.g. <DRAVIK_DSP_DEVICE DEF_ID="x">. */
    juce::String entry;

    bool isNone() const noexcept    { return kind == Kind::none; }
};

/**
    A project file read from disk and parsed, before any project object is made
    from it: what a project load starts from, and what the shell checks before it
    lets go of the project that is open.

    The file is taken as it is: its bytes, then its text, then the parser's
    document. Only a regular file is read (a FIFO or a device is not a
    project file), and one larger than the parser's bound is refused unread
    as too large. A file with nothing but white space is empty; bytes that are no
    UTF-8 text (a zero byte, an ill-formed sequence) or a text that does not
    start with markup are not a project file, and neither is a document without
    a "PROJECT" element under its root; a text the parser refuses (a file cut
    short, mismatched tags) is damaged on the line XUtility::locateXmlDamage
    finds. The parse goes through XUtility::parseXmlText and its bounds.

    Any thread: it touches no model object and logs nothing.
*/
class ProjectFileReading
{
public:
    /** Reads the file; see getProblem() for the outcome. */
    static ProjectFileReading read (const juce::File& file);

    const ProjectFileProblem& getProblem() const noexcept      { return problem; }

    /** The "PROJECT" element; null whenever there is a problem. */
    const juce::XmlElement* getProjectElement() const noexcept { return projectElement; }

private:
    ProjectFileReading() = default;

    static ProjectFileReading refused (ProjectFileProblem::Kind kind, int line = 0);

    std::unique_ptr<juce::XmlElement> root;
    const juce::XmlElement* projectElement = nullptr;
    ProjectFileProblem problem;
};
