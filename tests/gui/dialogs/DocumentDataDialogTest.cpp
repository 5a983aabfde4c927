/*
 * Checks the dialog that edits a project's company data and notes together with a document's
 * title, number and date. The fixture fills a project and a document with known texts, and each
 * test opens the singleton dialog on one or both of them, types into the editors and presses a
 * button. The outcome is read from three places: the stored texts, the modified flags that say
 * which object was touched, and the recorded dialog results. The last test pins down the layout.
 */
#include "ProjectDialogTestHelpers.h"
#include "../widgets/DialogTestHelpers.h"

#include "containers/XDocumentContainer.h"

namespace
{
    using Rect = juce::Rectangle<int>;
    using Screen = XConsoleDocumentDataScreen;

    class DocumentData : public ::testing::Test
    {
    protected:
        DocumentData()
        {
            fixture.project->XsetCompanyName ("Tide");
            fixture.project->XsetCompanyAddress ("Quay 1\nDock 2");
            fixture.project->XsetAuthor ("Ann");
            fixture.project->XsetDescription ("Hall");
            fixture.project->XsetNote ("n");
            document.XsetDocumentTitle ("Main");
            document.XsetDocumentNumber ("7");
            document.XsetDocumentDate ("2026-12-13");
            dialog->XaddResultListener (&results);
        }

        Screen& screen()                                { return dialog->getScreen(); }
        juce::TextEditor& editor (Screen::Field field)  { return screen().getEditor (field); }

        void press (juce::Button& button)
        {
            // triggerClick only posts the click, so the messages must be pumped before a test can
            // look at its effect.
            button.triggerClick();
            ProjectDialogFixture::pump();
        }

        // Members are built in this order: the fixture stands before the dialog is fetched, and
        // the results recorder is ready when the constructor body registers it.
        ProjectDialogFixture fixture;
        XDocumentContainer document;
        XConsoleDocumentDataDialog* dialog = XConsoleDocumentDataDialog::XgetInstance();
        RecordingDialogResults results;
    };
}

TEST_F (DocumentData, ShowsTheSectionsOfWhatIsGivenAndTakesTheirHeight)
{
    // A documentTop of -1 means there is no document section to measure. The heights add up: 285
    // for the project and 125 for the document make 410, and the document section starts 10 below
    // whatever is above it, at 295 or at 10.
    struct Case { const char* name; bool project; bool document; int height; int documentTop; };
    const Case cases[] =
    {
        { "project only", true, false, 285, -1 },
        { "project and document", true, true, 410, 295 },
        { "document only", false, true, 125, 10 },
    };

    for (const auto& c : cases)
    {
        dialog->XsetDocument (c.project ? fixture.project.get() : nullptr, c.document ? &document : nullptr);

        EXPECT_EQ (screen().getHeight(), c.height) << c.name;

        for (int field = 0; field < Screen::numFields; ++field)
        {
            // The enumeration lists the project's fields ahead of documentName and the document's
            // from there on, so one comparison tells which section a field belongs to.
            const bool shown = field < Screen::documentName ? c.project : c.document;
            EXPECT_EQ (editor ((Screen::Field) field).isVisible(), shown) << c.name << " field " << field;
            EXPECT_EQ (screen().getLabel ((Screen::Field) field).isVisible(), shown) << c.name << " field " << field;
        }

        if (c.documentTop >= 0)
        {
            EXPECT_EQ (screen().getDocumentSectionTop(), c.documentTop) << c.name;
            // The date stands 70 below the section top: at 365 under a project, at 80 when the
            // document is shown alone.
            EXPECT_EQ (editor (Screen::documentDate).getY(), c.documentTop + 70) << c.name;
        }
    }

    // The last case left the project section out, so both objects are given again before their
    // texts are compared.
    dialog->XsetDocument (fixture.project.get(), &document);
    EXPECT_EQ (editor (Screen::companyAddress).getText(), "Quay 1\nDock 2");
    EXPECT_EQ (editor (Screen::notes).getText(), "n");
    EXPECT_EQ (editor (Screen::documentNumber).getText(), "7");
    EXPECT_EQ (screen().getLabel (Screen::documentDate).getText(), "Document Date :");
}

TEST_F (DocumentData, OkWritesWhatChangedAndMarksTheObjectsWhoseTextsAreShown)
{
    struct Case { const char* name; Screen::Field field; const char* typed; bool projectMarked; bool documentMarked; };
    // The cases build on one another, since each Ok really writes: the author stays "Bo" after the
    // second case. A changed author or note marks the document as well as the project, while a
    // changed date marks the document alone.
    const Case cases[] =
    {
        { "nothing changed", Screen::author, "Ann", false, false },
        { "author", Screen::author, "Bo", true, true },
        { "document date", Screen::documentDate, "2027-01-01", false, true },
        { "notes with line breaks", Screen::notes, "one\ntwo\n", true, true },
    };

    for (const auto& c : cases)
    {
        // Both flags are cleared each time, so what is seen after Ok comes from this case and not
        // from the one before.
        fixture.project->XsetModifiedState (false);
        document.XsetModifiedState (false);
        results.results.clear();

        dialog->XsetDocument (fixture.project.get(), &document);
        editor (c.field).setText (c.typed);
        press (dialog->getOkButton());

        ASSERT_EQ (results.results.size(), 1u) << c.name;
        // The second number of a result tells the buttons apart: 1 for Ok here, 0 for Cancel in
        // the test further down.
        EXPECT_EQ (results.results[0].second, 1) << c.name;
        EXPECT_EQ (fixture.project->XisModified(), c.projectMarked) << c.name;
        EXPECT_EQ (document.XisModified(), c.documentMarked) << c.name;
    }

    EXPECT_EQ (fixture.project->XgetAuthor(), "Bo");
    EXPECT_EQ (fixture.project->XgetNote(), "one\ntwo\n");
    EXPECT_EQ (document.getDocumentDate(), "2027-01-01");
    EXPECT_EQ (fixture.project->XgetCompanyName(), "Tide");
}

TEST_F (DocumentData, ReturnStartsANewLineOnlyInTheAddressAndNotes)
{
    dialog->XsetDocument (fixture.project.get(), &document);

    for (auto field : { Screen::companyAddress, Screen::notes })
    {
        EXPECT_TRUE (editor (field).isMultiLine()) << field;
        EXPECT_TRUE (editor (field).getReturnKeyStartsNewLine()) << field;
    }

    for (auto field : { Screen::companyName, Screen::author, Screen::description, Screen::documentName })
        EXPECT_FALSE (editor (field).isMultiLine()) << field;

    auto& address = editor (Screen::companyAddress);
    address.setText ("Quay 1");
    ProjectDialogFixture::pump();   // the editor takes its new text from its value asynchronously
    // The line break and "Dock 9" are inserted at the caret, which therefore has to stand behind
    // "Quay 1".
    address.moveCaretToEnd();
    // The key goes straight to the editor, so the test does not depend on keyboard focus.
    address.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    address.insertTextAtCaret ("Dock 9");
    press (dialog->getOkButton());

    EXPECT_EQ (fixture.project->XgetCompanyAddress(), "Quay 1\nDock 9");
}

TEST_F (DocumentData, CancelWritesNothingAndTheNextOpeningShowsTheStoredTexts)
{
    dialog->XsetDocument (fixture.project.get(), &document);
    editor (Screen::companyName).setText ("Changed");
    editor (Screen::documentName).setText ("Changed");
    press (dialog->getCancelButton());

    ASSERT_EQ (results.results.size(), 1u);
    EXPECT_EQ (results.results[0].second, 0);
    EXPECT_EQ (fixture.project->XgetCompanyName(), "Tide");
    EXPECT_EQ (document.getDocumentTitle(), "Main");
    EXPECT_FALSE (fixture.project->XisModified());

    // Opening again must reload the editors from the project, otherwise the discarded "Changed"
    // would still stand there.
    dialog->XsetDocument (fixture.project.get(), &document);
    EXPECT_EQ (editor (Screen::companyName).getText(), "Tide");
}

TEST_F (DocumentData, FieldsFollowTheSectionTopsAndTheScreenFollowsTheDialogWidth)
{
    dialog->XsetDocument (fixture.project.get(), &document);

    // The screen is 24 narrower than the dialog but not below 480: 630 gives 606 and 700 gives
    // 676, while 450 would give 426 and is held at 480.
    struct Case { int width; int screenWidth; };
    const Case cases[] = { { 630, 606 }, { 700, 676 }, { 450, 480 } };

    for (const auto& c : cases)
    {
        dialog->setSize (c.width, 490);
        EXPECT_EQ (screen().getWidth(), c.screenWidth) << c.width;
        EXPECT_EQ (screen().getHeight(), 410) << c.width;
        EXPECT_EQ (editor (Screen::companyName).getWidth(), c.screenWidth - 265) << c.width;

        // Button positions count from the dialog's width less 4. For 630 that is 626, half of it
        // 313, so Ok starts at 203 and Cancel at 353.
        const auto w = c.width - 4;
        EXPECT_EQ (dialog->getOkButton().getBounds(), Rect (w / 2 - 110, 451, 70, 30)) << c.width;
        EXPECT_EQ (dialog->getCancelButton().getBounds(), Rect (w / 2 + 40, 451, 70, 30)) << c.width;
    }

    // These places hold for the last width tried above: the screen is 480 wide, so an editor is
    // 480 - 265 = 215 wide. The document's fields are given with its section top of 295 included,
    // such as 315 for the title.
    struct Place { Screen::Field field; int y; int height; };
    const Place places[] =
    {
        { Screen::companyName, 30, 20 }, { Screen::companyAddress, 55, 70 }, { Screen::author, 130, 20 },
        { Screen::description, 155, 20 }, { Screen::notes, 180, 100 }, { Screen::documentName, 315, 20 },
        { Screen::documentNumber, 340, 20 }, { Screen::documentDate, 365, 20 },
    };

    for (const auto& p : places)
    {
        EXPECT_EQ (screen().getLabel (p.field).getBounds(), Rect (70, p.y, 120, p.height)) << p.field;
        EXPECT_EQ (editor (p.field).getBounds(), Rect (195, p.y, 215, p.height)) << p.field;
    }

    EXPECT_EQ (pixelOf (screen(), { 20, 20 }), juce::Colour (0xffbfc6cd));
}
