/*
 * Lists a project's drawings as toggles and writes the chosen ones to disk as JPEG or DXF. Setting
 * a project fills three lists that share one index: the containers, their toggles and their base
 * file names. An export picks the switched-on indexes, asks for a target, turns the base names
 * into file names, and checks for files already there when it writes one file per drawing. The
 * writers yield a list of files that failed, and that list alone decides between the success
 * message and the warning. The combo boxes only change what is shown and which branch the export
 * takes.
 */
#include "gui/dialogs/XConsoleProjectPrintScreen.h"
#include "gui/widgets/TextFitting.h"
#include "containers/XProjectContainer.h"
#include "export/XDXFDrawingExport.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/DrawingFileNames.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/dialogs/XDrawingImageRenderer.h"
#include "gui/widgets/XLookAndFeel.h"

namespace
{
    enum GUITextRow
    {
        saveModeRow = 587,
        singleFileRow = 588,
        separateFilesRow = 589,
        jpegFormatRow = 590,
        exportDXFRow = 591,
        selectDrawingsRow = 592,
        dxfFormatRow = 593,
        formatRow = 617,
        exportJPEGRow = 618,
        singleFileExplanationRow = 619,
        separateFilesExplanationRow = 620,
        projectOverviewRow = 621,
        schematicDesignRow = 622
    };

    enum MessageRow
    {
        jpegSavedRow = 194,
        chooseDirectoryRow = 195,
        chooseDXFFileRow = 197,
        dxfSavedRow = 198,
        replaceQuestionRow = 199,
        dxfFilesSavedRow = 200,
        filesExistRow = 208,
        filesMissingRow = 433
    };

    // Bit 1 of the container kinds: a DSP schematic.
    constexpr int printableKinds = XComponentContainer::projectKind | 2;

    const juce::Colour explanationColour { 0xff808080 };

    // The rows of a group start below its title.
    constexpr int titleSpace = 20;
    // 150 in all, so with formatTop at 10 the drawing selection starts at 10 + 150 + 10 = 170.
    constexpr int formatGroupHeight = 130 + titleSpace;

    const juce::String& guiText (int row)      { return XTextLookup::XgetInstance().XgetGUIText (row); }
    const juce::String& messageText (int row)  { return XTextLookup::XgetInstance().XgetMessageText (row); }

    // Adds a match before descending into it, so a parent stands ahead of its own nested drawings.
    // Children that are not containers are skipped.
    void collectBelow (XBaseContainer& container, juce::Array<XDocumentContainer*>& found)
    {
        int index = 0;

        while (auto* child = container.XgetNextChild (index))
        {
            auto* childContainer = dynamic_cast<XBaseContainer*> (child);

            if (childContainer == nullptr)
                continue;

            if (auto* document = dynamic_cast<XDocumentContainer*> (child))
                if (document->XisContainerKindInMask (printableKinds))
                    found.add (document);

            // Runs for containers of other kinds too; without that, a schematic nested inside one
            // would not be listed.
            collectBelow (*childContainer, found);
        }
    }

    /** Asks before replacing the files that exist; true to go on. */
    bool mayReplace (const juce::Array<juce::File>& targets)
    {
        juce::String existing;

        for (const auto& file : targets)
            if (file.existsAsFile())
                existing << "\"" << file.getFileName() << "\"\n";

        if (existing.isEmpty())
            return true;

        // Each name was added with a line break after it; trimEnd drops the last one, so the
        // question text follows the last name directly.
        return XshowQuestionYesNoBox (messageText (filesExistRow) + existing.trimEnd() + messageText (replaceQuestionRow));
    }

    /** The success message when nothing is missing, else a warning naming what is. */
    void tellOutcome (const juce::String& success, const juce::Array<juce::File>& missing)
    {
        if (missing.isEmpty())
        {
            XshowInformationBox (success);
            return;
        }

        juce::StringArray paths;

        for (const auto& file : missing)
            paths.add (file.getFullPathName());

        XshowWarningOkCancelBox (messageText (filesMissingRow) + paths.joinIntoString ("\n"));
    }

    // True only when the picture was rendered, encoded and written out without an error. The
    // drawing is rendered at the container's own width and height.
    bool writePicture (XDrawingImageRenderer& renderer, XDocumentContainer& document, const juce::File& file)
    {
        const auto image = renderer.renderDrawing (document, { document.XgetContainerWidth(),
                                                               document.XgetContainerHeight() });
        // Checked before the disk is touched, so a failed rendering leaves an existing file as it
        // was.
        if (! image.isValid())
            return false;

        // A juce::FileOutputStream on an existing file starts at its end. Without the delete, the
        // new picture would be appended to the old one and readers would still find the old data
        // first.
        if (file.existsAsFile() && ! file.deleteFile())
            return false;

        if (! file.create().wasOk())
            return false;

        juce::FileOutputStream out (file);

        if (! out.openedOk() || ! juce::JPEGImageFormat().writeImageToStream (image, out))
            return false;

        // Bytes may still sit in the stream's buffer. Flushing first lets a late failure, such as
        // a full disk, show up in the status that is returned.
        out.flush();
        return out.getStatus().wasOk();
    }
}

XConsoleProjectPrintScreen::XConsoleProjectPrintScreen()
{
    formatChoice.addItem (guiText (jpegFormatRow), jpegFormat);
    formatChoice.addItem (guiText (dxfFormatRow), dxfFormat);
    formatChoice.addListener (this);
    addAndMakeVisible (formatChoice);

    saveModeChoice.addItem (guiText (singleFileRow), singleFile);
    saveModeChoice.addItem (guiText (separateFilesRow), separateFiles);
    saveModeChoice.setSelectedId (separateFiles, juce::dontSendNotification);
    saveModeChoice.addListener (this);
    addChildComponent (saveModeChoice);

    exportButton.addListener (this);
    addAndMakeVisible (exportButton);

    // No notification is sent, so formatChanged() is called by hand. It reads both combo boxes,
    // which is why the save mode is filled and selected before this point.
    formatChoice.setSelectedId (jpegFormat, juce::dontSendNotification);
    formatChanged();

    setSize (500, 400);
}

XConsoleProjectPrintScreen::~XConsoleProjectPrintScreen()
{
    XclearProject();
    exportButton.removeListener (this);
    formatChoice.removeListener (this);
    saveModeChoice.removeListener (this);
}

//==============================================================================
juce::Array<XDocumentContainer*> XConsoleProjectPrintScreen::XcollectPrintableContainers (XProjectContainer& project)
{
    juce::Array<XDocumentContainer*> found;
    found.add (&project);
    collectBelow (project, found);
    return found;
}

void XConsoleProjectPrintScreen::XsetProject (XProjectContainer* newProject)
{
    // Empties the three lists first, since the loop below only appends and the indexes must start
    // at 0 together.
    XclearProject();
    project = newProject;

    if (project != nullptr)
        containers = XcollectPrintableContainers (*project);

    formatTop = 10;
    selectionTop = formatTop + formatGroupHeight + 10;

    for (auto* container : containers)
    {
        juce::String baseName;
        // labelFor() fills baseName as a side effect. The name is added in the same pass as the
        // toggle, so toggles[i], baseNames[i] and containers[i] describe the same drawing.
        auto* toggle = toggles.add (std::make_unique<juce::ToggleButton> (labelFor (*container, baseName)));
        baseNames.add (baseName);
        toggle->setToggleState (true, juce::dontSendNotification);
        toggle->addListener (this);
        addAndMakeVisible (toggle);
    }

    // With a null project there are no toggles, so the button is disabled.
    exportButton.setEnabled (XisAnyDrawingSelected());
    // Called directly because the height below is read from the last toggle's position, which must
    // be laid out first. With three drawings that toggle sits at 170 + 20 + 45 + 80 = 315, giving
    // a height of 365.
    resized();

    if (! toggles.isEmpty())
        setSize (getWidth(), toggles.getLast()->getY() + 50);
}

void XConsoleProjectPrintScreen::XclearProject()
{
    for (auto* toggle : toggles)
        toggle->removeListener (this);

    toggles.clear();
    containers.clear();
    baseNames.clear();
    project = nullptr;
}

// Returns the toggle's text and puts the name without the descriptive suffix in baseName, from
// which the file name is made. The project is tested first, so it is labelled as the overview
// whatever its parent is.
juce::String XConsoleProjectPrintScreen::labelFor (XDocumentContainer& container, juce::String& baseName) const
{
    if (&container == static_cast<XDocumentContainer*> (project))
    {
        baseName = project->XgetName();
        return baseName + guiText (projectOverviewRow);
    }

    // A schematic goes by the name of the object that holds it. Its own name, without a suffix, is
    // used only when the parent is not an XNamedComponent.
    if (auto* owner = dynamic_cast<XNamedComponent*> (container.XgetParentObject()))
    {
        baseName = owner->XgetName();
        return baseName + guiText (schematicDesignRow);
    }

    baseName = container.XgetName();
    return baseName;
}

bool XConsoleProjectPrintScreen::XisAnyDrawingSelected() const
{
    for (auto* toggle : toggles)
        if (toggle->getToggleState())
            return true;

    return false;
}

//==============================================================================
void XConsoleProjectPrintScreen::XexportDrawings()
{
    // Both lists are filled in step, so drawings[i] and names[i] belong together. If toggles 0 and
    // 2 are on, they hold entries 0 and 2 at positions 0 and 1.
    juce::Array<XDocumentContainer*> drawings;
    juce::StringArray names;

    for (int i = 0; i < toggles.size(); ++i)
    {
        if (toggles[i]->getToggleState())
        {
            drawings.add (containers[i]);
            names.add (baseNames[i]);
        }
    }

    if (formatChoice.getSelectedId() == jpegFormat)
        exportPictures (drawings, names);
    else
        exportDXF (drawings, names);
}

void XConsoleProjectPrintScreen::exportPictures (const juce::Array<XDocumentContainer*>& drawings,
                                                 const juce::StringArray& names)
{
    const auto directory = chooseDirectory (messageText (chooseDirectoryRow),
                                            juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    // An empty File ends the export before anything is written.
    if (directory == juce::File())
        return;

    juce::Array<juce::File> targets;

    // The loop below pairs targets[i] with drawings[i], so there must be one file name per
    // drawing, in the same order.
    for (const auto& name : DrawingFileNames::make (names, ".jpg"))
        targets.add (directory.getChildFile (name));

    if (! mayReplace (targets))
        return;

    juce::Array<juce::File> missing;
    auto* renderer = XDrawingImageRenderer::getInstance();

    // A failure does not stop the loop: the remaining pictures are still written. Without a
    // registered renderer, every target is counted as missing.
    for (int i = 0; i < drawings.size(); ++i)
        if (renderer == nullptr || ! writePicture (*renderer, *drawings[i], targets[i]))
            missing.add (targets[i]);

    tellOutcome (messageText (jpegSavedRow) + directory.getFullPathName(), missing);
}

void XConsoleProjectPrintScreen::exportDXF (const juce::Array<XDocumentContainer*>& drawings,
                                            const juce::StringArray& names)
{
    // The DXF writer takes base object pointers, so the list is copied element by element; the
    // order stays that of the names.
    juce::Array<XBaseObject*> objects;

    for (auto* drawing : drawings)
        objects.add (drawing);

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (saveModeChoice.getSelectedId() == singleFile)
    {
        const auto target = chooseFileToSave (messageText (chooseDXFFileRow), home, "*.dxf");

        if (target == juce::File())
            return;

        juce::Array<juce::File> missing;

        if (! XDXFDrawingExport::XsaveDXF (objects, target))
            missing.add (target);

        tellOutcome (messageText (dxfSavedRow) + target.getFullPathName(), missing);
        return;
    }

    const auto directory = chooseDirectory (messageText (chooseDirectoryRow), home);

    if (directory == juce::File())
        return;

    const auto fileNames = DrawingFileNames::make (names, ".dxf");
    juce::Array<juce::File> targets;
    juce::StringArray folders;

    for (const auto& name : fileNames)
    {
        targets.add (directory.getChildFile (name));
        // One folder entry per drawing, parallel to fileNames. All of them are the chosen
        // directory, with the separator at the end.
        folders.add (directory.getFullPathName() + "/");
    }

    if (! mayReplace (targets))
        return;

    // The writer's return value is the list of missing files; an empty one brings the success
    // message.
    tellOutcome (messageText (dxfFilesSavedRow) + directory.getFullPathName(),
                 XDXFDrawingExport::XsaveDXFPerDocument (objects, fileNames, folders));
}

//==============================================================================
void XConsoleProjectPrintScreen::buttonClicked (juce::Button* button)
{
    if (button == &exportButton)
        XexportDrawings();
    else
        exportButton.setEnabled (XisAnyDrawingSelected());
}

void XConsoleProjectPrintScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &formatChoice)
        formatChanged();
    else
        updateExplanation();
}

// Brings the save mode box, explanation, button caption and button state in line with the selected
// format. The constructor also uses it for the first display.
void XConsoleProjectPrintScreen::formatChanged()
{
    const bool dxf = formatChoice.getSelectedId() == dxfFormat;
    saveModeChoice.setVisible (dxf);
    updateExplanation();
    exportButton.setEnabled (XisAnyDrawingSelected());
    exportButton.setButtonText (guiText (dxf ? exportDXFRow : exportJPEGRow));
    repaint();
}

void XConsoleProjectPrintScreen::updateExplanation()
{
    // The save mode counts only for DXF. JPEG keeps the separate files text even if the hidden box
    // still has the single file mode selected.
    const bool oneFile = formatChoice.getSelectedId() == dxfFormat && saveModeChoice.getSelectedId() == singleFile;
    explanation = guiText (oneFile ? singleFileExplanationRow : separateFilesExplanationRow);
    repaint();
}

//==============================================================================
void XConsoleProjectPrintScreen::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    g.fillAll (XDialogScreenLook::background);

    XDialogScreenLook::paintSection (g, width, formatTop, formatGroupHeight, "Format Setting");
    // The frame grows by 40 per toggle, the row distance used in resized(). Three drawings give 40
    // * 3 + 40 + 20 = 180, from 170 to 350, inside the screen height of 365.
    XDialogScreenLook::paintSection (g, width, selectionTop, 40 * toggles.size() + 40 + titleSpace, "Drawing Selection");

    const auto rowsTop = formatTop + titleSpace;
    XDialogScreenLook::paintRowLabel (g, guiText (formatRow), rowsTop + 5);

    // Visibility is set by formatChanged(), so the label appears only together with its box.
    if (saveModeChoice.isVisible())
        XDialogScreenLook::paintRowLabel (g, guiText (saveModeRow), rowsTop + 45);

    // The explanation runs under both columns: it is longer than the value column.
    g.setColour (explanationColour);
    g.setFont (XLookAndFeel::fontHeightNormal);
    TextFitting::draw (g, explanation, { 75, rowsTop + 70, width - 150, 20 }, juce::Justification::centredLeft, 1);

    XDialogScreenLook::paintText (g, guiText (selectDrawingsRow), { 75, selectionTop + titleSpace + 5, 450, 20 },
                                  explanationColour);
}

void XConsoleProjectPrintScreen::resized()
{
    const auto width = getWidth();

    const auto rowsTop = formatTop + titleSpace;
    // The boxes start at 195 and end 70 before the right edge: at width 676 they are 411 wide.
    formatChoice.setBounds (195, rowsTop + 5, width - 265, 20);
    saveModeChoice.setBounds (195, rowsTop + 45, width - 265, 20);
    exportButton.setBounds ((width - 200) / 2, rowsTop + 95, 200, 30);

    // The 45 leaves room for the hint line that paint() draws above the first toggle.
    for (int i = 0; i < toggles.size(); ++i)
        toggles[i]->setBounds (75, selectionTop + titleSpace + 45 + 40 * i, 450, 30);
}
