#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XBaseContainer;
class XDocumentContainer;
class XProjectContainer;

/**
    The content of the drawing export dialog: the export format (JPEG
    pictures or DXF), for DXF the save mode (one file, or one file per drawing
    in a directory), the export button, and one toggle per drawing of the
    project: the project's system view first, then every DSP schematic in the
    order of the project tree.

    The export asks for the file or directory, asks before it replaces files,
    writes the JPEG pictures through the registered XDrawingImageRenderer and
    the DXF drawings through XDXFDrawingExport, and tells the outcome: the
    success message only when every file was written, else a warning naming
    the files that are missing.

    Does not own the project, which must outlive it or be cleared first.
    Message thread only: the export runs to its end inside the click.
*/
class XConsoleProjectPrintScreen : public juce::Component,
                                   private juce::Button::Listener,
                                   private juce::ComboBox::Listener
{
public:
    enum Format { jpegFormat = 1, dxfFormat = 2 };
    enum SaveMode { singleFile = 1, separateFiles = 2 };

    XConsoleProjectPrintScreen();
    ~XConsoleProjectPrintScreen() override;

    /** Lists the project's drawings, all switched on (null: none), and sets
        the screen's height to hold them. */
    void XsetProject (XProjectContainer* project);

    /** Removes the toggles and forgets the project and its drawings. */
    void XclearProject();

    /** The project, then, depth first in child order, every container below
        it that is a project or a DSP schematic document. */
    static juce::Array<XDocumentContainer*> XcollectPrintableContainers (XProjectContainer& project);

    bool XisAnyDrawingSelected() const;

    /** Exports the drawings switched on in the chosen format; see the class comment. */
    void XexportDrawings();

    //==============================================================================
    // What the screen shows, for the dialog's tests and pictures.
    const juce::OwnedArray<juce::ToggleButton>& getDrawingToggles() const noexcept  { return toggles; }
    juce::ComboBox& getFormatChoice() noexcept                                     { return formatChoice; }
    juce::ComboBox& getSaveModeChoice() noexcept                                   { return saveModeChoice; }
    juce::TextButton& getExportButton() noexcept                                   { return exportButton; }
    const juce::String& getExplanation() const noexcept                            { return explanation; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    void formatChanged();
    void updateExplanation();
    juce::String labelFor (XDocumentContainer& container, juce::String& baseName) const;
    void exportPictures (const juce::Array<XDocumentContainer*>& drawings, const juce::StringArray& baseNames);
    void exportDXF (const juce::Array<XDocumentContainer*>& drawings, const juce::StringArray& baseNames);

    XProjectContainer* project = nullptr;
    juce::Array<XDocumentContainer*> containers;
    juce::OwnedArray<juce::ToggleButton> toggles;
    juce::StringArray baseNames;
    int formatTop = 10;
    int selectionTop = 170;

    juce::ComboBox formatChoice, saveModeChoice;
    juce::TextButton exportButton;
    juce::String explanation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleProjectPrintScreen)
};
