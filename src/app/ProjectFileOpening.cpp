/*
 * Opens a project in two steps that share the parsed result in the reading member. The first step
 * fills it from a worker thread while messages are served; the getters and build() dereference it,
 * so read() has to come first. build() then loads the project on the message thread and serves
 * messages from the progress callback. Both steps put the notice over the content and dismiss it
 * before returning.
 */
#include "app/ProjectFileOpening.h"

#include "containers/XProjectContainer.h"
#include "foundation/XXmlFileHeader.h"
#include "text/XTextTables.h"

#include <future>

namespace
{
    constexpr int openingNoticeRow = 446;

    /** Runs the message loop until the work is done: the window repaints and
        answers input (which the notice refuses) meanwhile. */
    template <typename Result>
    Result waitServingMessages (std::future<Result>& work)
    {
        // The zero timeout only polls; the 20 ms dispatch sets the pace. A false return means the
        // loop is quitting, and get() then blocks until the worker has finished.
        while (work.wait_for (std::chrono::milliseconds (0)) != std::future_status::ready)
            if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (20))
                break;

        return work.get();
    }
}

struct ProjectFileOpening::Reading
{
    Header header;
    ProjectFileReading file;
};

ProjectFileOpening::ProjectFileOpening (juce::Component& contentToCover, const juce::File& fileToOpen)
    : content (contentToCover),
      file (fileToOpen),
      notice (XUtility::XgetMessageText (openingNoticeRow))
{
}

ProjectFileOpening::~ProjectFileOpening() = default;

void ProjectFileOpening::read()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    notice.setProgress (-1.0);
    notice.showOver (content);

    // Parsing touches no model object: it runs beside the message thread.
    auto work = std::async (std::launch::async, [toRead = file]
    {
        Header header;
        header.type = XUtility::XreadXMLFileHeader (toRead, header.application, header.version, header.edition);
        return std::make_unique<Reading> (Reading { header, ProjectFileReading::read (toRead) });
    });

    reading = waitServingMessages (work);
    notice.dismiss();
}

const ProjectFileOpening::Header& ProjectFileOpening::getHeader() const noexcept
{
    jassert (reading != nullptr);
    return reading->header;
}

const ProjectFileProblem& ProjectFileOpening::getReadProblem() const noexcept
{
    jassert (reading != nullptr);
    return reading->file.getProblem();
}

ProjectFileProblem ProjectFileOpening::build (XProjectContainer& project)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    jassert (reading != nullptr && reading->file.getProjectElement() != nullptr);

    notice.setProgress (0.0);
    notice.showOver (content);

    // Between two devices the window repaints the progress and refuses what the user tries.
    project.setLoadProgress ([this] (int loaded, int total)
    {
        // The lower bound of 1 avoids dividing by zero: 3 of 12 gives 0.25, and 0 of 0 gives 0.0.
        notice.setProgress ((double) loaded / (double) juce::jmax (1, total));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    });

    auto problem = project.loadProjectElement (*reading->file.getProjectElement());
    // The callback captures this object, which the project may outlive, so it is taken out as soon
    // as loading ends.
    project.setLoadProgress (nullptr);
    // The path is set even when loading reported a problem; the caller has to go by the returned
    // value.
    project.XsetProjectFilePath (file.getFullPathName());

    notice.dismiss();
    return problem;
}

void ProjectFileOpening::refuseInput()
{
    notice.refuseInput();
}
