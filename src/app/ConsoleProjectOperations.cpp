/*
 * Creates, saves and closes the current project and switches the main window between the network,
 * Dante and project views. The members project and projectEditorPanel belong together:
 * xopenProjectEditorPanel builds the panel around the project, and XcloseProject gives both up
 * through xdeleteClosedPanelLater. XcreateNewProject closes what is open before it makes a new
 * project, and XcloseProject may in turn call XsaveProject. A false result from any of these stops
 * the caller that depends on it. xapplyView is the one place here that records the current view
 * and matches panels and buttons to it.
 */
#include "app/Console.h"

#include "containers/XProjectContainer.h"
#include "foundation/XMessageBoxPresenter.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XDanteConnectionViewPanel.h"
#include "gui/editors/XNetworkViewPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/editors/XProjectEditorPanel.h"
#include "gui/widgets/XTitleBar.h"
#include "model/XBaseObject.h"
#include "text/XTextTables.h"

namespace
{
    // The type that XcreateObject makes for this ID must derive from XProjectContainer, or
    // xmakeProjectObject returns null.
    constexpr int projectTypeID = 130001;
    constexpr const char* newProjectTitle = "New Project";

    namespace MessageRows
    {
        constexpr int noProjectToSave = 4;
        constexpr int chooseProjectToSave = 5;
        constexpr int saveFailed = 6;
        constexpr int notSavedQuestion = 16;
        constexpr int projectBeingEdited = 111;
        constexpr int projectOnline = 167;
    }

    const juce::String& message (int row)   { return XUtility::XgetMessageText (row); }

    const juce::Colour selectedButtonColour { 0xFF808080 };
    const juce::Colour selectedTextColour { 0xFF000000 };
    const juce::Colour normalButtonColour { 0xFFD3D3D3 };
    const juce::Colour normalTextColour { 0xFF555555 };

    void colourViewButton (juce::TextButton* button, bool selected)
    {
        if (button == nullptr)
            return;

        const auto background = selected ? selectedButtonColour : normalButtonColour;
        const auto text = selected ? selectedTextColour : normalTextColour;
        // The on and off colours are set alike, so a button's toggle state never changes its look;
        // only the selected view does.
        button->setColour (juce::TextButton::buttonColourId, background);
        button->setColour (juce::TextButton::buttonOnColourId, background);
        button->setColour (juce::TextButton::textColourOffId, text);
        button->setColour (juce::TextButton::textColourOnId, text);
    }

    void showIf (juce::Component* component, bool visible)
    {
        if (component != nullptr)
            component->setVisible (visible);
    }

    /** The file name without folder and extension; both separators count. */
    juce::String projectNameOf (const juce::String& path)
    {
        // "C:\Shows\Hall.v2.xml" becomes "Hall.v2.xml" and then "Hall.v2": only the last extension
        // goes. A name without a dot is kept whole.
        const auto fileName = path.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
        return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
    }
}

//==============================================================================
std::unique_ptr<XProjectContainer> Console::xmakeProjectObject()
{
    auto object = XBaseObject::XcreateObject (projectTypeID);
    auto* created = dynamic_cast<XProjectContainer*> (object.get());

    // The cast is tested while object still owns the result, so an object of another type is
    // deleted here. Ownership moves to the new pointer only after the cast has succeeded.
    if (created == nullptr)
        return {};

    object.release();
    return std::unique_ptr<XProjectContainer> (created);
}

void Console::XshowNetworkView()    { xapplyView (networkView); }
void Console::XshowDanteView()      { xapplyView (danteView); }
void Console::XshowProjectView()    { xapplyView (projectView); }

// Exactly the panels of the given view are shown; the component library and the property panel go
// with the project view only. Panels and buttons that do not exist are skipped, so this also works
// after a close has taken the editor panel away.
void Console::xapplyView (int view)
{
    currentView = view;

    showIf (networkViewPanel.get(), view == networkView);
    showIf (danteViewPanel.get(), view == danteView);
    showIf (projectEditorPanel.get(), view == projectView);
    showIf (componentLibraryPanel, view == projectView);
    showIf (propertyPanel, view == projectView);

    colourViewButton (networkViewButton.get(), view == networkView);
    colourViewButton (danteViewButton.get(), view == danteView);
    colourViewButton (projectViewButton.get(), view == projectView);

    placeMenuBarItems();
}

void Console::buttonClicked (juce::Button* button)
{
    // The project button is ignored without a project, as there would be no editor panel to show.
    if (button == networkViewButton.get())
        XshowNetworkView();
    else if (button == danteViewButton.get())
        XshowDanteView();
    else if (button == projectViewButton.get() && project != nullptr)
        XshowProjectView();
}

//==============================================================================
void Console::xopenProjectEditorPanel (bool isNewProject)
{
    // The project must be set before this is called, since its name and presets are read without a
    // null check.
    projectEditorPanel = std::make_unique<XProjectEditorPanel>();
    projectEditorPanel->XaddPanelListener (this);
    addAndMakeVisible (*projectEditorPanel);

    if (auto* bar = projectEditorPanel->getTitleBar())
        bar->XsetTitle (isNewProject ? juce::String (newProjectTitle) : project->XgetName());

    projectEditorPanel->XsetEditor (new XProjectEditor (project.get()));

    const int left = libraryPanelCollapsed ? collapsedSideColumnWidth : libraryPanelWidth;
    const int right = propertyPanelCollapsed ? collapsedSideColumnWidth : propertyPanelWidth;
    // The panel takes the width left between the side columns. With a width of 1400, a left column
    // of 200 and a right one of 250, it starts at 200 and is 950 wide.
    projectEditorPanel->XsetPanelBounds (left, 0, getWidth() - right - left, getHeight());

    // The editor panel shows Save once it has an editor; an opened file has nothing to save yet.
    if (! isNewProject)
        projectEditorPanel->XhideSaveButton();

    if (componentLibraryPanel != nullptr)
    {
        componentLibraryPanel->XsetPresetContainer (project->XgetPresetContainer());
        componentLibraryPanel->XsetCollapsed (false);
    }

    if (propertyPanel != nullptr)
        propertyPanel->XsetCollapsed (false);

    XshowProjectView();
}

// A refused close leaves the old project untouched. If making the new object fails after a
// successful close, no project is open.
bool Console::XcreateNewProject()
{
    if (project != nullptr && ! XcloseProject())
        return false;

    project = xmakeProjectObject();

    if (project == nullptr)
        return false;

    project->XnewProjectID();
    // A new project counts as modified from the start, so closing it asks about saving even when
    // nothing was edited.
    project->xsetModifiedFlag (true);
    project->setProjectType (1);

    xopenProjectEditorPanel (true);
    return true;
}

// Returns true only when the project has been written. XcloseProject relies on this to keep a
// project whose saving failed or was cancelled.
bool Console::XsaveProject()
{
    if (project == nullptr)
    {
        XshowWarningOkCancelBox (message (MessageRows::noProjectToSave));
        return false;
    }

    // A project that has never been saved has no path, so the user is asked for one.
    if (project->XgetProjectFilePath().isEmpty())
        return XsaveProjectAs();

    if (! project->XsaveProjectXML (juce::File (project->XgetProjectFilePath())))
    {
        XshowWarningOkCancelBox (message (MessageRows::saveFailed));
        return false;
    }

    // The flag is cleared after the write has succeeded; clearing it earlier would let a failed
    // save be closed without a question.
    project->xsetModifiedFlag (false);

    if (projectEditorPanel != nullptr)
        projectEditorPanel->XhideSaveButton();

    return true;
}

bool Console::XsaveProjectAs()
{
    if (project == nullptr)
    {
        XshowWarningOkCancelBox (message (MessageRows::noProjectToSave));
        return false;
    }

    const auto file = chooseFileToSave (message (MessageRows::chooseProjectToSave),
                                        juce::File::getSpecialLocation (juce::File::userHomeDirectory), projectFilePattern);

    if (file == juce::File())
        return false;

    project->XsetName (projectNameOf (file.getFullPathName()));
    project->XnewProjectID();

    if (! project->XsaveProjectXML (file))
    {
        XshowWarningOkCancelBox (message (MessageRows::saveFailed));
        return false;
    }

    // The path is taken over only after a successful write. After a failure, XsaveProject still
    // aims at the earlier path, or asks again if there was none.
    project->XsetProjectFilePath (file.getFullPathName());
    project->xsetModifiedFlag (false);

    if (projectEditorPanel != nullptr)
    {
        if (auto* bar = projectEditorPanel->getTitleBar())
            bar->XsetTitle (project->XgetName());

        projectEditorPanel->XhideSaveButton();
    }

    return true;
}

// Returns true when the project is gone. Having no project counts as a failure and shows a
// message, so the callers test project first.
bool Console::XcloseProject()
{
    if (project == nullptr)
    {
        XshowWarningOkCancelBox (message (MessageRows::noProjectToSave));
        return false;
    }

    if (project->XisModified())
    {
        // Cancel keeps the project open, no goes on and gives up the changes, and yes goes on only
        // if XsaveProject succeeds. Leaving the file chooser without a choice therefore cancels
        // the close too.
        const auto answer = XshowQuestionYesNoCancelBox (message (MessageRows::notSavedQuestion));

        if (answer == XMessageBoxPresenter::cancelAnswer)
            return false;

        if (answer == XMessageBoxPresenter::yesAnswer && ! XsaveProject())
            return false;
    }

    if (projectEditorPanel != nullptr)
    {
        if (projectEditorPanel->XisOnline())
            projectEditorPanel->xgoOnline (false, true);

        // Going offline was cancelled or failed: the devices still run this project.
        if (projectEditorPanel->XisOnline())
        {
            XshowWarningOkCancelBox (message (MessageRows::projectOnline));
            return false;
        }

        projectEditorPanel->XremovePanelListener (this);
    }

    // The library panel outlives the project, so it must let go of the project's presets before
    // the project is deleted.
    if (componentLibraryPanel != nullptr)
        componentLibraryPanel->XsetPresetContainer (nullptr);

    xdeleteClosedPanelLater();
    XshowNetworkView();
    return true;
}

// Sets the closed panel and project aside and deletes them from a later message. If an earlier
// pair is still waiting, it is deleted first, because there is room for one pair only.
void Console::xdeleteClosedPanelLater()
{
    // The panel may be inside its own close call: both go once that has returned,
    // the panel first, as it still refers to the project.
    closedProjectEditorPanel.reset();
    closedProject.reset();

    if (projectEditorPanel != nullptr)
    {
        projectEditorPanel->setVisible (false);
        removeChildComponent (projectEditorPanel.get());
    }

    // The moves leave both members null at once, so the rest of the Console sees no open project
    // although the objects still exist.
    closedProjectEditorPanel = std::move (projectEditorPanel);
    closedProject = std::move (project);

    // The Console may be deleted before the message arrives. The SafePointer is then null and
    // nothing is touched. If the pair has already been deleted, the resets do nothing.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<Console> (this)]
    {
        if (safeThis != nullptr)
        {
            safeThis->closedProjectEditorPanel.reset();
            safeThis->closedProject.reset();
        }
    });
}

void Console::XnewProjectFromDevicesRequest (const juce::Array<juce::uint64>& deviceKeys)
{
    // An open project is not closed on the user's behalf here; the request is refused until the
    // user has closed it.
    if (project != nullptr)
    {
        XshowWarningOkCancelBox (message (MessageRows::projectBeingEdited));
        return;
    }

    juce::String errorText;

    if (! xnewProject (deviceKeys, errorText))
        XshowWarningOkCancelBox (errorText);
}
