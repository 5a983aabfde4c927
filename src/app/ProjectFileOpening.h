#pragma once

#include "containers/ProjectFileReading.h"
#include "gui/widgets/BusyNotice.h"

#include <memory>

class XProjectContainer;

/**
    The long part of opening a project file, done so that the window stays
    alive and says it is busy: the file is read and parsed on a thread of its
    own while the message loop runs, then a new project is built from it on
    the message thread, the message loop running again after each of its
    devices. Meanwhile a BusyNotice ("Opening Project. Please Wait...")
    covers the window's content with the wait cursor and the progress, and
    refuses every click and key where the user sees it.

    It decides nothing: the shell checks the header and the problem it
    reports, asks the user and keeps or drops the project it builds. Nothing
    here touches the project that is open.

    Message thread only; each step returns when its work is done. The
    notice shows only while a step runs, so that the shell's questions and
    refusals stand alone on the screen.
*/
class ProjectFileOpening
{
public:
    /** What the file's common header says (XUtility::XreadXMLFileHeader). */
    struct Header
    {
        int type = 0;
        juce::String application, version;
        int edition = 0;
    };

    /** The notice will cover the content, which must outlive this object. */
    ProjectFileOpening (juce::Component& content, const juce::File& file);
    ~ProjectFileOpening();

    /** Reads the header and the whole file off the message thread. */
    void read();

    const Header& getHeader() const noexcept;

    /** What reading found wrong with the file; none when a project can be built from it. */
    const ProjectFileProblem& getReadProblem() const noexcept;

    /** Builds what read() found into the new, empty project and sets its path
        to the file. A problem means the project is not whole: the caller drops
        it. Only after read() found no problem. */
    ProjectFileProblem build (XProjectContainer& project);

    /** Refuses an attempt to use the window while a step runs (see BusyNotice). */
    void refuseInput();

    /** The notice, for tests and the screenshots; on screen only while a step runs. */
    BusyNotice& getNotice() noexcept                { return notice; }

private:
    struct Reading;

    juce::Component& content;
    const juce::File file;
    BusyNotice notice;
    std::unique_ptr<Reading> reading;

    JUCE_DECLARE_NON_COPYABLE (ProjectFileOpening)
};
