// The export roads: a saved project with rack DSP devices opened in the real
// binary, its bill of material, drawings and third-party control list written
// to typed paths, and each file read back by an outside reader.

#include "ApplicationRoad.h"

#include "app/StartUpRegistrations.h"
#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/MessageBoxWindows.h"
#include "model/XBOMItem.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XParameterDefinition.h"
#include "schematic/XCompilableComponent.h"
#include "schematic/XDSP3rdPartyControlList.h"
#include "schematic/XModulePreset.h"
#include "services/ServiceLifecycle.h"

#include "XScopedShippedDefinitions.h"

using namespace road;

namespace
{
    constexpr int projectTypeID = 130001;
    constexpr int rackDSPTypeID = 701001;       // the shipped 1U rack DSP device
    constexpr int peqModuleTypeID = 1, compressorModuleTypeID = 14;

    // The window title the GUI library gives a choice's open list.
    constexpr const char* choiceListTitle = "menu";

    // The readers are Debian's packages, for the system's interpreter.
    constexpr const char* systemPython = "/usr/bin/python3";
    constexpr int readerTimeoutMs = 60000;

    /** What a reader script printed and whether it ended well in time. */
    struct ReaderResult
    {
        bool passed = false;
        juce::String output;
    };

    ReaderResult runReader (const char* script, const juce::File& file)
    {
        juce::ChildProcess reader;

        if (! reader.start (juce::StringArray { systemPython, "-c", script, file.getFullPathName() }))
            return { false, "could not start " + juce::String (systemPython) };

        // The output is a few lines: the pipe cannot fill before the reader ends.
        if (! reader.waitForProcessToFinish (readerTimeoutMs))
        {
            reader.kill();
            return { false, "the reader did not end in time" };
        }

        const auto output = reader.readAllProcessOutput();
        return { reader.getExitCode() == 0, output };
    }

    /** The titles of the viewable windows, for a failure's message. */
    juce::String viewableWindowTitles()
    {
        juce::ChildProcess search;

        if (! search.start (juce::StringArray { "xdotool", "search", "--onlyvisible", "--name", "." })
            || ! search.waitForProcessToFinish (10000))
            return "(no window list)";

        juce::StringArray titles;

        for (const auto& id : juce::StringArray::fromLines (search.readAllProcessOutput().trim()))
        {
            juce::ChildProcess name;

            if (! name.start (juce::StringArray { "xdotool", "getwindowname", id }) || ! name.waitForProcessToFinish (10000))
                continue;

            // The size too: the road's own search passes over windows of a pixel or less.
            juce::ChildProcess geometry;
            juce::String size;

            if (geometry.start (juce::StringArray { "xdotool", "getwindowgeometry", id }) && geometry.waitForProcessToFinish (10000))
                size = " " + geometry.readAllProcessOutput().fromFirstOccurrenceOf ("Geometry:", false, false).trim();

            titles.add ("\"" + name.readAllProcessOutput().trim() + "\"" + size);
        }

        return "windows shown: " + titles.joinIntoString (", ");
    }

    /** Every sheet's name and size, then per row the number of cells the file
        holds for it and their values. */
    const char* const workbookReader = R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print("SHEET", sheet.title, sheet.max_row, sheet.max_column)
    for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row):
        cells = ["" if cell.value is None else str(cell.value) for cell in row]
        # The cells the file holds, empty texts too (openpyxl keeps them in _cells).
        present = sum(1 for (r, c) in sheet._cells if r == row[0].row)
        print("ROW", row[0].row, present, "|".join(cells))
)";

    const char* const drawingReader = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for error in auditor.errors:
    print("AUDIT ERROR", error.code, error.message)
print("VERSION", doc.dxfversion)
print("ENTITIES", len(doc.modelspace()))
sys.exit(1 if auditor.has_errors else 0)
)";

    /** The fields between bars, empty ones too. */
    juce::StringArray split (const juce::String& text)
    {
        juce::StringArray fields;
        int start = 0;

        for (int bar = text.indexOfChar ('|'); bar >= 0; bar = text.indexOfChar (start, '|'))
        {
            fields.add (text.substring (start, bar));
            start = bar + 1;
        }

        fields.add (text.substring (start));
        return fields;
    }

    /** The "ROW <n> <written> <cells>" line of a sheet's row in the reader's output. */
    juce::StringArray cellsOf (const juce::String& output, const juce::String& sheet, int row, int& written)
    {
        bool inSheet = false;

        for (const auto& line : juce::StringArray::fromLines (output))
        {
            if (line.startsWith ("SHEET "))
                inSheet = line.fromFirstOccurrenceOf ("SHEET ", false, false).startsWith (sheet + " ");
            else if (inSheet && line.startsWith ("ROW " + juce::String (row) + " "))
            {
                const auto rest = line.fromFirstOccurrenceOf ("ROW " + juce::String (row) + " ", false, false);
                written = rest.upToFirstOccurrenceOf (" ", false, false).getIntValue();
                return split (rest.fromFirstOccurrenceOf (" ", false, false));
            }
        }

        written = -1;
        return {};
    }

    /** Up to `count` keys of the module's values whose parameter its definition knows. */
    juce::Array<int> publishableKeys (XCompilableComponent& module, int count)
    {
        juce::Array<int> keys;
        auto* definition = module.getDSPModuleDefinition();
        auto* values = module.getCurrentValues();

        if (definition == nullptr || values == nullptr)
            return keys;

        for (const auto& value : values->getValues())
        {
            const auto key = value.first;

            if (keys.size() < count && key != XCompilableComponent::moduleDataBlockKey
                && dynamic_cast<XDSPParameterDefinition*> (definition->xfindParameterDefinitionByIndex ((int) (key & 0xFF))) != nullptr)
                keys.add ((int) key);
        }

        return keys;
    }

    /** The texts the roads look for, from the shipped tables. */
    struct Texts
    {
        juce::String information, billOfMaterial, drawings, thirdParty;
        juce::String billChooser, drawingChooser, thirdPartyChooser, projectChooser;
    };

    /**
        A saved project of two rack DSP devices, each with a PEQ and a
        compressor in its schematic, and third-party control names on some of
        their parameters; built and saved through the application's own code.
    */
    struct Fixture
    {
        juce::File file;
        juce::StringArray deviceNames { "Rack A", "Rack B" };

        // The project's own view of what it holds, in its list order.
        juce::OwnedArray<XBOMItem> billOfMaterial;
        juce::StringArray controlRows;     // device|module|item number|control name of each entry
        Texts texts;

        // Where the road saves the third-party control list, and the sizes of the
        // information boxes that tell it was saved (message 190 and the path) or not (191).
        juce::File controlList;
        juce::Point<int> savedBoxSize, failedBoxSize;
    };

    /** A module of a rack's schematic and the rack's component identifier. */
    struct PlacedModule
    {
        XCompilableComponent* module;
        juce::uint16 deviceID;
    };

    bool addRack (XProjectContainer& project, const juce::String& name, int x, juce::Array<PlacedModule>& modules)
    {
        auto created = XBaseObject::XcreateObject (rackDSPTypeID, &project);
        auto* device = dynamic_cast<XDravikDSPDevice*> (created.get());
        auto* schematic = device != nullptr ? dynamic_cast<XSchematicContainer*> (device->XcreateDefaultChild()) : nullptr;

        if (schematic == nullptr)
            return false;

        device->XsetName (name);
        device->setPosition (x, 100);
        juce::Array<XCompilableComponent*> placed;

        for (const auto type : { peqModuleTypeID, compressorModuleTypeID })
        {
            auto module = XBaseObject::XcreateObject (type, schematic);
            auto* compilable = dynamic_cast<XCompilableComponent*> (module.get());

            if (compilable == nullptr)
                return false;

            compilable->setPosition (200 + 200 * placed.size(), 300);
            schematic->XaddChild (std::move (module));

            // As a module placed on the canvas: its points and current values from its definition.
            compilable->XreConstructIOPointsFromDefinition();
            placed.add (compilable);
        }

        device->XreConstructIOPointsFromDefinition();
        project.XaddChild (std::move (created));

        // The project gives the device its identifier as it takes it.
        for (auto* module : placed)
            modules.add ({ module, device->XgetComponentID() });

        return true;
    }

    /** Fills the fixture and saves its project; what went wrong, or empty. */
    juce::String buildProject (Fixture& fixture, const juce::File& folder)
    {
        const auto& lookup = XTextLookup::XgetInstance();
        fixture.texts = { lookup.XgetGUIText (83),  lookup.XgetGUIText (554), lookup.XgetGUIText (594),
                          lookup.XgetGUIText (545), lookup.XgetMessageText (186), lookup.XgetMessageText (197),
                          lookup.XgetMessageText (189), lookup.XgetMessageText (5) };

        auto object = XBaseObject::XcreateObject (projectTypeID);
        auto* project = dynamic_cast<XProjectContainer*> (object.get());

        if (project == nullptr)
            return "no project";

        project->XsetName ("Export Road");
        juce::Array<PlacedModule> modules;

        for (int d = 0; d < fixture.deviceNames.size(); ++d)
            if (! addRack (*project, fixture.deviceNames[d], 100 + 400 * d, modules))
                return "no rack " + fixture.deviceNames[d];

        // Rack A: two names on its PEQ, one on its compressor; Rack B: one on its PEQ.
        const struct { int module, keys; } published[] { { 0, 2 }, { 1, 1 }, { 2, 1 } };
        int counter = 0;

        for (const auto& p : published)
        {
            const auto& placed = modules.getReference (p.module);
            const auto keys = publishableKeys (*placed.module, p.keys);

            if (keys.size() != p.keys)
                return "too few parameters in module " + juce::String (p.module);

            for (const auto key : keys)
                if (! project->XaddModulePreset (key, placed.deviceID, placed.module->XgetComponentID(),
                                                 "Road control " + juce::String (++counter)))
                    return "control name refused for key " + juce::String::toHexString (key);
        }

        juce::Array<XDSP3rdPartyControlEntry*> entries;
        project->XcollectModule3rdPartyControls (entries);

        for (auto* entry : entries)
            fixture.controlRows.add (entry->deviceName + "|" + entry->moduleName + "|" + juce::String (entry->runningNumber)
                                     + "|" + entry->name);

        project->XcollectBOM (fixture.billOfMaterial);
        fixture.file = folder.getChildFile ("export road.pjxml");

        if (entries.size() != counter)
            return juce::String (entries.size()) + " control entries collected";

        return project->XsaveProjectXML (fixture.file) ? juce::String() : "not saved";
    }

    /**
        The boxes the third-party export may end with, built as the application
        builds them, with its look and feel: the box's text is not readable from
        outside, its size tells the two apart.
    */
    void measureControlListBoxes (Fixture& fixture, const juce::File& folder)
    {
        // As the application starts: the settings make the look and feel it draws with.
        auto& settings = XSystemSettings::XgetSystemSettings();
        settings.XinitialiseSystem();
        auto* lookAndFeel = dynamic_cast<juce::LookAndFeel*> (settings.XgetLookAndFeel());

        if (lookAndFeel == nullptr)
            return;

        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
        const auto sizeOf = [] (const juce::String& message)
        {
            const auto box = MessageBoxWindows::createMessageBox (XMessageBoxPresenter::Icon::information,
                                                                  XMessageBoxPresenter::Buttons::ok, message);
            return juce::Point<int> { box->getWidth(), box->getHeight() };
        };

        const auto& lookup = XTextLookup::XgetInstance();
        fixture.controlList = folder.getChildFile ("controls.xlsx");
        fixture.savedBoxSize = sizeOf (lookup.XgetMessageText (190) + fixture.controlList.getFullPathName());
        fixture.failedBoxSize = sizeOf (lookup.XgetMessageText (191));
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    juce::String buildFixture (Fixture& fixture, const juce::File& folder)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        XScopedShippedDefinitions definitions;
        StartUpRegistrations registrations;

        if (! definitions.isLoaded())
            return "the shipped definitions did not load";

        const auto problem = buildProject (fixture, folder);
        measureControlListBoxes (fixture, folder);
        ServiceLifecycle::deleteServices();
        return problem;
    }

    class ExportRoad : public RoadTest
    {
    protected:
        void SetUp() override
        {
            RoadTest::SetUp();

            if (HasFatalFailure())
                return;

            ASSERT_EQ (runReader ("import openpyxl, ezdxf", {}).passed, true)
                << "Debian's python3-openpyxl and python3-ezdxf are needed (scripts/install-deps.sh installs them)";

            const auto problem = buildFixture (fixture, files.getFolder());
            ASSERT_TRUE (problem.isEmpty()) << "the fixture project: " << problem;
        }

        /** Starts the application offline and opens the fixture through File, "Open Project...". */
        XTestDisplay::WindowId openFixture (RunningApplication& app)
        {
            if (! app.started || ! pressIn (display, questionTitle, "Return"))
                return 0;

            const auto window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);

            // The network view's canvas under the menu bar: the start-up has ended.
            if (window == 0 || ! waitFor ([&]
                {
                    const auto size = display.getSize (window);
                    return display.getPixel (window, size.width - 20, size.height - 20) == 0xCDCDCD;
                }, startTimeoutMs))
                return 0;

            constexpr const char* chooserTitle = "Please select the project file to open.";

            if (! useMenu (display, window, fileMenuX, { "Down", "Down", "Return" })
                || ! typeIntoFileChooser (display, chooserTitle, fixture.file.getFullPathName()))
                return 0;

            // The project view's title bar between the side columns.
            return waitFor ([&] { return display.getPixel (window, 260, 3 + menuBarHeight) == 0xA0A0A0; }, startTimeoutMs)
                       ? window : 0;
        }

        /** Project menu, the item `downs` steps down (separators are skipped). */
        bool useProjectMenu (XTestDisplay::WindowId window, int downs)
        {
            juce::StringArray keys { "Right", "Right", "Right" };

            for (int i = 0; i < downs; ++i)
                keys.add ("Down");

            keys.add ("Return");
            return useMenu (display, window, fileMenuX, keys);
        }

        /**
            Waits for the dialog a Project command opens. An export of a modified
            project asks to save it first: Yes, and it is saved to its file, or,
            when it has none, under the fixture's project name in a folder of its own.
        */
        XTestDisplay::WindowId waitForExportDialog (const juce::String& title)
        {
            const auto titleText = title.toStdString();

            // Only shown windows count: the dialog's window is made and replaced unshown
            // while it is set up, and would pass for a question box once it is gone.
            const auto shows = [&] (const std::string& windowTitle) { return ! display.findViewableWindows (windowTitle).empty(); };

            if (! waitFor ([&] { return shows (titleText) || shows (questionTitle); }, startTimeoutMs))
                return 0;

            // Asked after the question, not after the dialog: the dialog's window may be between
            // two of its windows just now, shown by neither.
            if (shows (questionTitle))
            {
                if (! pressIn (display, questionTitle, "Return"))
                    return 0;

                // A project that has its file is saved there; only one without asks where.
                const auto chooserTitle = fixture.texts.projectChooser.toStdString();

                if (! waitFor ([&] { return shows (titleText) || shows (chooserTitle); }, startTimeoutMs))
                    return 0;

                if (shows (chooserTitle))
                {
                    const auto saved = files.getFolder().getChildFile ("saved/Export Road.pjxml");
                    saved.getParentDirectory().createDirectory();

                    if (! typeIntoFileChooser (display, chooserTitle.c_str(), saved.getFullPathName()))
                        return 0;
                }
            }

            return display.waitForViewableWindow (titleText, startTimeoutMs);
        }

        /** Clicks at a point of a dialog's content (w x h, centred in its window with
            equal borders left, right and below), found anew by its title: a window
            may be replaced by another of the same title as it is set up. */
        bool clickInDialog (const juce::String& title, int contentWidth, int contentHeight, int x, int y)
        {
            const auto dialog = display.waitForViewableWindow (title.toStdString(), 5000);

            if (dialog == 0)
                return false;

            const auto size = display.getSize (dialog);
            const int border = (size.width - contentWidth) / 2;
            const int top = size.height - contentHeight - border;
            return xdotool ({ "mousemove", "--window", idOf (dialog), juce::String (border + x), juce::String (top + y),
                              "click", "1" });
        }

        /** Clicks until a window with the title shows; its id, or 0. */
        XTestDisplay::WindowId clickUntilShown (const juce::String& dialogTitle, int contentWidth, int contentHeight,
                                                int x, int y, const juce::String& title)
        {
            XTestDisplay::WindowId shown = 0;

            // A click that comes before the dialog takes input is lost.
            for (int attempt = 0; attempt < 10 && shown == 0; ++attempt)
            {
                clickInDialog (dialogTitle, contentWidth, contentHeight, x, y);
                shown = display.waitForViewableWindow (title.toStdString(), 3000);
            }

            return shown;
        }

        /** Opens the list of a two-entry choice at this point and picks the entry not
            chosen: the list opens on the current entry and steps round at its ends. */
        bool pickOtherChoice (const juce::String& title, int contentWidth, int contentHeight, int x, int y)
        {
            // The list is a window of its own; keys before it shows are lost, and so is a
            // click that comes before the dialog takes input.
            for (int attempt = 0; attempt < 5; ++attempt)
            {
                clickInDialog (title, contentWidth, contentHeight, x, y);
                const auto list = display.waitForViewableWindow (choiceListTitle, 3000);

                if (list == 0)
                    continue;

                juce::Thread::sleep (500);
                xdotool ({ "windowfocus", "--sync", idOf (list), "key", "Down" });
                juce::Thread::sleep (300);
                xdotool ({ "windowfocus", "--sync", idOf (list), "key", "Return" });
                return waitFor ([&] { return display.findWindowByTitle (choiceListTitle) != list; }, 3000);
            }

            return false;
        }

        /** Clicks the dialog's "Ok", centred under its screen, until the dialog goes. */
        bool closeWithOk (const juce::String& title, int contentWidth, int contentHeight)
        {
            return waitFor ([&]
            {
                if (! clickInDialog (title, contentWidth, contentHeight, contentWidth / 2, contentHeight - 24))
                    return display.findWindowByTitle (title.toStdString()) == 0;

                return waitFor ([&] { return display.findWindowByTitle (title.toStdString()) == 0; }, 2000);
            }, startTimeoutMs);
        }

        XTemporaryFolder files;
        Fixture fixture;
    };
}

//==============================================================================
TEST_F (ExportRoad, TheBillOfMaterialAndTheDrawingGoToTypedPaths)
{
    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\"", "<NETWORK_PROFILE/>");
    const auto window = openFixture (app);
    ASSERT_NE (window, 0u) << "the fixture did not open";

    // Export Bill Of Materials, the last item of the Project menu.
    ASSERT_TRUE (useProjectMenu (window, 6));
    const auto billDialog = waitForExportDialog (fixture.texts.billOfMaterial);
    ASSERT_NE (billDialog, 0u) << "no bill-of-material dialog; " << viewableWindowTitles();

    // "Export to MS Excel" at the screen's top right (880 wide in the 900 x 580 dialog).
    ASSERT_NE (clickUntilShown (fixture.texts.billOfMaterial, 900, 580, 820, 25, fixture.texts.billChooser), 0u) << "no file chooser";
    const auto workbook = files.getFolder().getChildFile ("bill of material.xlsx");
    ASSERT_TRUE (typeIntoFileChooser (display, fixture.texts.billChooser.toRawUTF8(), workbook.getFullPathName()));
    ASSERT_TRUE (pressIn (display, fixture.texts.information.toRawUTF8(), "Return")) << "no information box; " << viewableWindowTitles();
    ASSERT_TRUE (workbook.existsAsFile());

    const auto read = runReader (workbookReader, workbook);
    ASSERT_TRUE (read.passed) << read.output;

    int written = 0;
    EXPECT_EQ (cellsOf (read.output, "Equipment List", 2, written)[1], "Export Road") << read.output;
    ASSERT_GE (fixture.billOfMaterial.size(), 2);

    for (int i = 0; i < fixture.billOfMaterial.size(); ++i)
    {
        const auto& entry = *fixture.billOfMaterial[i];
        const auto cells = cellsOf (read.output, "Equipment List", 8 + i, written);
        ASSERT_EQ (cells.size(), 7) << read.output;
        EXPECT_EQ (written, 7) << cells.joinIntoString ("|");
        EXPECT_EQ (cells[0], juce::String (entry.itemNumber));
        EXPECT_EQ (cells[1], entry.name.get());
        EXPECT_EQ (cells[2], entry.manufacturer.get());
        EXPECT_EQ (cells[3], entry.model.get());
    }

    EXPECT_EQ (cellsOf (read.output, "Equipment List", 8, written)[1], "Rack A");
    EXPECT_EQ (cellsOf (read.output, "Equipment List", 9, written)[1], "Rack B");
    EXPECT_TRUE (read.output.contains ("SHEET Cable List 7 ")) << "no cables, only the heading rows";

    // "Ok" closes the dialog.
    ASSERT_TRUE (closeWithOk (fixture.texts.billOfMaterial, 900, 580));

    // Export Project Design Drawings, the item before.
    ASSERT_TRUE (useProjectMenu (window, 5));
    const auto drawingDialog = waitForExportDialog (fixture.texts.drawings);
    ASSERT_NE (drawingDialog, 0u) << "no drawing export dialog; " << viewableWindowTitles();

    // The format: the second choice, DXF, which shows the save mode; then its first choice, a
    // single file. The choices stand under their group's title.
    ASSERT_TRUE (pickOtherChoice (fixture.texts.drawings, 700, 580, 300, 45));
    ASSERT_TRUE (waitFor ([&]
    {
        const auto dialog = display.findWindowByTitle (fixture.texts.drawings.toStdString());
        return display.getPixel (dialog, 300, 85) != display.getPixel (dialog, 640, 85);
    }, startTimeoutMs)) << "the save mode did not show: the format is not DXF";
    ASSERT_TRUE (pickOtherChoice (fixture.texts.drawings, 700, 580, 300, 85));

    // The export button under the choices, in the middle of the 676 wide screen.
    ASSERT_NE (clickUntilShown (fixture.texts.drawings, 700, 580, 338, 140, fixture.texts.drawingChooser), 0u)
        << "no file chooser";
    const auto drawing = files.getFolder().getChildFile ("design drawings.dxf");
    ASSERT_TRUE (typeIntoFileChooser (display, fixture.texts.drawingChooser.toRawUTF8(), drawing.getFullPathName()));
    ASSERT_TRUE (pressIn (display, fixture.texts.information.toRawUTF8(), "Return")) << "no information box; " << viewableWindowTitles();
    ASSERT_TRUE (drawing.existsAsFile());

    const auto audit = runReader (drawingReader, drawing);
    EXPECT_TRUE (audit.passed) << audit.output;
    EXPECT_FALSE (audit.output.contains ("AUDIT ERROR")) << audit.output;
    EXPECT_TRUE (audit.output.contains ("VERSION AC1018")) << audit.output;
    EXPECT_GT (audit.output.fromFirstOccurrenceOf ("ENTITIES ", false, false).getIntValue(), 0) << audit.output;

    ASSERT_TRUE (closeWithOk (fixture.texts.drawings, 700, 580));
    ASSERT_TRUE (app.closeWithoutSaving (display));
    EXPECT_EQ (app.process.getExitCode(), 0u);
}

TEST_F (ExportRoad, TheThirdPartyControlListGoesToATypedPath)
{
    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\"", "<NETWORK_PROFILE/>");
    const auto window = openFixture (app);
    ASSERT_NE (window, 0u) << "the fixture did not open";

    // Device 3rd Party Control Elements..., the fourth item of the Project menu.
    ASSERT_TRUE (useProjectMenu (window, 4));
    const auto manager = display.waitForViewableWindow (fixture.texts.thirdParty.toStdString(), startTimeoutMs);
    ASSERT_NE (manager, 0u) << "no third-party control manager";

    // The export button at the screen's right (920 wide in the 940 x 580 dialog).
    ASSERT_NE (clickUntilShown (fixture.texts.thirdParty, 940, 580, 860, 65, fixture.texts.thirdPartyChooser), 0u) << "no file chooser";
    const auto& workbook = fixture.controlList;
    ASSERT_TRUE (typeIntoFileChooser (display, fixture.texts.thirdPartyChooser.toRawUTF8(), workbook.getFullPathName()));

    // The box of message 190 with the path, not that of 191.
    const auto box = display.waitForViewableWindow (fixture.texts.information.toStdString(), startTimeoutMs);
    ASSERT_NE (box, 0u) << "no information box; " << viewableWindowTitles();
    ASSERT_NE (fixture.savedBoxSize, fixture.failedBoxSize) << "the two boxes cannot be told apart by their size";
    const auto boxSize = display.getSize (box);
    EXPECT_EQ (juce::Point<int> (boxSize.width, boxSize.height), fixture.savedBoxSize)
        << "the failure box is " << fixture.failedBoxSize.toString();
    ASSERT_TRUE (pressIn (display, fixture.texts.information.toRawUTF8(), "Return"));
    ASSERT_TRUE (workbook.existsAsFile());

    const auto read = runReader (workbookReader, workbook);
    ASSERT_TRUE (read.passed) << read.output;
    ASSERT_EQ (fixture.controlRows.size(), 4);
    EXPECT_TRUE (read.output.contains ("SHEET Control Elements 11 15")) << read.output;

    juce::String previousDevice, previousModule;

    for (int i = 0; i < fixture.controlRows.size(); ++i)
    {
        const auto expected = split (fixture.controlRows[i]);
        int written = 0;
        const auto cells = cellsOf (read.output, "Control Elements", 8 + i, written);
        ASSERT_EQ (cells.size(), 15) << read.output;

        // Every cell is written; a device or module named in the row above is left empty.
        const bool newDevice = expected[0] != previousDevice;
        const bool newModule = newDevice || expected[1] != previousModule;
        EXPECT_EQ (written, 15) << cells.joinIntoString ("|");
        EXPECT_EQ (cells[0], newDevice ? expected[0] : juce::String()) << i;
        EXPECT_EQ (cells[1], expected[2]) << i;
        EXPECT_EQ (cells[2], newModule ? expected[1] : juce::String()) << i;
        EXPECT_EQ (cells[6], expected[3]) << i;
        previousDevice = expected[0];
        previousModule = expected[1];
    }

    int written = 0;
    EXPECT_EQ (cellsOf (read.output, "Control Elements", 8, written)[0], "Rack A");
    EXPECT_EQ (cellsOf (read.output, "Control Elements", 2, written)[1], "Export Road");

    ASSERT_TRUE (closeWithOk (fixture.texts.thirdParty, 940, 580));
    ASSERT_TRUE (app.closeWithoutSaving (display));
    EXPECT_EQ (app.process.getExitCode(), 0u);
}
