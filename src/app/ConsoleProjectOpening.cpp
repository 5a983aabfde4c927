/*
 * Lets the user choose a project file and makes it the current project, or shows why it cannot be
 * opened. XopenProject drives the sequence: readProjectToOpen checks the file and builds a
 * separate project object from it, isPasswordAccepted asks for the password, and only then is the
 * open project closed and replaced. The member projectOpening is set just while readProjectToOpen
 * runs, and it doubles as the guard against a second opening started in the meantime. The helpers
 * at the top turn a ProjectFileProblem into the text of a refusal.
 */
#include "app/Console.h"

#include "app/ProjectFileOpening.h"
#include "containers/XProjectContainer.h"
#include "foundation/XEditions.h"
#include "foundation/XFileHelpers.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XXmlFileHeader.h"
#include "text/XTextTables.h"

namespace
{
    constexpr const char* convertedApplication = "Plexcon";

    namespace MessageRows
    {
        constexpr int chooseProjectToOpen = 0;
        constexpr int invalidProjectFile = 2;
        constexpr int wrongPassword = 47;
        constexpr int otherApplication = 78;
        constexpr int convertQuestion = 79;
        constexpr int enterPassword = 130;
        constexpr int foreignEdition = 240;
        constexpr int cannotOpenFile = 401;
        constexpr int fileEmpty = 441;
        constexpr int notAProjectFile = 442;
        constexpr int damagedAtLine = 443;
        constexpr int damaged = 444;
        constexpr int unknownDeviceType = 445;
        constexpr int tooLarge = 448;
    }

    namespace GUIRows
    {
        constexpr int passwordTitle = 223;
    }

    const juce::String& message (int row)   { return XUtility::XgetMessageText (row); }

    /** Whether a file of that edition may be opened here. */
    bool isEditionAccepted (int edition)
    {
        // A super user may open any edition. For others, with current edition 3, files of edition
        // 0, 3 and 7 pass and one of edition 5 is refused.
        return XSystemSettings::XgetSystemSettings().superUser
            || edition == 0 || edition == 7 || edition == XUtility::XgetCurrentEdition();
    }

    juce::String reasonFor (const ProjectFileProblem& problem, const juce::File& file)
    {
        using Kind = ProjectFileProblem::Kind;

        switch (problem.kind)
        {
            case Kind::missing:             return message (MessageRows::cannotOpenFile) + file.getFileName();
            case Kind::empty:               return message (MessageRows::fileEmpty);
            case Kind::tooLarge:            return message (MessageRows::tooLarge);
            case Kind::damaged:             return problem.line > 0 ? message (MessageRows::damagedAtLine) + juce::String (problem.line)
                                                                    : message (MessageRows::damaged);
            case Kind::unknownDeviceType:   return message (MessageRows::unknownDeviceType) + problem.entry;
            case Kind::unreadableContents:  return message (MessageRows::damaged);
            case Kind::notAProjectFile:
            case Kind::none:
            default:                        return message (MessageRows::notAProjectFile);
        }
    }

    /** A refusal with one "Ok": what is wrong, then the file it is wrong with. */
    void refuseToOpen (const juce::File& file, const juce::String& what)
    {
        showWarningBox (what + "\n\n" + file.getFullPathName());
    }

    void refuseToOpen (const juce::File& file, const ProjectFileProblem& problem)
    {
        refuseToOpen (file, message (MessageRows::invalidProjectFile) + "\n\n" + reasonFor (problem, file));
    }
}

//==============================================================================
void Console::XopenProject()
{
    // Opening does not nest: the notice of the running one refuses this.
    if (projectOpening != nullptr)
    {
        projectOpening->refuseInput();
        return;
    }

    const auto file = chooseFileToOpen (message (MessageRows::chooseProjectToOpen),
                                        juce::File::getSpecialLocation (juce::File::userHomeDirectory), projectFilePattern);

    if (file == juce::File())
        return;

    // The file is read, checked and built before the open project is let go:
    // a file that cannot be opened leaves everything as it was.
    bool converted = false;
    juce::String version;
    auto opened = readProjectToOpen (file, converted, version);

    // The password is asked while the current project is still open, so a cancelled or wrong entry
    // costs nothing but the newly built object.
    if (opened == nullptr || ! isPasswordAccepted (*opened))
        return;

    // XcloseProject returns false when the user cancels, saving fails or the project stays online.
    // The new object is then dropped and the old project remains.
    if (project != nullptr && ! XcloseProject())
        return;

    // The versions are compared as plain text, so a file from a newer version is backed up as well
    // as one from an older version.
    if (converted || version != XSystemSettings::XgetSystemSettings().versionText)
        XUtility::XbackupFileWithVersion (file, version.isEmpty() ? juce::String ("UnknownVersion") : version);

    // The project must be in place first, because xopenProjectEditorPanel reads its name and
    // presets and hands it to the editor.
    project = std::move (opened);
    xopenProjectEditorPanel (false);
}

// Returns null when the file is refused or the user declines. The method only ever sets converted
// to true, so the caller must start it at false, and version is written only on success.
std::unique_ptr<XProjectContainer> Console::readProjectToOpen (const juce::File& file, bool& converted,
                                                                juce::String& version)
{
    projectOpening = std::make_unique<ProjectFileOpening> (*this, file);
    // The guard clears the member on every way out. Without it, one refused file would block all
    // later openings.
    const auto endOpening = juce::ScopeGuard { [this] { projectOpening.reset(); } };

    projectOpening->read();
    const auto& header = projectOpening->getHeader();
    const auto& problem = projectOpening->getReadProblem();

    // This test must come before the general type test, which would otherwise refuse the file
    // without naming the application it belongs to.
    if (header.type == XUtility::XXmlType::otherApplication)
    {
        refuseToOpen (file, message (MessageRows::otherApplication) + header.application);
        return {};
    }

    if (header.type != XProjectContainer::projectFileXMLType || ! problem.isNone())
    {
        // A file without the project header says what else is wrong with it, if anything.
        auto reason = problem;

        if (reason.isNone())
            reason.kind = ProjectFileProblem::Kind::notAProjectFile;

        refuseToOpen (file, reason);
        return {};
    }

    if (! isEditionAccepted (header.edition))
    {
        refuseToOpen (file, message (MessageRows::foreignEdition));
        return {};
    }

    // A file with no application name is treated like one from the named application. Answering no
    // ends the opening without a further message.
    if (header.application.isEmpty() || header.application == convertedApplication)
    {
        if (! XshowQuestionYesNoBox (message (MessageRows::convertQuestion)))
            return {};

        converted = true;
    }

    auto opened = xmakeProjectObject();

    if (opened == nullptr)
        return {};

    // A project that did not load whole is dropped: saving it would lose what did not load.
    if (const auto buildProblem = projectOpening->build (*opened); ! buildProblem.isNone())
    {
        refuseToOpen (file, buildProblem);
        return {};
    }

    version = header.version;
    return opened;
}

bool Console::isPasswordAccepted (const XProjectContainer& opened)
{
    if (opened.XgetProjectPassword().isEmpty())
        return true;

    juce::String typed;

    if (! XshowTextInputBox (XUtility::XgetGUIText (GUIRows::passwordTitle), message (MessageRows::enterPassword), typed, true))
        return false;

    // The project holds a key and not the typed text, so the entry goes through makePasswordKey
    // before the comparison. There is one attempt; after a mismatch the user has to open the file
    // again.
    if (XProjectContainer::makePasswordKey (typed) != opened.XgetProjectPassword())
    {
        XshowWarningOkCancelBox (message (MessageRows::wrongPassword));
        return false;
    }

    return true;
}
